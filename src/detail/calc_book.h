#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The calculation book: the segment table of the outdoor detailed calculation as an .xlsx
// workbook, made from the template resource ":/calcbook" (readable in resources/calcbook/).

// What the book shows besides the table, taken from the main window and the calculation record.
struct CalcBookInfo
{
    QString province;
    QString city;
    QString material;        // the main window's default material
    double returnPeriod = 0; // A_重现期 of the calculation record
    QString formulaText;     // A_显示公式 of the formula last used
};

inline constexpr const char* CalcBookTemplate = ":/calcbook";
inline constexpr const char* CalcBookEmptyTableMessage = "没有计算结果可以输出！";

// rows: row 0 the column titles, rows 1… one segment each (20 texts; missing cells count as
// empty). Empty: no segment row, or a single one whose number cell is blank.
bool isSegmentTableEmpty(const QList<QStringList>& rows);

// The finished workbook. Works in a temporary folder that is removed on return, also on failure.
// Throws AppError: an empty table (CalcBookEmptyTableMessage), no province or city, a damaged
// template, a file error.
QByteArray buildCalcBook(const QList<QStringList>& rows, const CalcBookInfo& info,
                         const QString& templatePath = QString::fromUtf8(CalcBookTemplate));

// buildCalcBook, written to path through a temporary file and a rename, so a failure leaves an
// existing file as it was.
void writeCalcBook(const QString& path, const QList<QStringList>& rows, const CalcBookInfo& info,
                   const QString& templatePath = QString::fromUtf8(CalcBookTemplate));

#pragma once

#include "segment_columns.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text after the first marker up to the next terminator (or the end). Without the marker
// the terminator is searched from the position equal to the marker's length, as the old grid
// code did; callers only use it on texts that carry the marker.
QString ExtractBetween(const QString& text, const QString& marker, const QString& terminator);

// Nothing left after removing leading and trailing blanks and control characters.
bool isBlankCell(const QString& text);
// The text without leading and trailing blanks and control characters.
QString trimCell(const QString& text);

// Column numbers of the segment table.
namespace Col {
enum : int {
    Number = 0,
    Length = 1,
    Area = 2,
    TransferArea = 3,
    RepeatYear = 4,
    ConcentrationTime = 5,
    FlowTime = 6,
    Intensity = 7,
    Runoff = 8,
    AverageRunoff = 9,
    UnitFlow = 10,
    ExtraFlow = 11,
    DesignFlow = 12,
    Material = 13,
    Diameter = 14,
    InnerDiameter = 15,
    Slope = 16,
    Velocity = 17,
    Capacity = 18,
    Drop = 19,
};
}

// How the segment dialog chooses its target row.
enum class SegmentDialogMode { Add, Modify, Insert };

// The segment table: a grid of texts, row 0 the column titles, rows 1.. the segments in flow
// order (row 1 the most upstream). It starts with the title row and one empty segment row.
class SegmentTable
{
public:
    SegmentTable();

    int rowCount() const { return int(m_rows.size()); } // title row included
    int lastRow() const { return rowCount() - 1; }
    const QString& cell(int row, int col) const { return m_rows.at(row).at(col); }
    void setCell(int row, int col, const QString& text) { m_rows[row][col] = text; }
    // Keeps row 0; new rows are empty.
    void setRowCount(int count);
    // Row 0 the titles, rows 1.. the segments, 20 texts each.
    const QList<QStringList>& rows() const { return m_rows; }

    // No segment row, or the only one has a blank number cell.
    bool isEmpty() const;
    bool isSegmentRow(int row) const { return row >= 1 && row < rowCount(); }

    // Totals shown under the table, set by the calculation.
    QString totalPipeLength = QStringLiteral("0.00");
    QString totalArea = QStringLiteral("0.00");

    // Chooses the target row for a segment written in this mode (appending or opening a row as
    // needed), clears it and renumbers every row. -1 when a modify has no row to work on.
    int prepareTarget(SegmentDialogMode mode, int currentRow);
    void renumber();
    // Columns 1-19 of the rows below move up by one; the last row goes.
    void deleteRow(int row);
    // Swap columns 1-19 with the neighbour; false (nothing changed) at the ends or when empty.
    bool moveUp(int row);
    bool moveDown(int row);
    // Title row plus one empty row, totals reset.
    void clearAll();

private:
    void swapData(int a, int b);
    static QStringList emptyRow();

    QList<QStringList> m_rows;
};

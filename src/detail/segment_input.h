#pragma once

#include "segment_table.h"

#include <QString>
#include <QStringList>

#include <optional>

// Strict number of a cell or field text (blanks around it allowed); nullopt when it is none.
std::optional<double> parseNumberText(const QString& text);

// What the segment dialog holds, as texts, and the choices of its boxes.
struct SegmentInput
{
    QString length = QStringLiteral("30");
    QString lengthUnit = QStringLiteral("m"); // "m" or "km"
    QString area = QStringLiteral("1000");
    QString areaUnit = QStringLiteral("m2"); // "ha" or "m2"
    QString repeatYear = QStringLiteral("3");
    QString runoff = QStringLiteral("0.65");
    QString material;
    QString depth = QStringLiteral("0.50");
    QString bottomWidth = QStringLiteral("0.40");
    QString sideSlope = QStringLiteral("2.00");
    QString roughness = QStringLiteral("0.013");
    QString slope = QStringLiteral("10");
    QString extraFlow = QStringLiteral("0");
    QString diameterItem;  // selected item of the diameter box ("dn300"); empty: none selected
    QString innerDiameter; // inner diameter at the same position of the material's list
    bool byInner = false;  // the main window's 按内径计算 box
};

// 0 pipe, 1 rectangular ditch, 2 trapezoidal ditch, by exact text.
int materialKind(const QString& material);
// A row is a ditch row when its material cell mentions one of the two ditch kinds.
bool isDitchText(const QString& materialCell);
bool isTrapezoidText(const QString& materialCell);

// A field that did not pass its check: the dialog's object name and the label of the hint.
struct FieldProblem
{
    QString field;
    QString label;
};

// Checks every field the mode writes, before anything is written. On success the number texts
// are replaced by their shortest form ("2.00" becomes "2"), as the dialog shows them.
std::optional<FieldProblem> checkSegmentInput(SegmentInput& in, SegmentDialogMode mode);

// Chooses, clears and renumbers the target row, then writes the checked input into it.
// -1 (table unchanged) when a modify has no row to work on.
int writeSegment(SegmentTable& table, SegmentDialogMode mode, int currentRow, const SegmentInput& in);

// The dialog's fields filled from a segment row for modifying. materials is the material list;
// fallbackMaterial is selected when the row's material is not in it.
SegmentInput inputFromRow(const SegmentTable& table, int row, const QStringList& materials,
                          const QString& fallbackMaterial);

// The nominal diameter in a diameter cell after its prefix ("dn300", "DN300", "De110.5", "300");
// nullopt when the cell carries no number.
std::optional<double> diameterOfCell(const QString& cell);

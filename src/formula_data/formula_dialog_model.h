#pragma once

#include "formula_object.h"

#include <QString>

#include <optional>

// What the add/modify formula dialog holds, free of widgets: the pick lists, the coefficient texts,
// the preview captions, the checks of "确定" and the line that saving writes.

struct FormulaDialogValues
{
    QString province;
    QString city;
    int unitIndex = 0;  // "暴雨强度 q (L/s·ha)", "暴雨强度 i (mm/min)", "暴雨强度 i (mm/h)"
    int styleIndex = 0; // "样式一", "样式二"
    int logIndex = 0;   // "   lg", "   ln"
    QString a1;
    QString c; // C for style one, A1C (167A1C) for style two
    QString b;
    QString n;
};

// Captions of the fraction that previews the formula.
struct FormulaPreview
{
    QString qi;           // Label_qi_1
    QString leftBracket;  // Label_LeftBracket_1
    QString rightBracket; // Label_RightBracket_1
    QString lgln;         // Label_LGLN_1
    QString a1Placeholder;
    QString cPlaceholder;
    bool a1Tooltip = false; // the placeholder is also the edit's tooltip
    bool cTooltip = false;
};
FormulaPreview PreviewFor(int unitIndex, int styleIndex, int logIndex);

// A formula the dialog cannot show: the free form ("@" in a1) keeps numerator and denominator as
// whole expressions.
bool IsFreeFormFormula(const TFormulaObject& f);

// Modify: the pick lists and coefficients from f; a pick list whose bits f does not carry keeps
// its entry.
void LoadFormulaIntoDialog(const TFormulaObject& f, FormulaDialogValues& v);

// 17, 34 or 50 for the unit, plus 256/512 for the style, plus 4096/8192 for the logarithm.
int FormulaTypeOf(const FormulaDialogValues& v);

enum class FormulaDialogField
{
    Province,
    City,
    A1,
    C,
    B,
    N,
};
struct FormulaDialogProblem
{
    FormulaDialogField field;
    QString message; // the balloon's text
};
// The first field that is empty, holds "|" or a line break (which would break the line format), holds
// a character GBK cannot store, or is not a number the evaluator accepts; nothing when all are fine.
std::optional<FormulaDialogProblem> CheckFormulaDialog(const FormulaDialogValues& v);

// id|province|city|type|a1|c|a1c|b|n with the trimmed texts.
QString FormulaLineOf(qint64 id, const FormulaDialogValues& v);

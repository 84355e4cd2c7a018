#pragma once

#include <QString>

// One rainstorm intensity formula: its coefficient texts, the kind bits and the texts around it.
// BuildFormulaText fills A_显示公式 and A_计算公式.
struct TFormulaObject
{
    QString id, a1, c, a1c, b, n;
    qint32 Formula_Type = 0;
    QString A_Area, A_source, A_title, A_condition, A_显示公式, A_计算公式;
};

#pragma once

#include "formula_object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FormulaDb;

// The formulas of one city in list order; owns its records.
using FormulaList = std::vector<std::unique_ptr<TFormulaObject>>;

// Rebuilds out with the formulas of one city: the visible database rows in ascending prior, then the
// user's formula lines of the city (a line with a database formula's id replaces that formula and
// moves it to the end; its title is "自定义"), less the ids on the deleted-ids line.
// Throws AppError for a bad user line (fewer than three fields; of this city, fewer than nine fields
// or a type that is not an integer) and for database errors; out then holds what was read before.
void LoadCityFormulas(FormulaDb& db, const QStringList& userLines, const QString& province, const QString& city,
                      FormulaList& out);

// 一 … 十, 十一 … 九十九; 一百 … 九百九十九; from 1000 on (and below 1) the decimal number.
QString ChineseNumeral(int k);
// Text of the k-th item (from 1) of the formula box: "公式二十一 总公式".
QString FormulaItemText(int k, const QString& title);

// The city's row of the table autocity (the first when there are several).
struct AutoCityRow
{
    bool exists = false;
    int calcType = 0;
    int autocityId = 0;
};
AutoCityRow LookupAutoCity(FormulaDb& db, const QString& province, const QString& city);

// Return periods of a city with one formula per return period: each condition "P=value" without its
// first two characters, as a number in shortest form ("2", "0.5", "100"). Throws AppError when the
// rest is not a number.
QStringList RepeatYearList(const FormulaList& formulas);

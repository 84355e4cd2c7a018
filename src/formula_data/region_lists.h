#pragma once

#include "pair_list.h"

#include <QString>
#include <QStringList>

class FormulaDb;

// Provinces that have a visible database formula or a user formula. The user lines are used as they
// are (reloading them from the file is the caller's business). Throws AppError for a formula line
// with a single field, and for database errors; out then holds what was added before.
void BuildProvincePairs(FormulaDb& db, const QStringList& userLines, PairList& out);

// Cities of one province: those with a visible database formula that is not deleted (deleted ids as
// DeletedIdsForCityList reads them) and those of the user's formula lines. Throws AppError for a
// formula line with a single field, or of this province without a city field.
void BuildCityPairs(FormulaDb& db, const QStringList& userLines, const QString& province, PairList& out);

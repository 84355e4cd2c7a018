#pragma once

#include "all_data.h"

#include <QString>

#include <functional>

class FormulaDb;
class PipeCatalog;

// Sizes the drainage of calculation modes 1-3 for the flow of one pipe (riser from Table_G,
// suspended pipe, discharge or outdoor pipe, or open ditch), stores the results in d and
// appends the sizing text to calcText. textWidth measures a text in the result box's font
// and lines up the columns. Database errors throw AppError.
void CalcDrainage(int mode, TAllData& d, QString& calcText, FormulaDb& db, const PipeCatalog& pipes,
                  const std::function<int(const QString&)>& textWidth);

#pragma once

#include "formula_dialog_model.h"

#include <QString>

class StormCalcSession;

// Add, modify and delete of user formulas on the main window's state: the lines change in memory,
// the file is written, the lists are rebuilt and the saved formula is shown.

enum class FormulaEditMode
{
    Add = 1,
    Modify = 2,
};

// Puts the dialog's formula into the user formula lines and writes the file. Modify replaces the
// lines with the id of CurrentFormula; Add takes the smallest free id above 50000. Lines whose
// first field is not an integer stay as they are and are reported once ("注意"). Returns the id.
// Throws AppError when CurrentFormula has no integer id (Modify) or the file cannot be written;
// the file is then unchanged.
qint64 SaveUserFormula(StormCalcSession& s, FormulaEditMode mode, const FormulaDialogValues& values);

// Reloads the database lists from the file and selects the saved province, city and formula (by
// id), which calculates it.
void ShowSavedFormula(StormCalcSession& s, const QString& province, const QString& city, qint64 id);

// The question before deleting CurrentFormula; empty when there is nothing to delete.
QString DeleteQuestion(const StormCalcSession& s);
// Deletes CurrentFormula (its line, and for a database formula its id on the deleted-ids line),
// writes the file and reloads the province. Throws AppError when the file cannot be written; the
// lists are then left as they are.
void DeleteCurrentFormula(StormCalcSession& s);

/*
 * Adds, modifies, shows and deletes user formulas, all through state held on a StormCalcSession.
 * SaveUserFormula changes UserFormulaLines in memory and writes them to UserFormulaFile.
 * ShowSavedFormula then reloads the database and steps through the province, city and formula
 * selectors. DeleteQuestion builds the confirmation text, and DeleteCurrentFormula removes the
 * line and rebuilds the province lists.
 */
#include "user_formula_commands.h"

#include "app_error.h"
#include "storm_calc_session.h"
#include "ui_services.h"
#include "user_formula_edit.h"

qint64 SaveUserFormula(StormCalcSession& s, FormulaEditMode mode, const FormulaDialogValues& values)
{
    // Add keeps 0 until NextUserFormulaId picks the id; Modify must parse a non-zero id from
    // CurrentFormula before anything changes.
    qint64 id = 0;
    if (mode == FormulaEditMode::Modify) {
        if (!s.CurrentFormula)
            throw AppError(QStringLiteral("没有选中要修改的公式"));
        bool ok = false;
        // Trimmed so " 50001 " parses; text such as "abc" leaves ok false and throws with the
        // lines untouched.
        id = s.CurrentFormula->id.trimmed().toLongLong(&ok);
        if (!ok || id == 0)
            throw AppError(QStringLiteral("公式编号\"%1\"不是有效的整数").arg(s.CurrentFormula->id));
    }

    // Only a warning: the lines without an id stay and the save goes on.
    const QList<qsizetype> bad = LinesWithoutId(s.UserFormulaLines);
    if (!bad.isEmpty())
        ui().showMessage(MsgIcon::Warning, QStringLiteral("注意"), LinesWithoutIdNotice(bad));

    if (mode == FormulaEditMode::Add) {
        id = NextUserFormulaId(s.UserFormulaLines);
        s.UserFormulaLines.append(FormulaLineOf(id, values));
    } else {
        ReplaceFormulaLine(s.UserFormulaLines, id, FormulaLineOf(id, values));
    }
    // The id goes back to the caller, which passes it to ShowSavedFormula to select the saved
    // line.
    WriteUserFormulaFile(s.UserFormulaFile, s.UserFormulaLines);
    return id;
}

void ShowSavedFormula(StormCalcSession& s, const QString& province, const QString& city, qint64 id)
{
    if (!s.LoadFormulaDatabase())
        return;
    if (!s.selectProvinceByName(province.trimmed()))
        return;
    // Each change handler must run before the next lookup, because it rebuilds the list the next
    // selector searches.
    s.cbb_ProvinceChange();
    if (!s.selectCityByName(city.trimmed()))
        return;
    s.cbb_CityChange();
    const QString key = QString::number(id);
    // Matched by the trimmed id text; if nothing matches, no formula is selected.
    for (int i = 0; i < s.formulaItems.size(); ++i) {
        const TFormulaObject* record = s.formulaItems.at(i).record;
        if (record && record->id.trimmed() == key) {
            s.selectFormula(i);
            return;
        }
    }
}

QString DeleteQuestion(const StormCalcSession& s)
{
    if (!s.CurrentFormula || s.CurrentFormula->id.trimmed().isEmpty())
        return {};
    // Guards formulaSelected outside the list, such as -1, which gives an empty item text.
    const QString item = s.formulaSelected >= 0 && s.formulaSelected < s.formulaItems.size()
                             ? s.formulaItems.at(s.formulaSelected).text
                             : QString();
    return QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n是否确定？")
        .arg(s.province.selectedItem(), s.city.selectedItem(), item, s.CurrentFormula->A_显示公式);
}

void DeleteCurrentFormula(StormCalcSession& s)
{
    if (!s.CurrentFormula)
        return;
    const QString id = s.CurrentFormula->id;
    if (id.trimmed().isEmpty())
        return;
    // One write for both changes: a replacement line is never gone without its id being hidden.
    if (DeleteFormulaFromLines(s.UserFormulaLines, id))
        WriteUserFormulaFile(s.UserFormulaFile, s.UserFormulaLines);
    // Runs even when DeleteFormulaFromLines changed nothing and no file was written.
    s.cbb_ProvinceChange();
}

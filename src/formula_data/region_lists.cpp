#include "region_lists.h"

#include "formula_db.h"
#include "user_formula_lines.h"

#include <QSet>

namespace {

// Reads only the fields it needs: splitting every line of a long file made start-up slow.
bool IsFormulaLine(const QString& line)
{
    if (IsSkippedLine(line))
        return false;
    QStringView id;
    FieldAt(line, 0, id);
    return id.trimmed() != QLatin1String("0");
}

} // namespace

void BuildProvincePairs(FormulaDb& db, const QStringList& userLines, PairList& out)
{
    db.query(QStringLiteral("SELECT DISTINCT province FROM storm WHERE (hide IS NULL OR hide = '')"));
    out.clear();
    for (; !db.eof(); db.next())
        out.addName(db.text(QStringLiteral("province")).trimmed());

    for (qsizetype i = 0; i < userLines.size(); ++i) {
        if (!IsFormulaLine(userLines[i]))
            continue;
        QStringView provinceField;
        if (!FieldAt(userLines[i], 1, provinceField))
            throw BadUserLine(i, QStringLiteral("缺少省/直辖市"));
        out.addName(provinceField.trimmed().toString());
    }
}

void BuildCityPairs(FormulaDb& db, const QStringList& userLines, const QString& province, PairList& out)
{
    db.query(QStringLiteral("SELECT DISTINCT city, id FROM storm WHERE province = ? AND (hide IS NULL OR hide = '')"),
             {province});
    out.clear();
    const QStringList deletedList = DeletedIdsForCityList(userLines);
    const QSet<QString> deleted(deletedList.begin(), deletedList.end());
    for (; !db.eof(); db.next()) {
        if (!deleted.contains(db.text(QStringLiteral("id"))))
            out.addName(db.text(QStringLiteral("city")).trimmed());
    }

    for (qsizetype i = 0; i < userLines.size(); ++i) {
        if (!IsFormulaLine(userLines[i]))
            continue;
        QStringView provinceField, cityField;
        if (!FieldAt(userLines[i], 1, provinceField))
            throw BadUserLine(i, QStringLiteral("缺少省/直辖市"));
        if (provinceField.trimmed() != province)
            continue;
        if (!FieldAt(userLines[i], 2, cityField))
            throw BadUserLine(i, QStringLiteral("缺少市/地"));
        out.addName(cityField.trimmed().toString());
    }
}

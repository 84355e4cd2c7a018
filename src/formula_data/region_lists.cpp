#include "region_lists.h"

#include "formula_db.h"
#include "user_formula_lines.h"

#include <QSet>

namespace {

bool IsFormulaLine(const QString& line, QStringList& fields)
{
    if (IsSkippedLine(line))
        return false;
    fields = SplitFields(line);
    return fields.constFirst().trimmed() != QLatin1String("0");
}

} // namespace

void BuildProvincePairs(FormulaDb& db, const QStringList& userLines, PairList& out)
{
    db.query(QStringLiteral("SELECT DISTINCT province FROM storm WHERE (hide IS NULL OR hide = '')"));
    out.clear();
    for (; !db.eof(); db.next())
        out.addName(db.text(QStringLiteral("province")).trimmed());

    QStringList fields;
    for (qsizetype i = 0; i < userLines.size(); ++i) {
        if (!IsFormulaLine(userLines[i], fields))
            continue;
        if (fields.size() < 2)
            throw BadUserLine(i, QStringLiteral("缺少省/直辖市"));
        out.addName(fields[1].trimmed());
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

    QStringList fields;
    for (qsizetype i = 0; i < userLines.size(); ++i) {
        if (!IsFormulaLine(userLines[i], fields))
            continue;
        if (fields.size() < 2)
            throw BadUserLine(i, QStringLiteral("缺少省/直辖市"));
        if (fields[1].trimmed() != province)
            continue;
        if (fields.size() < 3)
            throw BadUserLine(i, QStringLiteral("缺少市/地"));
        out.addName(fields[2].trimmed());
    }
}

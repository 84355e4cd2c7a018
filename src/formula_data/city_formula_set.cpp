#include "city_formula_set.h"

#include "app_error.h"
#include "formula_db.h"
#include "numbers.h"
#include "user_formula_lines.h"

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<TFormulaObject> FormulaFromRow(const FormulaDb& db)
{
    auto f = std::make_unique<TFormulaObject>();
    f->id = db.text(QStringLiteral("id"));
    f->a1 = db.text(QStringLiteral("a1"));
    f->c = db.text(QStringLiteral("c"));
    f->a1c = db.text(QStringLiteral("a1c"));
    f->b = db.text(QStringLiteral("b"));
    f->n = db.text(QStringLiteral("n"));
    f->Formula_Type = static_cast<qint32>(db.integer(QStringLiteral("type")));
    f->A_Area = db.text(QStringLiteral("area"));
    f->A_source = db.text(QStringLiteral("source"));
    f->A_title = db.text(QStringLiteral("title"));
    f->A_condition = db.text(QStringLiteral("condition"));
    return f;
}

void RemoveId(FormulaList& list, const QString& id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& f) { return f->id == id; }), list.end());
}

} // namespace

void LoadCityFormulas(FormulaDb& db, const QStringList& userLines, const QString& province, const QString& city,
                      FormulaList& out)
{
    out.clear();
    db.query(QStringLiteral("SELECT * FROM storm WHERE city = ? AND province = ? AND (hide IS NULL OR hide = '') "
                            "ORDER BY prior"),
             {city, province});
    for (; !db.eof(); db.next())
        out.push_back(FormulaFromRow(db));

    for (qsizetype i = 0; i < userLines.size(); ++i) {
        const QString& line = userLines[i];
        if (IsSkippedLine(line))
            continue;
        // Only the lines of this city are split: other cities' lines may be many thousands.
        QStringView idField, provinceField, cityField;
        FieldAt(line, 0, idField);
        if (idField.trimmed() == QLatin1String("0"))
            continue;
        if (!FieldAt(line, 2, cityField))
            throw BadUserLine(i, QStringLiteral("字段不足"));
        FieldAt(line, 1, provinceField);
        if (provinceField.trimmed() != province || cityField.trimmed() != city)
            continue;
        const QStringList fields = SplitFields(line);
        const QString id = fields.constFirst().trimmed();
        if (fields.size() < 9)
            throw BadUserLine(i, QStringLiteral("字段不足9个"));
        bool ok = false;
        const qint32 type = fields[3].trimmed().toInt(&ok);
        if (!ok)
            throw BadUserLine(i, QStringLiteral("公式类型“%1”不是整数").arg(fields[3].trimmed()));

        RemoveId(out, id);
        auto f = std::make_unique<TFormulaObject>();
        f->id = id;
        f->Formula_Type = type;
        f->a1 = fields[4].trimmed();
        f->c = fields[5].trimmed();
        f->a1c = fields[6].trimmed();
        f->b = fields[7].trimmed();
        f->n = fields[8].trimmed();
        f->A_title = QStringLiteral("自定义");
        out.push_back(std::move(f));
    }

    for (const QString& id : DeletedIds(userLines))
        RemoveId(out, id);
}

QString ChineseNumeral(int k)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    const auto digit = [](int d) { return digits.at(d - 1); };
    const QChar ten = digits.at(9);
    if (k < 1 || k > 999)
        return QString::number(k);
    if (k <= 10)
        return QString(digit(k));
    if (k < 20)
        return QString(ten) + digit(k % 10);
    if (k < 100) {
        QString text = QString(digit(k / 10)) + ten;
        if (k % 10)
            text += digit(k % 10);
        return text;
    }
    // 一百, 一百零五, 一百一十, 一百一十五
    QString text = QString(digit(k / 100)) + QStringLiteral("百");
    const int rest = k % 100;
    if (rest == 0)
        return text;
    if (rest < 10)
        return text + QStringLiteral("零") + digit(rest);
    if (rest < 20)
        return text + digit(1) + ChineseNumeral(rest);
    return text + ChineseNumeral(rest);
}

QString FormulaItemText(int k, const QString& title)
{
    return QStringLiteral("公式") + ChineseNumeral(k) + QLatin1Char(' ') + title;
}

AutoCityRow LookupAutoCity(FormulaDb& db, const QString& province, const QString& city)
{
    db.query(QStringLiteral("SELECT calc_type, autocityid FROM autocity WHERE city = ? AND province = ?"),
             {city, province});
    AutoCityRow row;
    if (db.hasRows()) {
        row.exists = true;
        row.calcType = static_cast<int>(db.integer(QStringLiteral("calc_type")));
        row.autocityId = static_cast<int>(db.integer(QStringLiteral("autocityid")));
    }
    return row;
}

QStringList RepeatYearList(const FormulaList& formulas)
{
    QStringList years;
    for (const auto& f : formulas) {
        const QString rest = f->A_condition.mid(2).trimmed();
        bool ok = false;
        const double value = rest.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw AppError(QStringLiteral("公式条件“%1”中的重现期不是数值").arg(f->A_condition));
        years.append(FormatG(value));
    }
    return years;
}

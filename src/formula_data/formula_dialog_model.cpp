#include "formula_dialog_model.h"

#include "app_error.h"
#include "condition.h"
#include "gbk.h"

#include <QStringList>

FormulaPreview PreviewFor(int unitIndex, int styleIndex, int logIndex)
{
    const bool q = unitIndex == 0;
    FormulaPreview p;
    p.qi = q ? QStringLiteral("q=") : QStringLiteral("i=");
    p.lgln = logIndex == 1 ? QStringLiteral("lnP") : QStringLiteral("lgP");
    p.a1Placeholder = q ? QStringLiteral("167A1") : QStringLiteral("A1");
    p.a1Tooltip = q;
    if (styleIndex == 1) {
        p.leftBracket = QStringLiteral(" + ");
        p.cPlaceholder = q ? QStringLiteral("167A1C") : QStringLiteral("C");
        p.cTooltip = q;
    } else {
        p.leftBracket = QStringLiteral("(1+");
        p.rightBracket = QStringLiteral(")");
        p.cPlaceholder = QStringLiteral("C");
        p.cTooltip = q;
    }
    return p;
}

bool IsFreeFormFormula(const TFormulaObject& f)
{
    return f.a1.trimmed() == QLatin1String("@");
}

void LoadFormulaIntoDialog(const TFormulaObject& f, FormulaDialogValues& v)
{
    const int type = f.Formula_Type;
    if (type & 0x100)
        v.styleIndex = 0;
    else if (type & 0x200)
        v.styleIndex = 1;
    switch (type & 0x30) {
    case 0x30:
        v.unitIndex = 2;
        break;
    case 0x20:
        v.unitIndex = 1;
        break;
    case 0x10:
        v.unitIndex = 0;
        break;
    default:
        break;
    }
    if (type & 0x1000)
        v.logIndex = 0;
    else if (type & 0x2000)
        v.logIndex = 1;
    v.a1 = f.a1;
    v.c = (type & 0x200) ? f.a1c : f.c;
    v.b = f.b;
    v.n = f.n;
}

int FormulaTypeOf(const FormulaDialogValues& v)
{
    static const int units[] = {17, 34, 50};
    const int unit = units[qBound(0, v.unitIndex, 2)];
    return unit + (v.styleIndex == 1 ? 512 : 256) + (v.logIndex == 1 ? 8192 : 4096);
}

namespace {

bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A coefficient is a number or an expression in P and t ("12.8P^0.076") that the evaluator can
// compute for some return period; text it cannot compute would fail every later calculation.
bool evaluates(const QString& coefficient)
{
    for (const double P : {2.0, 10.0, 100.0}) {
        try {
            EvalCoefficientValue(coefficient, P, 10);
            return true;
        } catch (const AppError&) {
        }
    }
    return false;
}

// The user formula file and 信息.txt are GBK: a character it cannot hold would be saved as "?".
bool fitsGbk(const QString& text)
{
    return Gbk::decode(Gbk::encode(text)) == text;
}

QString invalidText(const QString& label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
}

QString breaksLineText(const QString& label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("不能含有“|”或换行，请检查！");
}

} // namespace

std::optional<FormulaDialogProblem> CheckFormulaDialog(const FormulaDialogValues& v)
{
    const FormulaPreview p = PreviewFor(v.unitIndex, v.styleIndex, v.logIndex);
    struct Entry
    {
        FormulaDialogField field;
        const QString& text;
        QString label;
        bool coefficient;
    };
    const Entry entries[] = {
        {FormulaDialogField::Province, v.province, QStringLiteral("[省/直辖市]"), false},
        {FormulaDialogField::City, v.city, QStringLiteral("[市/地]"), false},
        {FormulaDialogField::A1, v.a1, QLatin1Char('[') + p.a1Placeholder + QLatin1Char(']'), true},
        {FormulaDialogField::C, v.c, QLatin1Char('[') + p.cPlaceholder + QLatin1Char(']'), true},
        {FormulaDialogField::B, v.b, QStringLiteral("[b]"), true},
        {FormulaDialogField::N, v.n, QStringLiteral("[n]"), true},
    };
    for (const Entry& e : entries) {
        const QString trimmed = e.text.trimmed();
        if (trimmed.isEmpty())
            return FormulaDialogProblem{e.field, invalidText(e.label)};
        if (breaksLine(e.text))
            return FormulaDialogProblem{e.field, breaksLineText(e.label)};
        if (!fitsGbk(trimmed))
            return FormulaDialogProblem{e.field, QStringLiteral("出错：") + e.label +
                                                     QStringLiteral("含有无法保存的字符，请检查！")};
        if (e.coefficient && !evaluates(trimmed))
            return FormulaDialogProblem{e.field, invalidText(e.label)};
    }
    return std::nullopt;
}

QString FormulaLineOf(qint64 id, const FormulaDialogValues& v)
{
    const bool styleTwo = v.styleIndex == 1;
    const QString c = v.c.trimmed();
    QStringList fields;
    fields << QString::number(id) << v.province.trimmed() << v.city.trimmed() << QString::number(FormulaTypeOf(v))
           << v.a1.trimmed() << (styleTwo ? QString() : c) << (styleTwo ? c : QString()) << v.b.trimmed()
           << v.n.trimmed();
    return fields.join(QLatin1Char('|'));
}

#include "condition.h"

#include "app_error.h"
#include "formula.h"
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A decimal number with optional sign, point and exponent, blanks allowed around it.
bool readDecimal(QStringView s, double& value)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    std::string buf;
    buf.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= 128)
            return false;
        buf += char(c);
    }
    // from_chars takes no "+" sign
    const char* first = buf.data();
    const char* last = first + buf.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first == '+' || *first == '-')
        return false;
    // Only digits, ".", "e" and a sign after "e": no "inf", "nan" or hexadecimal forms.
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return false;
    if (negative)
        value = -value;
    return true;
}

} // namespace

double ConditionNumber(const QString& condition)
{
    double value = 0.0;
    if (!readDecimal(QStringView(condition).mid(qMin<qsizetype>(2, condition.size())), value))
        throw AppError(QStringLiteral("公式条件“%1”中的数值无法识别").arg(condition));
    return value;
}

bool ConditionHolds(const QString& condition, double P, double t)
{
    if (condition.isEmpty())
        return true;
    const QStringList terms = condition.split(u'|');
    int count = 0;
    for (const QString& raw : terms) {
        const QString term = raw.toUpper();
        const double v = ConditionNumber(term);
        if (term.contains(QLatin1String("P=")))
            count += P == v;
        else if (term.contains(QLatin1String("P>")))
            count += P > v;
        else if (term.contains(QStringLiteral("P≥")))
            count += P >= v;
        else if (term.contains(QLatin1String("P<")))
            count += P < v;
        else if (term.contains(QStringLiteral("P≤")))
            count += P <= v;

        if (term.contains(QLatin1String("T=")))
            count += t == v;
        else if (term.contains(QLatin1String("T>")))
            count += t > v;
        else if (term.contains(QStringLiteral("T≥")))
            count += t >= v;
        else if (term.contains(QLatin1String("T<")))
            count += t < v;
        else if (term.contains(QStringLiteral("T≤")))
            count += t <= v;
    }
    return count == terms.size();
}

double EvalCoefficientValue(const QString& coefficient, double P, double t)
{
    QString s = coefficient.toUpper();
    s.replace(QLatin1String("LN"), QLatin1String("*eg"), Qt::CaseInsensitive);
    s.replace(QLatin1String("LG"), QLatin1String("*10g"), Qt::CaseInsensitive);
    s = SubstituteVariable(s, u'P', P);
    s = SubstituteVariable(s, u'T', t);
    static const TFormula evaluator;
    return evaluator.Calc(s);
}

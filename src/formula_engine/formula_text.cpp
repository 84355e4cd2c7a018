#include "formula_text.h"

namespace {

bool isZero(const QString& coefficient)
{
    return TrimBlanks(coefficient) == QLatin1String("0");
}

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QString RewriteForEvaluator(const QString& expression)
{
    QString s;
    s.reserve(expression.size() * 2 + 8);
    for (const QChar c : expression) {
        if (c == u'(' && !s.isEmpty() && s.back() >= u'0' && s.back() <= u'9')
            s += u'*';
        // Every P becomes "*p", so that "0.8P" multiplies and "lgP" can be found as "lg*P".
        if (c == u'p' || c == u'P')
            s += QLatin1String("*p");
        else
            s += c;
    }
    s.replace(QLatin1String("lg*P"), QLatin1String("(10gP)"), Qt::CaseInsensitive);
    s.replace(QLatin1String("lg(*P"), QLatin1String("10g(P"), Qt::CaseInsensitive);
    s.replace(QLatin1String("ln*P"), QLatin1String("(egP)"), Qt::CaseInsensitive);
    return s;
}

FormulaCaptions BuildFormulaText(TFormulaObject& f)
{
    const qint32 type = f.Formula_Type;
    FormulaCaptions cap;
    if ((type & 2) == 2)
        cap.left = QStringLiteral("i=");
    else if ((type & 1) == 1)
        cap.left = QStringLiteral("q=");
    if ((type & 48) == 48)
        cap.unit = QStringLiteral("(mm/h)");
    else if ((type & 32) == 32)
        cap.unit = QStringLiteral("(mm/min)");
    else if ((type & 16) == 16)
        cap.unit = QStringLiteral("(L/s.ha)");
    QString log;
    if ((type & 4096) == 4096)
        log = QStringLiteral("lg");
    else if ((type & 8192) == 8192)
        log = QStringLiteral("ln");

    QString display = cap.left;
    QString expression;

    if (TrimBlanks(f.a1) == QLatin1String("@")) {
        // Free form: c is the whole numerator, a1c the whole denominator.
        cap.top = f.c;
        cap.base = f.a1c;
        if (TrimBlanks(f.a1c) == QLatin1String("1")) {
            // A denominator of 1 is left out; the value is the numerator's.
            display += f.c;
            expression = u'(' + f.c + u')';
        } else {
            display += f.c + u'/' + f.a1c;
            expression = u'(' + f.c + QLatin1String(")/(") + f.a1c + u')';
        }
    } else if ((type & 512) == 512) {
        // (A + AC·lgP)/(t + b)^n; the sign of b is not examined.
        cap.base = QLatin1String("(t+") + f.b + u')';
        cap.exponent = f.n;
        if (!isZero(f.a1c)) {
            cap.top = f.a1 + u'+' + f.a1c + log + u'P';
            display += u'(' + f.a1 + u'+' + f.a1c + log + QLatin1String("P)/(t+") + f.b + QLatin1String(")^") + f.n;
            expression = u'(' + f.a1 + u'+' + f.a1c + u'*' + log + QLatin1String("P)/(t+") + f.b +
                         QLatin1String(")^(") + f.n + u')';
        } else {
            cap.top = f.a1;
            display += u'(' + f.a1 + QLatin1String(")/(t+") + f.b + QLatin1String(")^") + f.n;
            expression = u'(' + f.a1 + QLatin1String(")/(t+") + f.b + QLatin1String(")^(") + f.n + u')';
        }
    } else if ((type & 256) == 256) {
        // A(1 + C·lgP)/(t + b)^n; b gets a "+" unless it carries its own sign.
        const bool signed_ = !f.b.isEmpty() && (f.b.front() == u'+' || f.b.front() == u'-');
        const QString b = signed_ ? f.b : u'+' + f.b;
        cap.base = QLatin1String("(t") + b + u')';
        cap.exponent = f.n;
        if (!isZero(f.c)) {
            cap.top = f.a1 + QLatin1String("(1+") + f.c + log + QLatin1String("P)");
            display += f.a1 + QLatin1String("(1+") + f.c + log + QLatin1String("P)/(t") + b + QLatin1String(")^") + f.n;
            expression = f.a1 + QLatin1String("*(1+") + f.c + u'*' + log + QLatin1String("P)/(t") + b +
                         QLatin1String(")^(") + f.n + u')';
        } else {
            cap.top = f.a1;
            display += f.a1 + QLatin1String("/(t") + b + QLatin1String(")^") + f.n;
            expression = f.a1 + QLatin1String("/(t") + b + QLatin1String(")^(") + f.n + u')';
        }
    }

    display += u' ' + cap.unit;
    f.A_显示公式 = display;
    f.A_计算公式 = RewriteForEvaluator(expression);
    return cap;
}

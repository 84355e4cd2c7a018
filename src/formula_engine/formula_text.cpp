#include "formula_text.h"

#include <QStringBuilder>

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

namespace {

bool is(QChar c, char16_t lower)
{
    return c.unicode() == lower || c.unicode() == lower - (u'a' - u'A');
}

// A P that opens an operand, "(P" or P at the start, got a "*" that nothing precedes; the
// evaluator cannot read "(*P", so the sign goes again ("5544(P^0.3-0.42)" is a free-form text).
// After a letter ("lg(*P") it stays for the logarithm step.
QString dropOpeningMultiply(QString s)
{
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s.at(i) != u'*' || !is(s.at(i + 1), u'p'))
            continue;
        const bool opening = i == 0 || (s.at(i - 1) == u'(' && (i < 2 || !s.at(i - 2).isLetter()));
        if (opening)
            s.remove(i, 1);
    }
    return s;
}

} // namespace

bool HasNumberGluedToVariable(const QString& coefficient)
{
    for (qsizetype i = 1; i < coefficient.size(); ++i) {
        const QChar before = coefficient.at(i - 1);
        if ((before.isDigit() || before == u'.') && (is(coefficient.at(i), u'p') || is(coefficient.at(i), u't')))
            return true;
    }
    return false;
}

QString RewriteForEvaluator(const QString& expression)
{
    // "*" between a digit and "(", then every P becomes "*p", so that "0.8P" multiplies and "lgP"
    // can be found as "lg*P".
    const qsizetype length = expression.size();
    const QChar* in = expression.constData();
    QString s(2 * length, Qt::Uninitialized);
    QChar* out = s.data();
    qsizetype n = 0;
    bool anyL = false;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = in[i];
        anyL = anyL || is(c, u'l');
        if (c == u'(' && n > 0 && out[n - 1] >= u'0' && out[n - 1] <= u'9')
            out[n++] = u'*';
        if (is(c, u'p')) {
            out[n++] = u'*';
            out[n++] = u'p';
        } else {
            out[n++] = c;
        }
    }
    s.truncate(n);
    if (s.startsWith(u'*') || s.contains(QLatin1String("(*"))) {
        s = dropOpeningMultiply(std::move(s));
        n = s.size();
    }

    // Logarithms of P become the g operator: "lg*P" -> "(10gP)", "lg(*P" -> "10g(P", "ln*P" -> "(egP)"
    // (letters in either case). No replacement can make or break a match of another, so one pass
    // gives what the three replacements done one after the other give. Each replacement is at
    // most two characters longer than what it replaces.
    if (!anyL)
        return s;
    const QChar* t = s.constData();
    QString result(n + n / 2 + 2, Qt::Uninitialized);
    QChar* r = result.data();
    qsizetype m = 0;
    auto put = [&](const char* text) {
        while (*text != 0)
            r[m++] = QLatin1Char(*text++);
    };
    for (qsizetype i = 0; i < n;) {
        if (i + 4 <= n && is(t[i], u'l')) {
            const QChar second = t[i + 1];
            if (is(second, u'g') && t[i + 2] == u'*' && is(t[i + 3], u'p')) {
                put("(10gP)");
                i += 4;
                continue;
            }
            if (is(second, u'g') && i + 5 <= n && t[i + 2] == u'(' && t[i + 3] == u'*' && is(t[i + 4], u'p')) {
                put("10g(P");
                i += 5;
                continue;
            }
            if (is(second, u'n') && t[i + 2] == u'*' && is(t[i + 3], u'p')) {
                put("(egP)");
                i += 4;
                continue;
            }
        }
        r[m++] = t[i++];
    }
    result.truncate(m);
    return result;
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
    QLatin1String log("");
    if ((type & 4096) == 4096)
        log = QLatin1String("lg");
    else if ((type & 8192) == 8192)
        log = QLatin1String("ln");

    const QLatin1Char open('(');
    const QLatin1Char close(')');
    QString display;
    QString expression;

    if (TrimBlanks(f.a1) == QLatin1String("@")) {
        // Free form: c is the whole numerator, a1c the whole denominator.
        cap.top = f.c;
        cap.base = f.a1c;
        if (TrimBlanks(f.a1c) == QLatin1String("1")) {
            // A denominator of 1 is left out; the value is the numerator's.
            display = cap.left % f.c % QLatin1Char(' ') % cap.unit;
            expression = open % f.c % close;
        } else {
            display = cap.left % f.c % QLatin1Char('/') % f.a1c % QLatin1Char(' ') % cap.unit;
            expression = open % f.c % QLatin1String(")/(") % f.a1c % close;
        }
    } else if ((type & 512) == 512) {
        // (A + AC·lgP)/(t + b)^n; the sign of b is not examined.
        cap.base = QLatin1String("(t+") % f.b % close;
        cap.exponent = f.n;
        if (!isZero(f.a1c)) {
            cap.top = f.a1 % QLatin1Char('+') % f.a1c % log % QLatin1Char('P');
            display = cap.left % open % cap.top % QLatin1String(")/") % cap.base % QLatin1Char('^') % f.n %
                      QLatin1Char(' ') % cap.unit;
            expression = open % f.a1 % QLatin1Char('+') % f.a1c % QLatin1Char('*') % log % QLatin1String("P)/") %
                         cap.base % QLatin1String("^(") % f.n % close;
        } else {
            cap.top = f.a1;
            display = cap.left % open % f.a1 % QLatin1String(")/") % cap.base % QLatin1Char('^') % f.n %
                      QLatin1Char(' ') % cap.unit;
            expression = open % f.a1 % QLatin1String(")/") % cap.base % QLatin1String("^(") % f.n % close;
        }
    } else if ((type & 256) == 256) {
        // A(1 + C·lgP)/(t + b)^n; b gets a "+" unless it carries its own sign.
        const bool hasSign = !f.b.isEmpty() && (f.b.front() == u'+' || f.b.front() == u'-');
        cap.base = QLatin1String(hasSign ? "(t" : "(t+") % f.b % close;
        cap.exponent = f.n;
        if (!isZero(f.c)) {
            cap.top = f.a1 % QLatin1String("(1+") % f.c % log % QLatin1String("P)");
            display =
                cap.left % cap.top % QLatin1Char('/') % cap.base % QLatin1Char('^') % f.n % QLatin1Char(' ') % cap.unit;
            expression = f.a1 % QLatin1String("*(1+") % f.c % QLatin1Char('*') % log % QLatin1String("P)/") % cap.base %
                         QLatin1String("^(") % f.n % close;
        } else {
            cap.top = f.a1;
            display =
                cap.left % f.a1 % QLatin1Char('/') % cap.base % QLatin1Char('^') % f.n % QLatin1Char(' ') % cap.unit;
            expression = f.a1 % QLatin1Char('/') % cap.base % QLatin1String("^(") % f.n % close;
        }
    } else {
        display = cap.left % QLatin1Char(' ') % cap.unit;
    }

    f.A_显示公式 = display;
    f.A_计算公式 = RewriteForEvaluator(expression);
    return cap;
}

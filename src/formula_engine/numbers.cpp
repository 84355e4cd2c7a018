#include "numbers.h"

#include "app_error.h"

#include <charconv>
#include <cmath>

namespace {

// Large enough for the fixed form of the largest double with decimals.
constexpr int kBufferSize = 400;

QString latin1(const char* begin, const char* end)
{
    return QString::fromLatin1(begin, end - begin);
}

// Fixed notation with `decimals` decimals, correctly rounded; a negative zero is written without
// its sign.
QString fixedText(double x, int decimals)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("NAN") : (x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    // Exact halves round away from zero, as the Delphi formatting routines do; to_chars would
    // round them to even (2.5 -> "2", 0.125 -> "0.12"). x is an exact half at this position when
    // x * 2^(decimals + 1) is an odd integer; its neighbour away from zero rounds the same way.
    const double scaled = std::ldexp(x, decimals + 1);
    if (std::trunc(scaled) == scaled && std::fabs(std::fmod(scaled, 2.0)) == 1.0)
        x = std::nextafter(x, x > 0 ? HUGE_VAL : -HUGE_VAL);
    char buf[kBufferSize];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    char* begin = buf;
    if (*begin == '-') {
        bool allZero = true;
        for (const char* p = buf + 1; p != res.ptr; ++p)
            if (*p >= '1' && *p <= '9')
                allZero = false;
        if (allZero)
            ++begin;
    }
    return latin1(begin, res.ptr);
}

QString generalText(double x, int precision)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("NAN") : (x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (x == 0.0)
        return QStringLiteral("0");
    if (precision < 1 || precision > 15)
        precision = 15;

    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision - 1);
    // buf holds [-]d[.ddd]e(+|-)xx
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[32];
    int count = 0;
    while (*p != 'e') {
        if (*p != '.')
            digits[count++] = *p;
        ++p;
    }
    ++p;
    int exponent = 0;
    std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    char out[64];
    int len = 0;
    if (negative)
        out[len++] = '-';
    if (exponent >= -5 && exponent < precision) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out[len++] = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                out[len++] = '.';
                for (int i = exponent + 1; i < count; ++i)
                    out[len++] = digits[i];
            }
        } else {
            out[len++] = '0';
            out[len++] = '.';
            for (int i = 0; i < -exponent - 1; ++i)
                out[len++] = '0';
            for (int i = 0; i < count; ++i)
                out[len++] = digits[i];
        }
    } else {
        out[len++] = digits[0];
        if (count > 1) {
            out[len++] = '.';
            for (int i = 1; i < count; ++i)
                out[len++] = digits[i];
        }
        out[len++] = 'E';
        len = int(std::to_chars(out + len, out + sizeof out, exponent).ptr - out);
    }
    return latin1(out, out + len);
}

[[noreturn]] void badFormat(const QString& pattern)
{
    throw AppError(QStringLiteral("格式文本“%1”与参数不符").arg(pattern));
}

bool isIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

double RoundHalfUp(int n, double x)
{
    if (!std::isfinite(x))
        return x;
    float f = 1.0f;
    for (int i = 0; i < n; ++i)
        f *= 10.0f;
    for (int i = 0; i > n; --i)
        f /= 10.0f;
    // The product is rounded to a double before its fraction is examined: 1.005 * 100 is
    // 100.49999999999999 and stays below the half.
    const volatile double y = x * static_cast<double>(f);
    const double product = y;
    if (!std::isfinite(product))
        return x; // beyond the double range there is nothing left to round
    double r = std::trunc(product);
    if (product - r >= 0.5)
        r += 1.0;
    return r / static_cast<double>(f);
}

QString FormatFixed(int n, double x)
{
    return fixedText(RoundHalfUp(n, x), n);
}

QString FormatShort(double x)
{
    QString s = fixedText(x, 5);
    if (s.contains(u'.')) {
        qsizetype end = s.size();
        while (s.at(end - 1) == u'0')
            --end;
        if (s.at(end - 1) == u'.')
            --end;
        s.truncate(end);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString FormatG(double x)
{
    return generalText(x, 15);
}

QString FormatF(double x)
{
    return fixedText(x, 2);
}

void ConvertIntensity(double& qLSha, double& iMmMin, double& iMmH)
{
    if (qLSha != 0.0) {
        iMmMin = qLSha / 10000 * 60;
        iMmH = iMmMin * 60;
    } else if (iMmMin != 0.0) {
        qLSha = iMmMin / 60 * 10000;
        iMmH = iMmMin * 60;
    } else if (iMmH != 0.0) {
        qLSha = iMmH / 60 / 60 * 10000;
        iMmMin = iMmH / 60;
    }
}

void ConvertFlow(double& ls, double& m3s, double& m3h)
{
    if (ls != 0.0) {
        m3h = ls * 3600 / 1000;
        m3s = ls / 1000;
    } else if (m3h != 0.0) {
        ls = m3h * 1000 / 3600;
        m3s = m3h / 3600;
    } else if (m3s != 0.0) {
        ls = m3s * 1000;
        m3h = m3s * 3600;
    }
}

QString PadToWidth(const QString& text, int width, QChar fill, const std::function<int(const QString&)>& textWidth)
{
    QString result = text;
    int current = textWidth(result);
    int stalls = 0;
    while (current < width && stalls < 16) {
        result += fill;
        const int next = textWidth(result);
        stalls = next > current ? 0 : stalls + 1;
        current = next;
    }
    return result;
}

QString Fmt(const QString& pattern, const QVariantList& args)
{
    QString out;
    out.reserve(pattern.size() + 16 * args.size());
    qsizetype nextArg = 0;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= n)
            badFormat(pattern);
        if (pattern.at(i) == u'%') {
            out += u'%';
            continue;
        }
        auto readInt = [&](int& value) {
            bool any = false;
            value = 0;
            while (i < n && pattern.at(i).isDigit() && pattern.at(i).unicode() < 128) {
                value = qMin(value * 10 + (pattern.at(i).unicode() - u'0'), 100000);
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        bool haveNumber = readInt(number);
        if (haveNumber && i < n && pattern.at(i) == u':') {
            nextArg = number;
            ++i;
            haveNumber = false;
        }
        bool left = false;
        if (!haveNumber && i < n && pattern.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        if (haveNumber)
            width = number;
        else
            readInt(width);
        int precision = -1;
        if (i < n && pattern.at(i) == u'.') {
            ++i;
            if (!readInt(precision))
                badFormat(pattern);
        }
        if (i >= n || nextArg >= args.size())
            badFormat(pattern);
        const QVariant& arg = args.at(nextArg++);
        QString piece;
        switch (pattern.at(i).toLower().unicode()) {
        case u's':
            if (isFloatType(arg))
                piece = FormatG(arg.toDouble());
            else if (arg.canConvert<QString>())
                piece = arg.toString();
            else
                badFormat(pattern);
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case u'd': {
            if (!isIntegerType(arg))
                badFormat(pattern);
            const qlonglong v = arg.toLongLong();
            piece = QString::number(v < 0 ? -(v + 1) + qulonglong(1) : qulonglong(v));
            if (precision > piece.size())
                piece.prepend(QString(precision - piece.size(), u'0'));
            if (v < 0)
                piece.prepend(u'-');
            break;
        }
        case u'g':
            if (!isFloatType(arg) && !isIntegerType(arg))
                badFormat(pattern);
            piece = generalText(arg.toDouble(), precision < 0 ? 15 : precision);
            break;
        case u'f':
            if (!isFloatType(arg) && !isIntegerType(arg))
                badFormat(pattern);
            piece = fixedText(arg.toDouble(), precision < 0 ? 2 : precision);
            break;
        default:
            badFormat(pattern);
        }
        if (piece.size() < width) {
            const QString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

QString SubstituteVariable(const QString& text, QChar letter, double value)
{
    const QChar upper = letter.toUpper();
    const QChar lower = letter.toLower();
    qsizetype hits = 0;
    for (const QChar c : text)
        hits += c == upper || c == lower;
    if (hits == 0)
        return text;
    const QString number = FormatG(value);
    QString out(text.size() + hits * (number.size() - 1), Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar c : text) {
        if (c == upper || c == lower) {
            for (const QChar d : number)
                *o++ = d;
        } else {
            *o++ = c;
        }
    }
    return out;
}

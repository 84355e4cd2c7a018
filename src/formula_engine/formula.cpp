#include "formula.h"

#include "app_error.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

const char* const kMsgInvalidExpression = "无效的表达式";
const char* const kMsgUnknownValue = "无法识别的数值!";
const char* const kMsgStackUnderflow = "表达式有误：运算符缺少运算数";
const char* const kMsgOverflow = "浮点运算溢出：计算结果超出数值范围";
const char* const kMsgZeroPower = "乘方运算无效：0 不能作负数次方（除数为零）";
const char* const kMsgNegativeBase = "乘方运算无效：负数不能作非整数次方";
const char* const kMsgLogArgument = "对数运算无效：真数必须大于 0";
const char* const kMsgLogBase = "对数运算无效：底数必须大于 0 且不等于 1";

[[noreturn]] void fail(const char* message)
{
    throw AppError(QString::fromUtf8(message));
}

bool isOperatorChar(char16_t c)
{
    switch (c) {
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'^':
    case u'g':
        return true;
    default:
        return false;
    }
}

int priority(char16_t op)
{
    switch (op) {
    case u'^':
    case u'g':
        return 3;
    case u'*':
    case u'/':
        return 2;
    case u'+':
    case u'-':
        return 1;
    default: // '(' while it lies on the stack
        return 0;
    }
}

// One entry of the postfix list. An operand is a run of the source text with its blanks still in
// it (they are skipped when the value is read); a left-over "(" and the leading "0" of a signed
// expression are operands too.
struct Token
{
    enum Kind : std::uint8_t
    {
        Operand,
        LeadingZero,
        StrayParen,
        Operator
    };
    Kind kind;
    char16_t op;
    qsizetype start;
    qsizetype end;
};

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Reads the decimal number grammar digits[.digits][(E|e)digits] (at least one mantissa digit).
// Returns false when the text is no such number; throws on a number too large for a double.
bool readNumber(const char16_t* s, qsizetype n, double& value)
{
    qsizetype i = 0;
    qsizetype intDigits = 0;
    qsizetype fracDigits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++intDigits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return false;
    const qsizetype mantissaEnd = i;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        const qsizetype expStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != n)
        return false;

    char small[64];
    std::string large;
    char* buf = small;
    if (n > qsizetype(sizeof small)) {
        large.resize(size_t(n));
        buf = large.data();
    }
    for (qsizetype k = 0; k < n; ++k)
        buf[k] = char(s[k]);
    const auto res = std::from_chars(buf, buf + n, value, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == buf + n && std::isfinite(value))
        return true;

    // Out of range: decide between underflow (the value is 0) and overflow (an error) from the
    // decimal exponent of the first significant digit.
    long long exponent = 0;
    if (mantissaEnd < n) {
        for (qsizetype k = mantissaEnd + 1; k < n; ++k) {
            exponent = exponent * 10 + (s[k] - u'0');
            if (exponent > 1000000000LL)
                break;
        }
    }
    long long lead = 0; // decimal exponent of the first non-zero mantissa digit, before the exponent
    bool found = false;
    qsizetype digitIndex = 0;
    for (qsizetype k = 0; k < mantissaEnd && !found; ++k) {
        if (s[k] == u'.')
            continue;
        if (s[k] != u'0') {
            lead = digitIndex < intDigits ? intDigits - 1 - digitIndex : -(digitIndex - intDigits + 1);
            found = true;
        }
        ++digitIndex;
    }
    if (!found || lead + exponent < 0) {
        value = 0.0;
        return true;
    }
    fail(kMsgOverflow);
}

double checked(double r)
{
    if (!std::isfinite(r))
        fail(kMsgOverflow);
    return r;
}

double power(double y, double x)
{
    if (x == 0.0)
        return 1.0;
    if (y == 0.0 && x > 0.0)
        return 0.0;
    if (std::trunc(x) == x && std::fabs(x) <= 2147483647.0) {
        // Integral exponent: repeated squaring in extended precision.
        auto e = static_cast<std::uint32_t>(std::fabs(x));
        long double base = y;
        long double r = 1.0L;
        while (e != 0) {
            if (e & 1u)
                r *= base;
            e >>= 1;
            if (e != 0)
                base *= base;
        }
        if (x < 0.0) {
            if (r == 0.0L) {
                if (y == 0.0)
                    fail(kMsgZeroPower);
                fail(kMsgOverflow); // the reciprocal of a value below the extended range
            }
            if (std::isinf(r))
                return 0.0; // the reciprocal underflows
            r = 1.0L / r;
        }
        return checked(static_cast<double>(r));
    }
    if (y < 0.0)
        fail(kMsgNegativeBase);
    if (y == 0.0)
        fail(kMsgZeroPower);
    return checked(std::pow(y, x));
}

double logarithm(double base, double x)
{
    if (x <= 0.0)
        fail(kMsgLogArgument);
    if (base <= 0.0 || base == 1.0)
        fail(kMsgLogBase);
    return checked(
        static_cast<double>(std::log2(static_cast<long double>(x)) / std::log2(static_cast<long double>(base))));
}

double apply(char16_t op, double y, double x)
{
    switch (op) {
    case u'+':
        return checked(y + x);
    case u'-':
        return checked(y - x);
    case u'*':
        return checked(y * x);
    case u'/':
        return x == 0.0 ? 0.0 : checked(y / x);
    case u'^':
        return power(y, x);
    default: // 'g'
        return logarithm(y, x);
    }
}

template <typename Array> auto popLast(Array& a)
{
    const auto v = a.last();
    a.removeLast();
    return v;
}

} // namespace

TFormula::TFormula()
{
    // Shared copy: constructing an evaluator for every calculation costs no allocation.
    static const QHash<QString, double> constants{{QStringLiteral("∏"), 3.1415926}, {QStringLiteral("e"), 2.71828}};
    ConstValue = constants;
}

TFormula::~TFormula() = default;

double TFormula::Calc(const QString& AFormulaStr) const
{
    if (AFormulaStr.isEmpty())
        fail(kMsgInvalidExpression);

    const char16_t* const text = reinterpret_cast<const char16_t*>(AFormulaStr.constData());
    const qsizetype length = AFormulaStr.size();

    QVarLengthArray<Token, 64> output;
    QVarLengthArray<char16_t, 32> ops;

    // A leading sign is the only unary sign: "-5" is read as "0-5".
    if (text[0] == u'+' || text[0] == u'-')
        output.append(Token{Token::LeadingZero, 0, 0, 0});

    // Infix to postfix. An operand runs from its first to its last non-blank character.
    qsizetype operandStart = -1;
    qsizetype operandEnd = -1;
    auto flushOperand = [&]() {
        if (operandStart >= 0) {
            output.append(Token{Token::Operand, 0, operandStart, operandEnd});
            operandStart = -1;
        }
    };
    auto emitOperator = [&](char16_t op) {
        if (op == u'(')
            output.append(Token{Token::StrayParen, op, 0, 0});
        else
            output.append(Token{Token::Operator, op, 0, 0});
    };

    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c == u' ')
            continue;
        if (!isOperatorChar(c)) {
            if (operandStart < 0)
                operandStart = i;
            operandEnd = i + 1;
            continue;
        }
        flushOperand();
        if (c == u'(') {
            ops.append(c);
        } else if (c == u')') {
            while (!ops.isEmpty()) {
                const char16_t top = popLast(ops);
                if (top == u'(')
                    break;
                emitOperator(top);
            }
        } else {
            const int prio = priority(c);
            while (!ops.isEmpty() && priority(ops.last()) >= prio)
                emitOperator(popLast(ops));
            ops.append(c);
        }
    }
    flushOperand();
    while (!ops.isEmpty())
        emitOperator(popLast(ops));

    auto operandValue = [&](const Token& t) -> double {
        switch (t.kind) {
        case Token::LeadingZero:
            return 0.0;
        case Token::Operand:
            break;
        default:
            fail(kMsgUnknownValue);
        }
        // Blanks inside the run join its pieces ("1 2" is 12).
        const char16_t* s = text + t.start;
        qsizetype n = t.end - t.start;
        QVarLengthArray<char16_t, 64> joined;
        for (qsizetype k = 0; k < n; ++k) {
            if (s[k] == u' ') {
                for (qsizetype j = 0; j < n; ++j)
                    if (s[j] != u' ')
                        joined.append(s[j]);
                s = joined.constData();
                n = joined.size();
                break;
            }
        }
        double value = 0.0;
        if (readNumber(s, n, value))
            return value;
        const QStringView name(s, n);
        for (auto it = ConstValue.cbegin(); it != ConstValue.cend(); ++it)
            if (it.key() == name)
                return it.value();
        fail(kMsgUnknownValue);
    };

    if (output.isEmpty())
        return 0.0;
    if (output.size() == 1)
        return operandValue(output.first());

    QVarLengthArray<double, 32> stack;
    double result = 0.0;
    for (const Token& t : output) {
        if (t.kind != Token::Operator) {
            stack.append(operandValue(t));
            continue;
        }
        if (stack.size() < 2)
            fail(kMsgStackUnderflow);
        const double x = popLast(stack);
        const double y = popLast(stack);
        result = apply(t.op, y, x);
        stack.append(result);
    }
    return result;
}

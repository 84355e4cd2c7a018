/*
 * Checks TFormula::Calc against fixed tables of expression strings. Each accepted string must give
 * an exact double, and each rejected one must throw AppError, sometimes with a fixed parser
 * message. Both tables run as gtest value-parameterised suites, with case names built by CaseName
 * from the index and the expression. Separate tests cover literals beyond the double range, fault
 * messages that differ from the two parser messages, very deep nesting and long operator chains,
 * and a const formula object that still works after a failed Calc.
 */
#include "case_name.h"
#include "app_error.h"
#include "formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One accepted expression and the value Calc must return. EXPECT_DOUBLE_EQ compares within four
// units in the last place, so values built with std::log10 or std::pow still match.
struct ValueCase
{
    const char* expression;
    double expected;
};

// Found by argument-dependent lookup in the anonymous namespace, so gtest prints the expression
// instead of the struct's raw bytes when a case fails.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.expression;
}

class CalcValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(CalcValue, Evaluates)
{
    const TFormula formula;
    const ValueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(formula.Calc(QString::fromUtf8(c.expression)), c.expected);
}

// g is a binary logarithm, a g b being log base a of b, and it binds tighter than * just as ^
// does. ^ is left-associative, so 2^3^2 is 8^2 = 64 and 2^0.5^2 is (√2)^2 = 2. Blanks are dropped
// even inside a number, so 1 2+3 reads 12+3 = 15. A divisor of exactly zero gives 0, and a result
// that underflows gives 0 without an error. eg2.71828 is 1 because e is the constant 2.71828.
INSTANTIATE_TEST_SUITE_P(
    Formula, CalcValue,
    ::testing::Values(
        // precedence and left associativity
        ValueCase{"2+3*4", 14}, ValueCase{"(2+3)*4", 20}, ValueCase{"2*3^2", 18}, ValueCase{"2-3-4", -5},
        ValueCase{"2^3^2", 64}, ValueCase{"8/2/2", 2}, ValueCase{"7-2*3+1", 2},
        // logarithm operator binds like ^
        ValueCase{"10g100", 2}, ValueCase{"10g1000", 3}, ValueCase{"2*10g5", 2 * std::log10(5.0)},
        ValueCase{"10g5*2", 2 * std::log10(5.0)}, ValueCase{"2g8", 3}, ValueCase{"eg2.71828", 1},
        // leading sign only
        ValueCase{"-5", -5}, ValueCase{"+5", 5}, ValueCase{"-2*3", -6}, ValueCase{"-(2+3)", -5},
        // blanks are skipped everywhere, even inside numbers
        ValueCase{"   ", 0}, ValueCase{"1 2+3", 15}, ValueCase{" 2 * ( 3 + 4 ) ", 14}, ValueCase{"1. 5*2", 3},
        // operands without an operator, stray parentheses
        ValueCase{"2(3)", 0}, ValueCase{"(1+2)(3+4)", 7}, ValueCase{"2+3)", 5}, ValueCase{")", 0},
        ValueCase{"(((7)))", 7}, ValueCase{"42", 42},
        // numbers
        ValueCase{"1e3", 1000}, ValueCase{"2.5E2", 250}, ValueCase{".5*2", 1}, ValueCase{"5.*2", 10},
        ValueCase{"0.000", 0}, ValueCase{"1e308", 1e308},
        // constants
        ValueCase{"∏", 3.1415926}, ValueCase{"e", 2.71828}, ValueCase{"2*∏", 6.2831852},
        // division by exactly zero is tolerated
        ValueCase{"1/0", 0}, ValueCase{"5/(2-2)", 0}, ValueCase{"0/0", 0},
        // powers
        ValueCase{"0^0", 1}, ValueCase{"0^3", 0}, ValueCase{"0^0.5", 0}, ValueCase{"2^(0-2)", 0.25},
        ValueCase{"(0-2)^3", -8}, ValueCase{"(0-2)^(0-1)", -0.5}, ValueCase{"4^0.5", 2}, ValueCase{"1.5^2", 2.25},
        ValueCase{"10^(0-400)", 0}, ValueCase{"1^2147483647", 1}, ValueCase{"(0-1)^2147483647", -1},
        ValueCase{"2^0.5^2", 2}, ValueCase{"1/1e300/1e300", 0},
        // worked example after rewrite and substitution, P = 5, t = 5
        ValueCase{"2001*(1+0.811*(10g5))/(5+8)^(0.711)",
                  2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(13.0, 0.711)}),
    [](const auto& info) { return CaseName(info.index, info.param.expression); });

TEST(Formula, NumbersBeyondTheDoubleRange)
{
    const TFormula formula;
    // too small to represent: zero, as the arithmetic would give
    EXPECT_EQ(formula.Calc(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1")), 0.0);
    // The 1 sits at the 401st decimal, so the value is 1e-401, and with e20 it is still only
    // 1e-381, below the smallest double.
    EXPECT_EQ(formula.Calc(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e20")), 0.0);
    // too large: an error, never infinity
    EXPECT_THROW(formula.Calc(QStringLiteral("1") + QString(400, u'0')), AppError);
    // Its digits alone are tiny, but the exponent 800 brings the value to 1e399, above the largest
    // double.
    EXPECT_THROW(formula.Calc(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e800")), AppError);
    EXPECT_THROW(formula.Calc(QStringLiteral("1e99999999999999999999")), AppError);
    // 1e-401 times 1e402 is 10. Digits and exponent are therefore not converted separately,
    // because 1e-401 alone would already be zero.
    EXPECT_DOUBLE_EQ(formula.Calc(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e402")), 10);
}

// A rejected expression. Every thrown message must be non-empty, and it is compared only when
// message is not null.
struct ErrorCase
{
    const char* expression;
    const char* message; // nullptr: any message
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.expression;
}

class CalcError : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CalcError, Throws)
{
    const TFormula formula;
    const ErrorCase& c = GetParam();
    // A value from Calc fails the case. An exception other than AppError is not caught here, and
    // gtest reports it as a failure as well.
    try {
        const double value = formula.Calc(QString::fromUtf8(c.expression));
        ADD_FAILURE() << "no error, value " << value;
    } catch (const AppError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        if (c.message != nullptr) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The message for operands the parser cannot read. The fault-message test checks that arithmetic
// faults do not use it.
const char* const kUnknown = "无法识别的数值!";

// Only the empty string gets the empty-expression message. Unknown operands include letters other
// than the constant e and the operator g, a signed exponent, a comma decimal, a tab (only blanks
// are skipped), an unclosed bracket and a full-width digit. A sign after an operator or bracket,
// or after a leading blank, counts as an operator lacking an operand. Overflow, a negative base
// with a fractional power, zero to a negative power, and logarithms with base 1, a non-positive
// base or a non-positive argument all throw.
INSTANTIATE_TEST_SUITE_P(
    Formula, CalcError,
    ::testing::Values(
        ErrorCase{"", "无效的表达式"},
        // unknown operands
        ErrorCase{"E", kUnknown}, ErrorCase{"pi", kUnknown}, ErrorCase{"x+1", kUnknown}, ErrorCase{"1e", kUnknown},
        ErrorCase{"1e-3", kUnknown}, ErrorCase{"1,5", kUnknown}, ErrorCase{"1.2.3", kUnknown}, ErrorCase{".", kUnknown},
        ErrorCase{"(2+3", kUnknown}, ErrorCase{"(", kUnknown}, ErrorCase{"*", kUnknown}, ErrorCase{"g", kUnknown},
        ErrorCase{"2(x)", kUnknown}, ErrorCase{"1\t+2", kUnknown}, ErrorCase{"lgP", kUnknown},
        ErrorCase{"１", kUnknown} /* full-width digit */,
        // operators without two operands
        ErrorCase{"2*-3", nullptr}, ErrorCase{"(-3)", nullptr}, ErrorCase{"+", nullptr}, ErrorCase{"-", nullptr},
        ErrorCase{" -5", nullptr}, ErrorCase{"2**3", nullptr}, ErrorCase{"0.8**10g5", nullptr},
        // floating-point faults
        ErrorCase{"0^(0-1)", nullptr}, ErrorCase{"0^(0-0.5)", nullptr}, ErrorCase{"(0-8)^0.5", nullptr},
        ErrorCase{"1g10", nullptr}, ErrorCase{"0g10", nullptr}, ErrorCase{"(0-10)g10", nullptr},
        ErrorCase{"10g0", nullptr}, ErrorCase{"10g(0-1)", nullptr}, ErrorCase{"1e400", nullptr},
        ErrorCase{"1e308*10", nullptr}, ErrorCase{"1e308+1e308", nullptr}, ErrorCase{"0-1e308-1e308", nullptr},
        ErrorCase{"1e300/(1/1e300)", nullptr}, ErrorCase{"10^400", nullptr}, ErrorCase{"2^2147483647", nullptr},
        ErrorCase{"0.5^(0-2147483647)", nullptr}, ErrorCase{"10^1e10", nullptr}, ErrorCase{"(0-2)^1e10", nullptr},
        ErrorCase{"0^(0-1e10)", nullptr}),
    [](const auto& info) { return CaseName(info.index, info.param.expression); });

// The stack-underflow and floating-point errors carry a Chinese description of their own.
TEST(Formula, FaultMessagesDifferFromParserMessages)
{
    const TFormula formula;
    // The five texts fail for different reasons: operand shortage, logarithm base 1, a negative
    // base with a fractional power, zero to a negative power, and overflow.
    for (const char* text : {"2*-3", "1g10", "(0-8)^0.5", "0^(0-1)", "1e308*10"}) {
        try {
            formula.Calc(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const AppError& e) {
            EXPECT_NE(e.message(), QStringLiteral("无效的表达式")) << text;
            EXPECT_NE(e.message(), QString::fromUtf8(kUnknown)) << text;
        }
    }
}

TEST(Formula, DeepNestingIsIterative)
{
    const TFormula formula;
    // Each expression is 100000 brackets or operators deep. Calc must return or throw AppError for
    // every one of them without ending the process.
    const int depth = 100000;
    EXPECT_THROW(formula.Calc(QString(depth, u'(')), AppError);
    EXPECT_DOUBLE_EQ(formula.Calc(QString(depth, u'(') + QStringLiteral("1+2") + QString(depth, u')')), 3);
    QString chain = QStringLiteral("1");
    for (int i = 0; i < depth; ++i)
        chain += QStringLiteral("+1");
    EXPECT_DOUBLE_EQ(formula.Calc(chain), depth + 1);
    QString powers = QStringLiteral("1");
    for (int i = 0; i < depth; ++i)
        powers += QStringLiteral("^1");
    EXPECT_DOUBLE_EQ(formula.Calc(powers), 1);
}

TEST(Formula, CalcLeavesObjectUsable)
{
    // Calc is const, so a failed call must leave nothing behind that changes the result of the
    // next call.
    const TFormula formula;
    EXPECT_THROW(formula.Calc(QStringLiteral("x")), AppError);
    EXPECT_DOUBLE_EQ(formula.Calc(QStringLiteral("e")), 2.71828);
}

} // namespace

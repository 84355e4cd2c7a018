#include "case_name.h"
#include "app_error.h"
#include "condition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HoldsCase
{
    const char* condition;
    double P;
    double t;
    bool holds;
};

void PrintTo(const HoldsCase& c, std::ostream* os)
{
    *os << c.condition << " P=" << c.P << " t=" << c.t;
}

class Condition : public ::testing::TestWithParam<HoldsCase>
{
};

TEST_P(Condition, Holds)
{
    const HoldsCase& c = GetParam();
    EXPECT_EQ(ConditionHolds(QString::fromUtf8(c.condition), c.P, c.t), c.holds);
}

INSTANTIATE_TEST_SUITE_P(
    FormulaChoice, Condition,
    ::testing::Values(
        // the range of one formula and the next one
        HoldsCase{"P≥2|P<10", 10, 5, false}, HoldsCase{"P≥10", 10, 5, true}, HoldsCase{"P≥2|P<10", 9.99, 5, true},
        HoldsCase{"P≥10", 9.99, 5, false}, HoldsCase{"P≥2|P<10", 1.5, 5, false},
        // letters in either case
        HoldsCase{"p=5", 5, 1, true}, HoldsCase{"P=5", 5.0001, 1, false}, HoldsCase{"P>5", 5, 1, false},
        HoldsCase{"P≤5", 5, 1, true}, HoldsCase{"P<5", 5, 1, false}, HoldsCase{"P>4.5", 5, 1, true},
        // an empty condition matches anything
        HoldsCase{"", 3, 7, true},
        // duration terms and mixed terms
        HoldsCase{"T≤120", 1, 120, true}, HoldsCase{"t≤120", 1, 120.5, false}, HoldsCase{"T=10", 0, 10, true},
        HoldsCase{"T≥10|T<20", 1, 15, true}, HoldsCase{"T≥10|T<20", 1, 20, false}, HoldsCase{"T>5", 1, 5, false},
        HoldsCase{"P>1|T>5", 2, 10, true}, HoldsCase{"P>1|T>5", 2, 5, false},
        // a term without a known test counts nothing
        HoldsCase{"X=5", 5, 5, false}),
    [](const auto& info) { return CaseName(info.index, QString::fromUtf8(info.param.condition) + QStringLiteral("_P%1_t%2").arg(info.param.P).arg(info.param.t)); });

TEST(FormulaChoice, UnreadableTermNumbersThrow)
{
    for (const char* condition :
         {"P = 5", "P=abc", "P=5|", "|P=5", "P>=5", "P=", "P", "P=5mm", "P=inf", "P=nan", "P=0x10", "P≥2|T<1,5"})
        EXPECT_THROW(ConditionHolds(QString::fromUtf8(condition), 5, 5), AppError) << condition;
}

TEST(FormulaChoice, ConditionNumber)
{
    EXPECT_DOUBLE_EQ(ConditionNumber(QStringLiteral("P=5")), 5);
    EXPECT_DOUBLE_EQ(ConditionNumber(QStringLiteral("P≥2.5")), 2.5);
    EXPECT_DOUBLE_EQ(ConditionNumber(QStringLiteral("P=1e2")), 100);
    EXPECT_DOUBLE_EQ(ConditionNumber(QStringLiteral("P>-1")), -1);
    EXPECT_DOUBLE_EQ(ConditionNumber(QStringLiteral("P=.5")), 0.5);
    EXPECT_THROW(ConditionNumber(QString()), AppError);
    EXPECT_THROW(ConditionNumber(QStringLiteral("P=x")), AppError);
    EXPECT_THROW(ConditionNumber(QStringLiteral("P=1e")), AppError);
    EXPECT_THROW(ConditionNumber(QStringLiteral("P=1e400")), AppError);
}

TEST(FormulaChoice, EvalCoefficientValue)
{
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("0.8*T"), 5, 10), 8);
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("0.8T"), 5, 10), 0.81); // the text "0.810"
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("0.953lgP"), 5, 10), 0.953 * std::log10(5.0));
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("0.5lnp"), 5, 10), 0.5 * std::log(5.0) / std::log(2.71828));
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("12"), 5, 10), 12);
    EXPECT_DOUBLE_EQ(EvalCoefficientValue(QStringLiteral("p+t"), 2.5, 10), 12.5);
    EXPECT_THROW(EvalCoefficientValue(QStringLiteral("0.953*lgP"), 5, 10), AppError); // "0.953**10g5"
    EXPECT_THROW(EvalCoefficientValue(QStringLiteral("x"), 5, 10), AppError);
    EXPECT_THROW(EvalCoefficientValue(QString(), 5, 10), AppError);
}

} // namespace

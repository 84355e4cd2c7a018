/*
 * Checks BuildFormulaText together with the helpers RewriteForEvaluator, HasNumberGluedToVariable
 * and SubstituteVariable. BuildFormulaText fills a TFormulaObject's display text A_显示公式 and
 * evaluator text A_计算公式, and returns five captions. Formula_Type is a sum of flags: the quantity
 * and its unit, style one or two, and lg or ln. The table pins the text for each mix of flags.
 * Later tests pass the evaluator text through SubstituteVariable for P and t and then through
 * TFormula::Calc, so the built text and the evaluator must agree.
 */
#include "app_error.h"
#include "formula.h"
#include "formula_text.h"
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr qint32 kQ = 17;  // q, L/(s·ha)
constexpr qint32 kI = 34;  // i, mm/min
constexpr qint32 kIh = 50; // i, mm/h
// The style and logarithm flags are single bits from 256 up, so they add to a quantity code below
// 256 without overlapping it.
constexpr qint32 kStyle1 = 256;
constexpr qint32 kStyle2 = 512;
constexpr qint32 kLg = 4096;
constexpr qint32 kLn = 8192;

// One table row. name is the gtest case name, the next five strings go into the same-named
// TFormulaObject fields, and the last strings are the expected captions, display text and
// evaluator text.
struct TextCase
{
    const char* name;
    const char* a1;
    const char* c;
    const char* a1c;
    const char* b;
    const char* n;
    qint32 type;
    // left / top / base / exponent / unit captions
    const char* captions[5];
    // Expected display text: left caption, numerator, a slash and base^exponent unless the
    // denominator is dropped, then a blank and the unit. With no flags at all it is just the
    // blank.
    const char* display;
    // Expected evaluator text, where lg and ln are turned into the g operator, with 10 or the
    // constant e as its base. It is empty when neither a style nor free form applies.
    const char* expression;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildText : public ::testing::TestWithParam<TextCase>
{
};

// The rows expect style one to give a top caption of a1(1+c lgP), or just a1 when c is zero even
// with blanks around it. Its base is (t+b), keeping a sign b already has, so -2.5 gives (t-2.5),
// and its display divides without brackets. Style two gives a1+a1c lgP, bracketed in both display
// and expression, and does not check b's sign, so -5 gives (t+-5). With both style bits set, style
// two is used.
TEST_P(BuildText, CaptionsDisplayAndExpression)
{
    const TextCase& c = GetParam();
    TFormulaObject f;
    f.a1 = QString::fromUtf8(c.a1);
    f.c = QString::fromUtf8(c.c);
    f.a1c = QString::fromUtf8(c.a1c);
    f.b = QString::fromUtf8(c.b);
    f.n = QString::fromUtf8(c.n);
    f.Formula_Type = c.type;
    // Both outputs start as old, so the test sees BuildFormulaText overwrite them, including with
    // an empty string.
    f.A_显示公式 = QStringLiteral("old");
    f.A_计算公式 = QStringLiteral("old");
    const FormulaCaptions cap = BuildFormulaText(f);
    EXPECT_EQ(cap.left, QString::fromUtf8(c.captions[0]));
    EXPECT_EQ(cap.top, QString::fromUtf8(c.captions[1]));
    EXPECT_EQ(cap.base, QString::fromUtf8(c.captions[2]));
    EXPECT_EQ(cap.exponent, QString::fromUtf8(c.captions[3]));
    EXPECT_EQ(cap.unit, QString::fromUtf8(c.captions[4]));
    EXPECT_EQ(f.A_显示公式, QString::fromUtf8(c.display));
    EXPECT_EQ(f.A_计算公式, QString::fromUtf8(c.expression));
}

// Free form, an a1 of @ with or without blanks, applies even with style flags set. It shows c and
// a1c as written and brackets each in the expression, dropping a denominator of 1. With no style
// and no free form, only the left and unit captions are set and the expression is empty. With no
// flags, every caption is empty. The last row's type, 3 + 48 = 51, holds every bit of both kQ and
// kIh and expects the i and mm/h captions.
INSTANTIATE_TEST_SUITE_P(
    FormulaText, BuildText,
    ::testing::Values(TextCase{"StyleOneLg",
                               "2001",
                               "0.811",
                               "",
                               "8",
                               "0.711",
                               kQ + kStyle1 + kLg,
                               {"q=", "2001(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)"},
                               "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
                               "2001*(1+0.811*(10gP))/(t+8)^(0.711)"},
                      TextCase{"StyleOneCZero",
                               "2001",
                               " 0 ",
                               "",
                               "8",
                               "0.711",
                               kQ + kStyle1 + kLg,
                               {"q=", "2001", "(t+8)", "0.711", "(L/s.ha)"},
                               "q=2001/(t+8)^0.711 (L/s.ha)",
                               "2001/(t+8)^(0.711)"},
                      TextCase{"StyleOneNegativeB",
                               "2001",
                               "0",
                               "",
                               "-2.5",
                               "0.711",
                               kQ + kStyle1 + kLg,
                               {"q=", "2001", "(t-2.5)", "0.711", "(L/s.ha)"},
                               "q=2001/(t-2.5)^0.711 (L/s.ha)",
                               "2001/(t-2.5)^(0.711)"},
                      TextCase{"StyleOnePlusB",
                               "2001",
                               "0",
                               "",
                               "+3",
                               "0.711",
                               kQ + kStyle1 + kLg,
                               {"q=", "2001", "(t+3)", "0.711", "(L/s.ha)"},
                               "q=2001/(t+3)^0.711 (L/s.ha)",
                               "2001/(t+3)^(0.711)"},
                      TextCase{"StyleOneLn",
                               "2001",
                               "0.811",
                               "",
                               "3",
                               "0.711",
                               kQ + kStyle1 + kLn,
                               {"q=", "2001(1+0.811lnP)", "(t+3)", "0.711", "(L/s.ha)"},
                               "q=2001(1+0.811lnP)/(t+3)^0.711 (L/s.ha)",
                               "2001*(1+0.811*(egP))/(t+3)^(0.711)"},
                      TextCase{"StyleOneNoLogarithm",
                               "2001",
                               "0.811",
                               "",
                               "8",
                               "0.711",
                               kQ + kStyle1,
                               {"q=", "2001(1+0.811P)", "(t+8)", "0.711", "(L/s.ha)"},
                               "q=2001(1+0.811P)/(t+8)^0.711 (L/s.ha)",
                               "2001*(1+0.811**p)/(t+8)^(0.711)"},
                      TextCase{"StyleTwo",
                               "10.5",
                               "",
                               "8.2",
                               "12",
                               "0.7",
                               kI + kStyle2 + kLg,
                               {"i=", "10.5+8.2lgP", "(t+12)", "0.7", "(mm/min)"},
                               "i=(10.5+8.2lgP)/(t+12)^0.7 (mm/min)",
                               "(10.5+8.2*(10gP))/(t+12)^(0.7)"},
                      TextCase{"StyleTwoSignNotExamined",
                               "10.5",
                               "",
                               "8.2",
                               "-5",
                               "0.7",
                               kIh + kStyle2 + kLn,
                               {"i=", "10.5+8.2lnP", "(t+-5)", "0.7", "(mm/h)"},
                               "i=(10.5+8.2lnP)/(t+-5)^0.7 (mm/h)",
                               "(10.5+8.2*(egP))/(t+-5)^(0.7)"},
                      TextCase{"StyleTwoAcZero",
                               "10.5",
                               "",
                               "0",
                               "12",
                               "0.7",
                               kIh + kStyle2 + kLg,
                               {"i=", "10.5", "(t+12)", "0.7", "(mm/h)"},
                               "i=(10.5)/(t+12)^0.7 (mm/h)",
                               "(10.5)/(t+12)^(0.7)"},
                      TextCase{"StyleTwoWinsOverStyleOne",
                               "10.5",
                               "",
                               "0",
                               "12",
                               "0.7",
                               kQ + kStyle1 + kStyle2 + kLg,
                               {"q=", "10.5", "(t+12)", "0.7", "(L/s.ha)"},
                               "q=(10.5)/(t+12)^0.7 (L/s.ha)",
                               "(10.5)/(t+12)^(0.7)"},
                      TextCase{"FreeForm",
                               " @ ",
                               "1600*(1+0.8*lgP)",
                               "(t+10)^0.8",
                               "",
                               "",
                               kQ,
                               {"q=", "1600*(1+0.8*lgP)", "(t+10)^0.8", "", "(L/s.ha)"},
                               "q=1600*(1+0.8*lgP)/(t+10)^0.8 (L/s.ha)",
                               "(1600*(1+0.8*(10gP)))/((t+10)^0.8)"},
                      TextCase{"FreeFormLgWithoutStar",
                               "@",
                               "1600(1+0.8lgP)",
                               "(t+10)^0.8",
                               "",
                               "",
                               kQ + kStyle1 + kLg,
                               {"q=", "1600(1+0.8lgP)", "(t+10)^0.8", "", "(L/s.ha)"},
                               "q=1600(1+0.8lgP)/(t+10)^0.8 (L/s.ha)",
                               "(1600*(1+0.8(10gP)))/((t+10)^0.8)"},
                      TextCase{"FreeFormLgParenthesis",
                               "@",
                               "10*lg(P)+ln*P",
                               "2",
                               "",
                               "",
                               kQ,
                               {"q=", "10*lg(P)+ln*P", "2", "", "(L/s.ha)"},
                               "q=10*lg(P)+ln*P/2 (L/s.ha)",
                               "(10*10g(P)+ln**p)/(2)"},
                      TextCase{"FreeFormDenominatorOne",
                               "@",
                               "167*9.58(1+0.846lgP)",
                               " 1",
                               "",
                               "",
                               kQ,
                               {"q=", "167*9.58(1+0.846lgP)", " 1", "", "(L/s.ha)"},
                               "q=167*9.58(1+0.846lgP) (L/s.ha)",
                               "(167*9.58*(1+0.846(10gP)))"},
                      TextCase{"NeitherStyle",
                               "2001",
                               "0.811",
                               "",
                               "8",
                               "0.711",
                               kQ + kLg,
                               {"q=", "", "", "", "(L/s.ha)"},
                               "q= (L/s.ha)",
                               ""},
                      TextCase{"NoFlags", "2001", "0.811", "", "8", "0.711", 0, {"", "", "", "", ""}, " ", ""},
                      TextCase{"IntensityFlagWins",
                               "2001",
                               "0",
                               "",
                               "8",
                               "0.711",
                               3 + 48 + kStyle1,
                               {"i=", "2001", "(t+8)", "0.711", "(mm/h)"},
                               "i=2001/(t+8)^0.711 (mm/h)",
                               "2001/(t+8)^(0.711)"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(FormulaText, RewriteInsertsStarAfterDigitsOnly)
{
    // A star goes only between a digit and an opening bracket. a(3)(4) keeps its adjacent
    // brackets, and empty input gives empty output.
    EXPECT_EQ(RewriteForEvaluator(QStringLiteral("2(t+1)*a(3)(4)")), QStringLiteral("2*(t+1)*a(3)(4)"));
    EXPECT_EQ(RewriteForEvaluator(QStringLiteral("1((2))")), QStringLiteral("1*((2))"));
    EXPECT_EQ(RewriteForEvaluator(QString()), QString());
}

// Substitutes P first and then t. SubstituteVariable matches either letter case, so a lowercase p
// left by RewriteForEvaluator is still replaced.
double evaluate(const TFormulaObject& f, double P, double t)
{
    const TFormula formula;
    return formula.Calc(SubstituteVariable(SubstituteVariable(f.A_计算公式, u'P', P), u't', t));
}

TEST(FormulaText, WorkedExampleEvaluates)
{
    TFormulaObject f;
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    f.Formula_Type = kQ + kStyle1 + kLg;
    BuildFormulaText(f);
    // With P = 5 and t = 5: lg 5 ≈ 0.69897, so 1 + 0.811 × 0.69897 ≈ 1.56686, and times 2001 that
    // is ≈ 3135.3. Then 13^0.711 ≈ 6.194, and the quotient is ≈ 506.2.
    const double q = evaluate(f, 5, 5);
    EXPECT_NEAR(q, 506.2, 0.1);
    EXPECT_DOUBLE_EQ(q, 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(13.0, 0.711));

    f.Formula_Type = kQ + kStyle1 + kLn;
    BuildFormulaText(f);
    // e is the constant 2.71828, so egP is log base 2.71828 of P, not the exact natural logarithm.
    // The reference therefore divides by log(2.71828) and allows a tolerance of 1e-9.
    EXPECT_NEAR(evaluate(f, 5, 5), 2001 * (1 + 0.811 * std::log(5.0) / std::log(2.71828)) / std::pow(13.0, 0.711),
                1e-9);
}

TEST(FormulaText, FreeFormValues)
{
    TFormulaObject f;
    f.a1 = QStringLiteral("@");
    f.c = QStringLiteral("1600*(1+0.8*lgP)");
    f.a1c = QStringLiteral("(t+10)^0.8");
    f.Formula_Type = kQ;
    BuildFormulaText(f);
    // With P = 2 and t = 10 the denominator is (10+10)^0.8.
    EXPECT_DOUBLE_EQ(evaluate(f, 2, 10), 1600 * (1 + 0.8 * std::log10(2.0)) / std::pow(20.0, 0.8));

    // a denominator of 1 yields the numerator's value, also for a plain number
    f.a1c = QStringLiteral("1");
    BuildFormulaText(f);
    EXPECT_DOUBLE_EQ(evaluate(f, 2, 10), 1600 * (1 + 0.8 * std::log10(2.0)));
    f.c = QStringLiteral("250");
    BuildFormulaText(f);
    // A plain number in the numerator is still bracketed, and Calc reads (250) as 250.
    EXPECT_DOUBLE_EQ(evaluate(f, 2, 10), 250);

    f.c = QStringLiteral("10*lg(P)");
    f.a1c = QStringLiteral("2");
    BuildFormulaText(f);
    // lg(P) becomes 10g(P). log10 of 100 is 2, and 10 × 2 / 2 is 10.
    EXPECT_DOUBLE_EQ(evaluate(f, 100, 10), 10);

    // a P that opens a bracket, as in 上海's old formula, is read as P
    f.c = QStringLiteral("5544(P^0.3-0.42)");
    f.a1c = QStringLiteral("(t+10+7*lgP)^(0.82+0.07*lgP)");
    BuildFormulaText(f);
    EXPECT_EQ(f.A_显示公式, QStringLiteral("q=5544(P^0.3-0.42)/(t+10+7*lgP)^(0.82+0.07*lgP) (L/s.ha)"));
    const double lg5 = std::log10(5.0);
    EXPECT_NEAR(evaluate(f, 5, 10), 5544 * (std::pow(5.0, 0.3) - 0.42) / std::pow(20 + 7 * lg5, 0.82 + 0.07 * lg5),
                1e-9);
    // Each P outside a logarithm is lowered to p, including one inside a bracket. Substitution
    // accepts either case.
    EXPECT_EQ(RewriteForEvaluator(QStringLiteral("P+(P)")), QStringLiteral("p+(p)"));
}

TEST(FormulaText, NumberGluedToVariable)
{
    // A digit or point directly before P, p, t or T counts as glued. A logarithm name, a star or a
    // bracket between them does not, and text with no variable gives false.
    for (const char* glued : {"1P", "5544*(1P^0.3-0.42)", "0.8t", "12.8p^0.076", "2.T"})
        EXPECT_TRUE(HasNumberGluedToVariable(QString::fromUtf8(glued))) << glued;
    for (const char* apart : {"P", "0.953lgP", "12.8(P^0.076)", "(t+10+7*lgP)", "0.8*T", "1.5", ""})
        EXPECT_FALSE(HasNumberGluedToVariable(QString::fromUtf8(apart))) << apart;
}

TEST(FormulaText, UnusableFormulasFailAtEvaluation)
{
    TFormulaObject f;
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");

    // With neither style the evaluator text is empty, so Calc raises its empty-expression message.
    f.Formula_Type = kQ + kLg; // no style
    BuildFormulaText(f);
    try {
        evaluate(f, 5, 5);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效的表达式"));
    }

    f.Formula_Type = kQ + kStyle1; // no logarithm
    BuildFormulaText(f);
    // Without a logarithm flag the text contains 0.811**p, two operators in a row, which Calc
    // rejects.
    EXPECT_THROW(evaluate(f, 5, 5), AppError);

    f.c = QStringLiteral("0"); // no logarithm needed
    BuildFormulaText(f);
    // A c of 0 removes the factor that needed a logarithm, leaving 2001/(t+8)^(0.711), which is
    // 2001/13^0.711 at t = 5.
    EXPECT_DOUBLE_EQ(evaluate(f, 5, 5), 2001 / std::pow(13.0, 0.711));
}

TEST(FormulaText, RewriteLogarithmsInEitherCase)
{
    // lg or ln directly followed by P becomes the bracketed 10g or eg form in any letter case. Lg
    // before a bracket becomes 10g with nothing between it and a preceding digit, so 2Lg(p) gives
    // 210g(P).
    EXPECT_EQ(RewriteForEvaluator(QStringLiteral("0.8LGP+2Lg(p)+LNp+ln(P)+lg")),
              QStringLiteral("0.8(10gP)+210g(P)+(egP)+ln(*p)+lg"));
    // lg followed by a star stays as letters, while the P after the star is lowered as usual.
    EXPECT_EQ(RewriteForEvaluator(QStringLiteral("lg*P")), QStringLiteral("lg**p"));
}
} // namespace

/*
 * Checks the number helpers: half-up rounding, and fixed, short, general and two-decimal text
 * forms. It also covers a printf-like Fmt over a QVariantList, conversions among three rate values
 * and among three flow values, padding to a measured width, and replacing a variable letter with a
 * number. Rounding and text forms use value-parameterised tables, while the rest are plain tests
 * with hand-checked numbers. One test switches both Qt's and the C library's locale to German to
 * show that output does not change.
 */
#include "case_name.h"
#include "app_error.h"
#include "numbers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>

namespace {

// n is the number of decimals. rounded is RoundHalfUp's result and fixed is FormatFixed's text for
// the same input, so the two helpers must agree.
struct RoundCase
{
    int n;
    double x;
    double rounded;
    const char* fixed;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.n << " " << c.x;
}

class Rounding : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(Rounding, HalfUpOnTheStoredProduct)
{
    const RoundCase& c = GetParam();
    EXPECT_DOUBLE_EQ(RoundHalfUp(c.n, c.x), c.rounded);
    EXPECT_EQ(FormatFixed(c.n, c.x), QString::fromLatin1(c.fixed));
}

// Negative halves go toward zero: -0.5 at no decimals gives 0, and -1.26 at one decimal gives
// -1.2, not -1.3. FormatFixed prints 1e15 in plain digits and prints no minus sign on a zero
// result.
INSTANTIATE_TEST_SUITE_P(Numbers, Rounding,
                         ::testing::Values(RoundCase{2, 2.675, 2.68, "2.68"}, // product stored as 267.5
                                           RoundCase{2, 1.005, 1.0, "1.00"},  // product 100.49999999999999
                                           RoundCase{0, 0.5, 1, "1"}, RoundCase{0, -0.5, 0, "0"},
                                           RoundCase{1, -1.26, -1.2, "-1.2"}, RoundCase{2, 3.14159, 3.14, "3.14"},
                                           RoundCase{3, 2, 2, "2.000"}, RoundCase{2, 0.005, 0.01, "0.01"},
                                           RoundCase{0, 2.5, 3, "3"}, RoundCase{4, 0.12345, 0.1235, "0.1235"},
                                           RoundCase{2, -0.001, 0, "0.00"}, RoundCase{3, 506.2345, 506.235, "506.235"},
                                           RoundCase{2, 1e15, 1e15, "1000000000000000.00"},
                                           RoundCase{1, 0.05, 0.1, "0.1"}, RoundCase{2, 0, 0, "0.00"}),
    [](const auto& info) { return CaseName(info.index, QStringLiteral("%1_%2").arg(info.param.n).arg(info.param.x, 0, 'g', 17)); });

// Huge values or many decimals must come back as the finite input instead of overflowing in the
// scaled product.
TEST(Numbers, RoundHalfUpStaysFinite)
{
    EXPECT_DOUBLE_EQ(RoundHalfUp(10, 1e300), 1e300);
    EXPECT_DOUBLE_EQ(RoundHalfUp(50, 0), 0);
    EXPECT_DOUBLE_EQ(RoundHalfUp(4, -1e300), -1e300);
}

// A value and its expected text, shared by the short-form and general-form tables.
struct TextCase
{
    double x;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.x;
}

class ShortForm : public ::testing::TestWithParam<TextCase>
{
};

// At most five decimals, with trailing zeros and point dropped. Tiny negatives print 0 rather than
// -0, and 1e20 prints in full.
TEST_P(ShortForm, AtMostFiveDecimals)
{
    EXPECT_EQ(FormatShort(GetParam().x), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Numbers, ShortForm,
                         ::testing::Values(TextCase{2, "2"}, TextCase{0.72345678, "0.72346"},
                                           TextCase{1234.5, "1234.5"}, TextCase{0, "0"}, TextCase{-1.5, "-1.5"},
                                           TextCase{-0.000001, "0"}, TextCase{0.000004, "0"},
                                           TextCase{100000, "100000"}, TextCase{1e20, "100000000000000000000"},
                                           TextCase{2.000001, "2"}, TextCase{0.1 + 0.2, "0.3"},
                                           TextCase{4.56789e-3, "0.00457"}),
    [](const auto& info) { return CaseName(info.index, info.param.x); });

class GeneralForm : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(GeneralForm, FifteenSignificantDigits)
{
    EXPECT_EQ(FormatG(GetParam().x), QString::fromLatin1(GetParam().text));
}

// Fifteen significant digits, so 1/3 ends in 333 and 999999999999999.9 rounds to 1E15. Values of
// 1e15 and up, or below 1e-5, use an exponent with a capital E, no plus sign and no leading zeros.
// 0.00001 itself stays plain, and -0.0 prints 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, GeneralForm,
    ::testing::Values(TextCase{5, "5"}, TextCase{0.5, "0.5"}, TextCase{10.5, "10.5"}, TextCase{100, "100"},
                      TextCase{0, "0"}, TextCase{-0.0, "0"}, TextCase{-2.5, "-2.5"}, TextCase{1234.5678, "1234.5678"},
                      TextCase{0.1 + 0.2, "0.3"}, TextCase{1.0 / 3, "0.333333333333333"},
                      TextCase{2.0 / 3, "0.666666666666667"}, TextCase{0.00001, "0.00001"},
                      TextCase{0.0000123, "0.0000123"}, TextCase{9e-6, "9E-6"}, TextCase{1.5e-6, "1.5E-6"},
                      TextCase{-1.5e-6, "-1.5E-6"}, TextCase{123456789012345, "123456789012345"},
                      TextCase{1e15, "1E15"}, TextCase{1.23e20, "1.23E20"}, TextCase{999999999999999.9, "1E15"},
                      TextCase{506.23456789012345, "506.234567890123"}, TextCase{1e-300, "1E-300"}),
    [](const auto& info) { return CaseName(info.index, info.param.x); });

TEST(Numbers, FixedTwoDecimals)
{
    // FormatF always shows two decimals and rounds exact halves away from zero. For 2.675 it gives
    // 2.67, while FormatFixed(2, 2.675) gives 2.68.
    EXPECT_EQ(FormatF(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(FormatF(1.0 / 3), QStringLiteral("0.33"));
    EXPECT_EQ(FormatF(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(FormatF(1e6), QStringLiteral("1000000.00"));
    // exact halves round away from zero
    EXPECT_EQ(FormatF(0.125), QStringLiteral("0.13"));
    EXPECT_EQ(FormatF(-2.625), QStringLiteral("-2.63"));
    EXPECT_EQ(FormatF(2.675), QStringLiteral("2.67")); // stored below the half
    // 0.015625 is an exact half at the fifth decimal, and FormatShort rounds it up as well.
    EXPECT_EQ(FormatShort(0.015625), QStringLiteral("0.01563"));
}

TEST(Numbers, FormattingIgnoresTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // If the system lacks this locale, setlocale returns null and changes nothing, so only the Qt
    // side is tested.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatFixed(2, 1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(FormatShort(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(FormatG(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(Fmt(QStringLiteral("%.3f"), {1234.5}), QStringLiteral("1234.500"));
    // These restores always run, because EXPECT failures do not leave the test early, so later
    // tests see the C locale and the saved Qt default.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(saved);
}

TEST(Numbers, ConvertIntensity)
{
    double q = 200, iMin = 0, iH = 0;
    // All three are taken by reference, and the two not used as the start are overwritten. 200
    // gives 1.2 per minute and 72 per hour, which is 1.2 × 60.
    ConvertIntensity(q, iMin, iH);
    EXPECT_DOUBLE_EQ(iMin, 1.2);
    EXPECT_DOUBLE_EQ(iH, 72);

    q = 0, iMin = 1.2, iH = 0;
    ConvertIntensity(q, iMin, iH);
    EXPECT_DOUBLE_EQ(q, 200);
    EXPECT_DOUBLE_EQ(iH, 72);

    q = 0, iMin = 0, iH = 72;
    ConvertIntensity(q, iMin, iH);
    EXPECT_DOUBLE_EQ(q, 200);
    EXPECT_DOUBLE_EQ(iMin, 1.2);

    q = 100, iMin = 5, iH = 7; // the first non-zero wins
    ConvertIntensity(q, iMin, iH);
    EXPECT_DOUBLE_EQ(iMin, 0.6);
    EXPECT_DOUBLE_EQ(iH, 36);

    // All-zero input leaves all three at zero.
    q = 0, iMin = 0, iH = 0;
    ConvertIntensity(q, iMin, iH);
    EXPECT_EQ(q + iMin + iH, 0);
}

TEST(Numbers, ConvertFlow)
{
    double ls = 0, m3s = 0, m3h = 36;
    // 36 m³/h is 36 / 3.6 = 10 L/s, which is 10 / 1000 = 0.01 m³/s.
    ConvertFlow(ls, m3s, m3h);
    EXPECT_DOUBLE_EQ(ls, 10);
    EXPECT_DOUBLE_EQ(m3s, 0.01);

    ls = 10, m3s = 0, m3h = 0;
    ConvertFlow(ls, m3s, m3h);
    EXPECT_DOUBLE_EQ(m3h, 36);
    EXPECT_DOUBLE_EQ(m3s, 0.01);

    ls = 0, m3s = 0.01, m3h = 0;
    ConvertFlow(ls, m3s, m3h);
    EXPECT_DOUBLE_EQ(ls, 10);
    EXPECT_DOUBLE_EQ(m3h, 36);

    ls = 20, m3s = 5, m3h = 7; // only the L/s value is used
    ConvertFlow(ls, m3s, m3h);
    EXPECT_DOUBLE_EQ(m3s, 0.02);
    EXPECT_DOUBLE_EQ(m3h, 72);

    ls = 0, m3s = 2, m3h = 3600; // m³/h is looked at before m³/s
    ConvertFlow(ls, m3s, m3h);
    // 3600 m³/h gives 1000 L/s and 1 m³/s, replacing the 2 that was passed in.
    EXPECT_DOUBLE_EQ(ls, 1000);
    EXPECT_DOUBLE_EQ(m3s, 1);
}

// 4 px per ASCII character, 12 px per other character.
int fakeWidth(const QString& s)
{
    int w = 0;
    for (const QChar c : s)
        w += c.unicode() < 128 ? 4 : 12;
    return w;
}

TEST(Numbers, PadToWidth)
{
    EXPECT_EQ(PadToWidth(QString(), 0, u' ', fakeWidth), QString());
    // Fill is appended until the measured width reaches at least the target. ab measures 8, three
    // blanks bring it to 20, and a target of 21 needs a fourth blank for 24.
    EXPECT_EQ(PadToWidth(QStringLiteral("ab"), 20, u' ', fakeWidth), QStringLiteral("ab   "));
    EXPECT_EQ(PadToWidth(QStringLiteral("ab"), 21, u' ', fakeWidth), QStringLiteral("ab    "));
    // Text already as wide as the target, or wider, comes back unchanged and is never cut. 重 at 12
    // plus two dots at 12 each reaches 36, which is at least 30.
    EXPECT_EQ(PadToWidth(QStringLiteral("重现期"), 36, u' ', fakeWidth), QStringLiteral("重现期"));
    EXPECT_EQ(PadToWidth(QStringLiteral("重现期"), 20, u' ', fakeWidth), QStringLiteral("重现期"));
    EXPECT_EQ(PadToWidth(QStringLiteral("重"), 30, u'·', fakeWidth), QStringLiteral("重··"));
    // a fill that adds no width cannot loop forever
    const QString padded = PadToWidth(QStringLiteral("a"), 100, u' ', [](const QString&) { return 0; });
    // Only an upper bound is checked here; the exact length under a zero-width fill is not pinned.
    EXPECT_LT(padded.size(), 100);
}

TEST(Numbers, Fmt)
{
    EXPECT_EQ(Fmt(QStringLiteral("依据重现期P=%g年，降雨历时t=%g分钟进行数据库查询……"), {5.0, 10.5}),
              QStringLiteral("依据重现期P=5年，降雨历时t=10.5分钟进行数据库查询……"));
    EXPECT_EQ(Fmt(QStringLiteral("[%s-%s] 共包括%d个公式"), {QStringLiteral("广东"), QStringLiteral("广州"), 3}),
              QStringLiteral("[广东-广州] 共包括3个公式"));
    // %f without a precision gives two decimals, and %.0f turns 2.5 into 3.
    EXPECT_EQ(Fmt(QStringLiteral("%f|%.2f|%.3f|%.0f"), {2.5, 3.14159, 0.5, 2.5}), QStringLiteral("2.50|3.14|0.500|3"));
    // %g writes exponents with a capital E, as FormatG does.
    EXPECT_EQ(Fmt(QStringLiteral("%g %g %.3g"), {1e20, 2, 3.14159}), QStringLiteral("1E20 2 3.14"));
    // A width right-aligns, a minus flag left-aligns, and %.3d pads an integer with zeros to three
    // digits.
    EXPECT_EQ(Fmt(QStringLiteral("%5d|%-5s|%5s|%.3d|%d"), {42, QStringLiteral("ab"), QStringLiteral("cd"), 7, -12}),
              QStringLiteral("   42|ab   |   cd|007|-12"));
    // %1:s and %0:s pick arguments by index, and the following plain %s takes the argument after
    // the last indexed one, here b again.
    EXPECT_EQ(Fmt(QStringLiteral("100%% %1:s%0:s%s"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("100% bab"));
    EXPECT_EQ(Fmt(QStringLiteral("no placeholders"), {}), QStringLiteral("no placeholders"));

    // Each throws AppError: too few arguments, %d given text or a fraction, %g given text, a lone
    // trailing percent, an unknown conversion, and a point with no precision digits.
    for (const auto& [pattern, args] :
         std::initializer_list<std::pair<QString, QVariantList>>{{QStringLiteral("%s %s"), {QStringLiteral("a")}},
                                                                 {QStringLiteral("%d"), {QStringLiteral("a")}},
                                                                 {QStringLiteral("%d"), {2.5}},
                                                                 {QStringLiteral("%g"), {QStringLiteral("2")}},
                                                                 {QStringLiteral("50%"), {}},
                                                                 {QStringLiteral("%y"), {1}},
                                                                 {QStringLiteral("%.f"), {1.0}}})
        EXPECT_THROW(Fmt(pattern, args), AppError) << pattern.toStdString();
}

TEST(Numbers, SubstituteVariable)
{
    // Both letter cases are replaced, and the number is written in general form, so 1e20 becomes
    // 1E20. Text without the letter is returned as it is.
    EXPECT_EQ(SubstituteVariable(QStringLiteral("0.8*T+t"), u'T', 10), QStringLiteral("0.8*10+10"));
    EXPECT_EQ(SubstituteVariable(QStringLiteral("(10gP)*p"), u'p', 2.5), QStringLiteral("(10g2.5)*2.5"));
    EXPECT_EQ(SubstituteVariable(QStringLiteral("P"), u'P', 1e20), QStringLiteral("1E20"));
    EXPECT_EQ(SubstituteVariable(QStringLiteral("abc"), u'P', 1), QStringLiteral("abc"));
}

} // namespace

#include "case_name.h"
#include "pair_list.h"
#include "pinyin.h"

#include <gtest/gtest.h>

namespace {

struct InitialsCase
{
    const char* name;
    const char* initials;
};

class PinyinInitialsTest : public testing::TestWithParam<InitialsCase>
{
};

TEST_P(PinyinInitialsTest, GivesInitials)
{
    EXPECT_EQ(PinyinInitials(QString::fromUtf8(GetParam().name)), QString::fromLatin1(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(Names, PinyinInitialsTest,
                         testing::Values(InitialsCase{"北京", "BJ"}, InitialsCase{"广东", "GD"},
                                         InitialsCase{"重庆", "CQ"},    // whole-name exception
                                         InitialsCase{"重", "Z"},       // 重 alone keeps the row's letter
                                         InitialsCase{"重庆市", "ZQS"}, // the exception is for the exact name only
                                         InitialsCase{"参", "S"}, InitialsCase{"A区", "AQ"}, InitialsCase{"a区", "aQ"},
                                         InitialsCase{"2号", "2H"}, InitialsCase{"[北京]", "BJ"},
                                         InitialsCase{"北[京]市", "BJS"},
                                         InitialsCase{"北京（市）", "BJS"}, // full-width signs add nothing
                                         InitialsCase{"亍", "C"},           // second level, row D8
                                         InitialsCase{"齄", "Z"},           // last code of the second level
                                         InitialsCase{"饣", " "},           // E2BB: a space entry
                                         InitialsCase{"北京a", "BJa"}, InitialsCase{"", ""}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

TEST(PinyinInitials, GbkExtensionCharacterAddsNothingAndKeepsTheNextInPlace)
{
    // Lead bytes 81-9F: 仭 is 81 A1, 埇 88 AC, 浉 9B B8, 丂 81 40 (its trail byte is '@').
    EXPECT_EQ(PinyinInitials(QStringLiteral("仭")), QString());
    EXPECT_EQ(PinyinInitials(QStringLiteral("仭北京")), QStringLiteral("BJ"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("埇桥区")), QStringLiteral("QQ"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("浉河区")), QStringLiteral("HQ"));
    EXPECT_EQ(SearchKey(QStringLiteral("丂a")), QStringLiteral("A"));
    // A lone byte at the end is kept: ASCII, or 80, the one single-byte sign of code page 936.
    EXPECT_EQ(PinyinInitials(QStringLiteral("北€")), QString::fromLatin1("B\x80"));
}

struct CodeCase
{
    unsigned char lead;
    unsigned char trail;
    unsigned char letter;
};

class GbkCharInitialTest : public testing::TestWithParam<CodeCase>
{
};

TEST_P(GbkCharInitialTest, GivesLetter)
{
    const CodeCase c = GetParam();
    EXPECT_EQ(GbkCharInitial(c.lead, c.trail), c.letter) << std::hex << int(c.lead) << int(c.trail);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GbkCharInitialTest,
    testing::Values(CodeCase{0xB0, 0xA1, 'A'}, CodeCase{0xB0, 0xC4, 'A'}, CodeCase{0xB0, 0xC5, 'B'},
                    CodeCase{0xB2, 0xC0, 'B'}, CodeCase{0xB2, 0xC1, 'C'}, CodeCase{0xB2, 0xCD, 'C'},
                    CodeCase{0xB2, 0xCE, 'S'}, CodeCase{0xB2, 0xCF, 'C'}, CodeCase{0xB9, 0xFD, 'G'},
                    CodeCase{0xB9, 0xFE, 'H'}, CodeCase{0xC5, 0xB6, 'O'}, CodeCase{0xC5, 0xBE, 'P'},
                    CodeCase{0xD4, 0xD1, 'Z'}, CodeCase{0xD7, 0xFE, 'Z'},
                    CodeCase{0xB1, 0x40, 'B'}, // whole row: trail not examined
                    CodeCase{0xD0, 0xFF, 'X'}, // whole row
                    CodeCase{0xB0, 0x40, 0},   // split row: trail outside A1-FE
                    CodeCase{0xB0, 0xFF, 0}, CodeCase{0xD8, 0xA1, 'C'}, CodeCase{0xD8, 0xA2, 'J'},
                    CodeCase{0xE2, 0xBB, ' '}, CodeCase{0xEC, 0xEA, ' '}, CodeCase{0xF2, 0xAE, ' '},
                    CodeCase{0xF7, 0xFE, 'Z'}, CodeCase{0xD8, 0xA0, 0}, CodeCase{0xF7, 0xFF, 0},
                    CodeCase{0xF8, 0xA1, 0}, CodeCase{0xA3, 0xA8, 0}, CodeCase{0xAF, 0xA1, 0}),
    [](const auto& info) { return CaseName(info.index, QStringLiteral("%1%2").arg(info.param.lead, 2, 16, QLatin1Char('0')).arg(info.param.trail, 2, 16, QLatin1Char('0'))); });

} // namespace

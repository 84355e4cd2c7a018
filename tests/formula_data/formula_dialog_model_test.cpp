#include "formula_dialog_model.h"

#include <gtest/gtest.h>

namespace {

struct PreviewCase
{
    const char* name;
    int unit, style, log;
    const char* qi;
    const char* left;
    const char* right;
    const char* lgln;
    const char* a1;
    const char* c;
    bool tooltips;
};

class PreviewTest : public ::testing::TestWithParam<PreviewCase>
{
};

TEST_P(PreviewTest, CaptionsAndPlaceholders)
{
    const PreviewCase& c = GetParam();
    const FormulaPreview p = PreviewFor(c.unit, c.style, c.log);
    EXPECT_EQ(p.qi, QString::fromUtf8(c.qi));
    EXPECT_EQ(p.leftBracket, QString::fromUtf8(c.left));
    EXPECT_EQ(p.rightBracket, QString::fromUtf8(c.right));
    EXPECT_EQ(p.lgln, QString::fromUtf8(c.lgln));
    EXPECT_EQ(p.a1Placeholder, QString::fromUtf8(c.a1));
    EXPECT_EQ(p.cPlaceholder, QString::fromUtf8(c.c));
    EXPECT_EQ(p.a1Tooltip, c.tooltips);
    EXPECT_EQ(p.cTooltip, c.tooltips);
}

INSTANTIATE_TEST_SUITE_P(
    FormulaDialog, PreviewTest,
    ::testing::Values(PreviewCase{"StyleOneQ", 0, 0, 0, "q=", "(1+", ")", "lgP", "167A1", "C", true},
                      PreviewCase{"StyleOneMmH", 2, 0, 1, "i=", "(1+", ")", "lnP", "A1", "C", false},
                      PreviewCase{"StyleTwoQ", 0, 1, 0, "q=", " + ", "", "lgP", "167A1", "167A1C", true},
                      PreviewCase{"StyleTwoMmMin", 1, 1, 1, "i=", " + ", "", "lnP", "A1", "C", false}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

class TypeRoundTrip : public ::testing::TestWithParam<int>
{
};

// Opening Modify and saving without changes writes the same type back.
TEST_P(TypeRoundTrip, ModifyWithoutChangesKeepsTheType)
{
    TFormulaObject f;
    f.Formula_Type = GetParam();
    f.a1 = QStringLiteral("12");
    f.c = QStringLiteral("0.5");
    f.a1c = QStringLiteral("0.7");
    FormulaDialogValues v;
    LoadFormulaIntoDialog(f, v);
    EXPECT_EQ(FormulaTypeOf(v), GetParam());
    EXPECT_EQ(v.c, (GetParam() & 0x200) ? f.a1c : f.c);
}

INSTANTIATE_TEST_SUITE_P(FormulaDialog, TypeRoundTrip,
                         ::testing::Values(17 + 256 + 4096, 34 + 256 + 8192, 50 + 256 + 4096, 50 + 512 + 8192,
                                           17 + 512 + 4096),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

TEST(FormulaDialog, UnknownBitsKeepTheListEntries)
{
    TFormulaObject f;
    f.Formula_Type = 0;
    FormulaDialogValues v;
    v.unitIndex = 1;
    v.styleIndex = 1;
    v.logIndex = 1;
    LoadFormulaIntoDialog(f, v);
    EXPECT_EQ(v.unitIndex, 1);
    EXPECT_EQ(v.styleIndex, 1);
    EXPECT_EQ(v.logIndex, 1);
}

FormulaDialogValues filled()
{
    FormulaDialogValues v;
    v.province = QStringLiteral(" 某省 ");
    v.city = QStringLiteral("某市");
    v.a1 = QStringLiteral("917");
    v.c = QStringLiteral("0.6");
    v.b = QStringLiteral("8");
    v.n = QStringLiteral("0.65");
    return v;
}

TEST(FormulaDialog, LineOfStyleOneAndStyleTwo)
{
    FormulaDialogValues v = filled();
    EXPECT_EQ(FormulaLineOf(50001, v), QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65"));
    v.styleIndex = 1;
    v.unitIndex = 2;
    v.logIndex = 1;
    EXPECT_EQ(FormulaLineOf(123, v), QStringLiteral("123|某省|某市|8754|917||0.6|8|0.65"));
}

struct CheckCase
{
    const char* name;
    void (*change)(FormulaDialogValues&);
    FormulaDialogField field;
    const char* message;
};

class CheckTest : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(CheckTest, FirstBadFieldAndItsBalloonText)
{
    FormulaDialogValues v = filled();
    GetParam().change(v);
    const auto problem = CheckFormulaDialog(v);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, GetParam().field);
    EXPECT_EQ(problem->message, QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    FormulaDialog, CheckTest,
    ::testing::Values(
        CheckCase{"EmptyN", [](FormulaDialogValues& v) { v.n = QStringLiteral("  "); }, FormulaDialogField::N,
                  "出错：[n]数值有误，请检查！"},
        CheckCase{"OrderProvinceFirst",
                  [](FormulaDialogValues& v) {
                      v.province.clear();
                      v.b.clear();
                  },
                  FormulaDialogField::Province, "出错：[省/直辖市]数值有误，请检查！"},
        CheckCase{"PlaceholderOfStyleTwo",
                  [](FormulaDialogValues& v) {
                      v.styleIndex = 1;
                      v.c.clear();
                  },
                  FormulaDialogField::C, "出错：[167A1C]数值有误，请检查！"},
        CheckCase{"BarInCity", [](FormulaDialogValues& v) { v.city = QStringLiteral("某|市"); },
                  FormulaDialogField::City, "出错：[市/地]不能含有“|”或换行，请检查！"},
        CheckCase{"LineBreakInA1", [](FormulaDialogValues& v) { v.a1 = QStringLiteral("917\n2"); },
                  FormulaDialogField::A1, "出错：[167A1]不能含有“|”或换行，请检查！"},
        CheckCase{"CharacterOutsideGbk", [](FormulaDialogValues& v) { v.city = QStringLiteral("某市\U0001F600"); },
                  FormulaDialogField::City, "出错：[市/地]含有无法保存的字符，请检查！"},
        CheckCase{"NotANumber", [](FormulaDialogValues& v) { v.b = QStringLiteral("8a"); }, FormulaDialogField::B,
                  "出错：[b]数值有误，请检查！"},
        CheckCase{"UnitIA1", [](FormulaDialogValues& v) {
                      v.unitIndex = 1;
                      v.a1 = QStringLiteral("1..2");
                  },
                  FormulaDialogField::A1, "出错：[A1]数值有误，请检查！"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(FormulaDialog, NumbersAndExpressionsInPAreAccepted)
{
    FormulaDialogValues v = filled();
    EXPECT_FALSE(CheckFormulaDialog(v).has_value());
    v.b = QStringLiteral("-2.5");
    v.c = QStringLiteral("0");
    v.n = QStringLiteral("12.8P^0.076");
    EXPECT_FALSE(CheckFormulaDialog(v).has_value());
}

} // namespace

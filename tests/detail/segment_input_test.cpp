#include "segment_input.h"
#include "segment_table.h"

#include <gtest/gtest.h>

namespace {

QString pipe()
{
    return QStringLiteral("PVC-U排水管");
}

TEST(SegmentInput, DefaultsWriteTheDocumentedCells)
{
    SegmentTable t;
    SegmentInput in;
    in.material = pipe();
    in.repeatYear = QStringLiteral("3");
    ASSERT_FALSE(checkSegmentInput(in, SegmentDialogMode::Add).has_value());
    ASSERT_EQ(writeSegment(t, SegmentDialogMode::Add, 1, in), 1);
    EXPECT_EQ(t.cell(1, Col::Length), "30.00");
    EXPECT_EQ(t.cell(1, Col::Area), "0.1000");
    EXPECT_EQ(t.cell(1, Col::RepeatYear), "3.0");
    EXPECT_EQ(t.cell(1, Col::Runoff), "0.650");
    EXPECT_EQ(t.cell(1, Col::ExtraFlow), "0.00");
    EXPECT_EQ(t.cell(1, Col::Material), pipe());
    EXPECT_EQ(t.cell(1, Col::Slope), "10.0");
    EXPECT_TRUE(t.cell(1, Col::Diameter).isEmpty());
    EXPECT_TRUE(t.cell(1, Col::InnerDiameter).isEmpty());
}

TEST(SegmentInput, UnitsConvertLengthAndArea)
{
    SegmentTable t;
    SegmentInput in;
    in.material = pipe();
    in.length = QStringLiteral("1.2");
    in.lengthUnit = QStringLiteral("km");
    in.area = QStringLiteral("2");
    in.areaUnit = QStringLiteral("ha");
    ASSERT_FALSE(checkSegmentInput(in, SegmentDialogMode::Add).has_value());
    writeSegment(t, SegmentDialogMode::Add, 1, in);
    EXPECT_EQ(t.cell(1, Col::Length), "1200.00");
    EXPECT_EQ(t.cell(1, Col::Area), "2.0000");
}

TEST(SegmentInput, TrapezoidDitchTextUsesShortestForms)
{
    SegmentTable t;
    SegmentInput in;
    in.material = QStringLiteral("梯形明沟");
    in.roughness = QStringLiteral("0.013");
    in.sideSlope = QStringLiteral("2.00");
    in.bottomWidth = QStringLiteral("0.40");
    ASSERT_FALSE(checkSegmentInput(in, SegmentDialogMode::Add).has_value());
    EXPECT_EQ(in.sideSlope, "2"); // the dialog shows the shortest form after the check
    writeSegment(t, SegmentDialogMode::Add, 1, in);
    EXPECT_EQ(t.cell(1, Col::Material), "梯形明沟 n=0.013 m=2");
    EXPECT_EQ(t.cell(1, Col::Diameter), "0.4");
    EXPECT_TRUE(t.cell(1, Col::InnerDiameter).isEmpty());
}

struct BadField
{
    const char* name;
    QString SegmentInput::*member;
    const char* text;
    const char* label;
};

class SegmentInputBadField : public testing::TestWithParam<BadField>
{
};

// Every field is checked before the row is cleared, so a bad value leaves the row as it was.
TEST_P(SegmentInputBadField, IsReportedAndLeavesTheRowIntact)
{
    SegmentTable t;
    SegmentInput good;
    good.material = QStringLiteral("梯形明沟");
    ASSERT_FALSE(checkSegmentInput(good, SegmentDialogMode::Add).has_value());
    writeSegment(t, SegmentDialogMode::Add, 1, good);
    const QList<QStringList> before = t.rows();

    SegmentInput in = inputFromRow(t, 1, {pipe(), QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟")}, pipe());
    in.*(GetParam().member) = QString::fromUtf8(GetParam().text);
    const std::optional<FieldProblem> problem = checkSegmentInput(in, SegmentDialogMode::Modify);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->label, QString::fromUtf8(GetParam().label));
    EXPECT_EQ(t.rows(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SegmentInputBadField,
    testing::Values(BadField{"length_letters", &SegmentInput::length, "abc", "[管段长度]"},
                    BadField{"length_zero", &SegmentInput::length, "0", "[管段长度]"},
                    BadField{"area_negative", &SegmentInput::area, "-5", "[汇水面积]"},
                    BadField{"runoff_blank", &SegmentInput::runoff, "", "[径流系数]"},
                    BadField{"slope_zero", &SegmentInput::slope, "0", "[管段坡度]"},
                    BadField{"extra_flow_text", &SegmentInput::extraFlow, "1,5", "[附加流量]"},
                    BadField{"width_zero", &SegmentInput::bottomWidth, "0", "[明沟底宽]"},
                    BadField{"roughness_text", &SegmentInput::roughness, "n", "[粗糙系数]"},
                    BadField{"side_slope_text", &SegmentInput::sideSlope, "x", "[边坡系数]"},
                    BadField{"repeat_year_text", &SegmentInput::repeatYear, "3年", "[重现期]"},
                    BadField{"depth_text", &SegmentInput::depth, "0.5m", "[有效水深]"}),
    [](const testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

TEST(SegmentInput, ModifyingAPipeWritesTheNominalDiameterAsANumber)
{
    SegmentTable t;
    SegmentInput in;
    in.material = pipe();
    writeSegment(t, SegmentDialogMode::Add, 1, in);
    in.diameterItem = QStringLiteral("dn110.5");
    in.innerDiameter = QStringLiteral("103.6");
    writeSegment(t, SegmentDialogMode::Modify, 1, in);
    EXPECT_EQ(t.cell(1, Col::Diameter), "dn110.5");
    EXPECT_EQ(t.cell(1, Col::InnerDiameter), "110.5");
    in.byInner = true;
    writeSegment(t, SegmentDialogMode::Modify, 1, in);
    EXPECT_EQ(t.cell(1, Col::InnerDiameter), "103.6");
    in.diameterItem.clear(); // no item selected: both cells empty
    writeSegment(t, SegmentDialogMode::Modify, 1, in);
    EXPECT_TRUE(t.cell(1, Col::Diameter).isEmpty());
    EXPECT_TRUE(t.cell(1, Col::InnerDiameter).isEmpty());
}

TEST(SegmentInput, ModifyReadsADitchRowBack)
{
    SegmentTable t;
    t.setCell(1, Col::Number, QStringLiteral("1-2"));
    t.setCell(1, Col::Length, QStringLiteral("45.00"));
    t.setCell(1, Col::Area, QStringLiteral("0.2500"));
    t.setCell(1, Col::RepeatYear, QStringLiteral("3.0"));
    t.setCell(1, Col::Runoff, QStringLiteral("0.650"));
    t.setCell(1, Col::ExtraFlow, QStringLiteral("0.00"));
    t.setCell(1, Col::Slope, QStringLiteral("5.0"));
    t.setCell(1, Col::Material, QStringLiteral("梯形明沟 n=0.015 m=1.5"));
    t.setCell(1, Col::Diameter, QStringLiteral("0.6"));
    t.setCell(1, Col::InnerDiameter, QStringLiteral("0.6×0.321"));
    const QStringList materials{pipe(), QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟")};
    SegmentInput in = inputFromRow(t, 1, materials, pipe());
    EXPECT_EQ(in.material, "梯形明沟");
    EXPECT_EQ(in.area, "2500");
    EXPECT_EQ(in.roughness, "0.015");
    EXPECT_EQ(in.sideSlope, "1.5");
    EXPECT_EQ(in.bottomWidth, "0.6");
    EXPECT_EQ(in.depth, "0.321");
    // Never calculated: the depth field is empty and stays so.
    t.setCell(1, Col::InnerDiameter, QString());
    in = inputFromRow(t, 1, materials, pipe());
    EXPECT_TRUE(in.depth.isEmpty());
    ASSERT_FALSE(checkSegmentInput(in, SegmentDialogMode::Modify).has_value());
    writeSegment(t, SegmentDialogMode::Modify, 1, in);
    EXPECT_TRUE(t.cell(1, Col::InnerDiameter).isEmpty());
}

TEST(SegmentInput, DiameterCellAfterAnyPrefix)
{
    EXPECT_EQ(diameterOfCell(QStringLiteral("dn300")), 300);
    EXPECT_EQ(diameterOfCell(QStringLiteral(" DN1000 ")), 1000);
    EXPECT_EQ(diameterOfCell(QStringLiteral("De110.5")), 110.5);
    EXPECT_EQ(diameterOfCell(QStringLiteral("d800")), 800);
    EXPECT_EQ(diameterOfCell(QStringLiteral("300")), 300);
    EXPECT_FALSE(diameterOfCell(QStringLiteral("dn")).has_value());
    EXPECT_FALSE(diameterOfCell(QStringLiteral("dn3x")).has_value());
}

} // namespace

namespace {
struct NumberCase
{
    const char* name;
    const char* text;
    std::optional<double> value;
};

class ParseNumberText : public testing::TestWithParam<NumberCase>
{
};

TEST_P(ParseNumberText, AcceptsOnlyPlainNumbers)
{
    EXPECT_EQ(parseNumberText(QString::fromUtf8(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberText,
    testing::Values(NumberCase{"integer", "3", 3.0}, NumberCase{"blanks_around", " 3.0\t", 3.0},
                    NumberCase{"negative", "-1.5", -1.5}, NumberCase{"leading_point", ".5", 0.5},
                    NumberCase{"trailing_point", "5.", 5.0}, NumberCase{"exponent", "1E-2", 0.01},
                    NumberCase{"empty", "", std::nullopt}, NumberCase{"point_only", ".", std::nullopt},
                    NumberCase{"comma", "1,5", std::nullopt}, NumberCase{"two_points", "1.2.3", std::nullopt},
                    NumberCase{"bare_exponent", "1e", std::nullopt}, NumberCase{"sign_only", "+", std::nullopt},
                    NumberCase{"infinity", "inf", std::nullopt}, NumberCase{"overflow", "1e999", std::nullopt},
                    NumberCase{"unit", "30m", std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });
} // namespace

#include "segment_input.h"
#include "segment_table.h"

#include <gtest/gtest.h>

namespace {

struct ExtractCase
{
    const char* name;
    const char* text;
    const char* marker;
    const char* expected;
};

class ExtractBetweenTest : public testing::TestWithParam<ExtractCase>
{
};

TEST_P(ExtractBetweenTest, TextAfterMarkerUpToBlank)
{
    const ExtractCase& c = GetParam();
    EXPECT_EQ(ExtractBetween(QString::fromUtf8(c.text), QString::fromUtf8(c.marker), QStringLiteral(" ")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ExtractBetweenTest,
    testing::Values(ExtractCase{"roughness_of_rect", "矩形明沟 n=0.013", "n=", "0.013"},
                    ExtractCase{"roughness_before_side_slope", "梯形明沟 n=0.013 m=2", "n=", "0.013"},
                    ExtractCase{"side_slope_at_end", "梯形明沟 n=0.013 m=2", "m=", "2"},
                    ExtractCase{"depth_of_size", "0.4×0.512", "×", "0.512"},
                    // Without the marker the old search starts at the marker's length (1-based).
                    ExtractCase{"missing_marker", "abc def", "n=", "bc"},
                    ExtractCase{"marker_at_end", "矩形明沟 n=", "n=", ""}),
    [](const testing::TestParamInfo<ExtractCase>& info) { return std::string(info.param.name); });

// Writes a pipe segment whose length tells the rows apart.
void addSegment(SegmentTable& t, SegmentDialogMode mode, int current, int length)
{
    SegmentInput in;
    in.material = QStringLiteral("PVC-U排水管");
    in.length = QString::number(length);
    ASSERT_FALSE(checkSegmentInput(in, mode).has_value());
    writeSegment(t, mode, current, in);
}

QStringList numbers(const SegmentTable& t)
{
    QStringList out;
    for (int r = 1; r < t.rowCount(); ++r)
        out << t.cell(r, Col::Number);
    return out;
}

QStringList lengths(const SegmentTable& t)
{
    QStringList out;
    for (int r = 1; r < t.rowCount(); ++r)
        out << t.cell(r, Col::Length);
    return out;
}

TEST(SegmentTable, StartsWithTitlesAndOneEmptyRowThatTheFirstAddFills)
{
    SegmentTable t;
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.rows().at(0), SegmentColumns::titles());
    EXPECT_TRUE(t.isEmpty());
    addSegment(t, SegmentDialogMode::Add, 1, 10);
    EXPECT_EQ(numbers(t), QStringList{"1-2"});
    EXPECT_FALSE(t.isEmpty());
    addSegment(t, SegmentDialogMode::Add, 1, 20);
    addSegment(t, SegmentDialogMode::Add, 1, 30);
    EXPECT_EQ(numbers(t), (QStringList{"1-2", "2-3", "3-4"}));
}

TEST(SegmentTable, DeleteKeepsNumbersContinuousAndMovesDataUp)
{
    SegmentTable t;
    for (int len : {10, 20, 30})
        addSegment(t, SegmentDialogMode::Add, 1, len);
    t.deleteRow(2);
    EXPECT_EQ(numbers(t), (QStringList{"1-2", "2-3"}));
    EXPECT_EQ(lengths(t), (QStringList{"10.00", "30.00"}));
}

TEST(SegmentTable, DeletingTheOnlySegmentLeavesTitlesAndAddStillWorks)
{
    SegmentTable t;
    addSegment(t, SegmentDialogMode::Add, 1, 10);
    t.deleteRow(1);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_TRUE(t.isEmpty());
    addSegment(t, SegmentDialogMode::Add, 1, 20);
    EXPECT_EQ(numbers(t), QStringList{"1-2"});
    EXPECT_EQ(lengths(t), QStringList{"20.00"});
}

TEST(SegmentTable, InsertAtRowTwoShiftsTheRestDown)
{
    SegmentTable t;
    for (int len : {10, 20, 30, 40})
        addSegment(t, SegmentDialogMode::Add, 1, len);
    addSegment(t, SegmentDialogMode::Insert, 2, 99);
    EXPECT_EQ(lengths(t), (QStringList{"10.00", "99.00", "20.00", "30.00", "40.00"}));
    EXPECT_EQ(numbers(t), (QStringList{"1-2", "2-3", "3-4", "4-5", "5-6"}));
}

TEST(SegmentTable, MovesSwapDataButNotNumbersAndStopAtTheEnds)
{
    SegmentTable t;
    for (int len : {10, 20, 30})
        addSegment(t, SegmentDialogMode::Add, 1, len);
    EXPECT_FALSE(t.moveUp(1));
    EXPECT_FALSE(t.moveDown(3));
    EXPECT_EQ(lengths(t), (QStringList{"10.00", "20.00", "30.00"}));
    EXPECT_TRUE(t.moveDown(1));
    EXPECT_TRUE(t.moveUp(3));
    EXPECT_EQ(lengths(t), (QStringList{"20.00", "30.00", "10.00"}));
    EXPECT_EQ(numbers(t), (QStringList{"1-2", "2-3", "3-4"}));
}

TEST(SegmentTable, ModifyOnEmptyTableDoesNothing)
{
    SegmentTable t;
    SegmentInput in;
    in.material = QStringLiteral("PVC-U排水管");
    EXPECT_EQ(writeSegment(t, SegmentDialogMode::Modify, 1, in), -1);
    EXPECT_TRUE(t.isEmpty());
}

TEST(SegmentTable, ClearAllResetsRowsAndTotals)
{
    SegmentTable t;
    addSegment(t, SegmentDialogMode::Add, 1, 10);
    addSegment(t, SegmentDialogMode::Add, 1, 20);
    t.totalArea = QStringLiteral("1.2345");
    t.clearAll();
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.totalArea, QStringLiteral("0.0000"));
    EXPECT_EQ(t.totalPipeLength, QStringLiteral("0.00"));
}

} // namespace

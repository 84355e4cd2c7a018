#include "app_error.h"
#include "detail_file.h"
#include "file_helpers.h"
#include "gbk.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A calculated two-segment table with a quoted ditch text and empty cells.
SegmentTable sample()
{
    SegmentTable t;
    t.setRowCount(3);
    t.renumber();
    const QStringList r1{"1-2",   "30.00", "0.1000", "0.0000", "3.0",   "10.000", "0.452",   "281.05", "0.650", "0.650",
                         "182.68", "0.00", "18.27",  "HDPE双壁波纹管", "DN200", "200", "3.0", "1.11", "34.762", "0.090"};
    const QStringList r2{"2-3",  "45.00", "0.2500", "0.1000", "3.0", "10.452", "", "", "0.500", "0.543",
                         "", "1.50", "", "梯形明沟 n=0.013 m=2", "0.4", "0.4×0.125", "5.0", "", "", "0.225"};
    for (int c = 0; c < 20; ++c) {
        t.setCell(1, c, r1.at(c));
        t.setCell(2, c, r2.at(c));
    }
    return t;
}

TEST(DetailFile, SavesGbkWithCrLfAndQuotedDitchTexts)
{
    const QByteArray bytes = DetailFile::encode(sample());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = Gbk::splitLines(Gbk::decode(bytes));
    ASSERT_EQ(lines.size(), 21);
    EXPECT_TRUE(lines.at(0).startsWith("室外详细计算文件，版本号1.10，"));
    EXPECT_EQ(lines.at(1), "管段编号,1-2,2-3");
    EXPECT_EQ(lines.at(14), "管(沟)材质,HDPE双壁波纹管,\"梯形明沟 n=0.013 m=2\"");
    EXPECT_EQ(lines.at(7), "管内时间min,0.452,");
    EXPECT_EQ(bytes.count("\r\n"), 21);
}

TEST(DetailFile, RoundTripRestoresEveryCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("室外详算数据.txt");
    const SegmentTable t = sample();
    DetailFile::save(path, t);
    const SegmentTable back = DetailFile::load(path, SegmentTable());
    EXPECT_EQ(back.rows(), t.rows());
}

TEST(DetailFile, TextGbkCannotHoldIsKeptThroughUtf8)
{
    SegmentTable t = sample();
    t.setCell(1, Col::Material, QStringLiteral("管材 \"𝒫\" ✓"));
    const QByteArray bytes = DetailFile::encode(t);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(DetailFile::parse(bytes, SegmentTable()).rows(), t.rows());
}

TEST(DetailFile, OldVersionGetsAZeroAdditionalFlowColumn)
{
    const QByteArray file = Gbk::encode(QStringLiteral("室外详细计算文件，版本号1.00，example.cn\r\n"
                                                       "管段编号,1-2,2-3\r\n"
                                                       "管段长度m,30.00,45.00\r\n"
                                                       "本段面积ha,0.1000,0.2500\r\n"));
    SegmentTable current;
    current.setCell(1, Col::ExtraFlow, QStringLiteral("9.99"));
    const SegmentTable t = DetailFile::parse(file, current);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(1, Col::ExtraFlow), "0");
    EXPECT_EQ(t.cell(2, Col::ExtraFlow), "0");
    EXPECT_EQ(t.cell(2, Col::Length), "45.00");
    EXPECT_TRUE(t.cell(1, Col::Material).isEmpty()); // unnamed columns are blank, not stale
}

TEST(DetailFile, LinesInAnyOrderWithExtrasLoadTheSameTable)
{
    QStringList lines = DetailFile::buildLines(sample());
    std::reverse(lines.begin(), lines.end());
    lines.insert(5, QStringLiteral("备注,随便,写写"));
    lines.prepend(QStringLiteral("室外详细计算文件，版本号1.10，"));
    const QByteArray bytes = "\xEF\xBB\xBF" + lines.join("\n").toUtf8();
    EXPECT_EQ(DetailFile::parse(bytes, SegmentTable()).rows(), sample().rows());
}

struct SplitCase
{
    const char* name;
    const char* line;
    QStringList fields;
};

class SplitFields : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitFields, AsTheOldReaderSplitsThem)
{
    EXPECT_EQ(DetailFile::splitFields(QString::fromUtf8(GetParam().line)), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitFields,
    testing::Values(SplitCase{"plain", "a,b,c", {"a", "b", "c"}},
                    SplitCase{"empty_between", "a,,b", {"a", "", "b"}},
                    SplitCase{"trailing_comma", "a,b,", {"a", "b", ""}},
                    SplitCase{"comma_then_blank", "a, ", {"a"}},
                    SplitCase{"blank_splits", "  a b ,c", {"a", "b", "c"}},
                    SplitCase{"quoted", "\"x y\",\"say \"\"hi\"\"\"", {"x y", "say \"hi\""}},
                    SplitCase{"unterminated_quote", "\"x,y", {"x,y"}},
                    SplitCase{"blank_line", "   ", {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct BadFile
{
    const char* name;
    QByteArray bytes;
    const char* message; // part of the message; empty: not a detail file
};

class DetailFileBad : public testing::TestWithParam<BadFile>
{
};

TEST_P(DetailFileBad, IsRefusedWithAMessage)
{
    const BadFile& c = GetParam();
    if (QByteArray(c.message).isEmpty()) {
        EXPECT_THROW(DetailFile::parse(c.bytes, SegmentTable()), DetailFile::NotDetailFile);
        return;
    }
    try {
        DetailFile::parse(c.bytes, SegmentTable());
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
    }
}

QByteArray gbk(const char* text)
{
    return Gbk::encode(QString::fromUtf8(text));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DetailFileBad,
    testing::Values(
        BadFile{"other_program", QByteArray("[Section]\r\nkey=value\r\n"), ""},
        BadFile{"empty", QByteArray(), ""},
        BadFile{"unequal_columns", gbk("室外详细计算文件\r\n管段编号,1-2,2-3\r\n管段长度m,30\r\n"), "不一致"},
        BadFile{"letters_in_length", gbk("室外详细计算文件\r\n管段编号,1-2\r\n管段长度m,abc\r\n"), "管段长度m"},
        BadFile{"ditch_without_roughness", gbk("室外详细计算文件\r\n管段编号,1-2\r\n管(沟)材质,矩形明沟\r\n"), "n="},
        BadFile{"invalid_gbk", gbk("室外详细计算文件\r\n管段编号,1-2\r\n") + QByteArray("\x81\x20,\xFF\r\n"), "编码"},
        BadFile{"no_columns", gbk("室外详细计算文件，版本号1.10\r\n"), "没有管段数据"},
        BadFile{"huge_line", gbk("室外详细计算文件\r\n管段编号") + QByteArray(10 * 1024 * 1024, ','), "超过"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(DetailFile, TxtExtensionReplacesAnyOther)
{
    EXPECT_EQ(DetailFile::withTxtExtension("/a/abc.dat"), "/a/abc.txt");
    EXPECT_EQ(DetailFile::withTxtExtension("/a/abc"), "/a/abc.txt");
    EXPECT_EQ(DetailFile::withTxtExtension("/a.b/abc.txt"), "/a.b/abc.txt");
}

} // namespace

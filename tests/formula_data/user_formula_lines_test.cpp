#include "user_formula_lines.h"

#include "app_error.h"
#include "gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UserFormulaLines, LineKinds)
{
    EXPECT_TRUE(IsSkippedLine(QString()));
    EXPECT_TRUE(IsSkippedLine(QStringLiteral("  \t")));
    EXPECT_TRUE(IsSkippedLine(QStringLiteral("  // 0|1|2")));
    EXPECT_FALSE(IsSkippedLine(QStringLiteral("/ 0|1")));

    EXPECT_TRUE(IsDeletedIdsLine(QStringLiteral(" 0 |12")));
    EXPECT_TRUE(IsDeletedIdsLine(QStringLiteral("0")));
    EXPECT_FALSE(IsDeletedIdsLine(QStringLiteral("00|12")));
    EXPECT_FALSE(IsDeletedIdsLine(QStringLiteral("//0|12")));

    EXPECT_EQ(SplitFields(QStringLiteral(" a ||b|")),
              (QStringList{QStringLiteral(" a "), QString(), QStringLiteral("b"), QString()}));
}

TEST(UserFormulaLines, DeletedIdsComeFromFirstDeletedIdsLineUntrimmed)
{
    const QStringList lines = {QStringLiteral("// 0|1"), QStringLiteral("50001|省|市|4369|1|1||1|1"),
                               QStringLiteral("0|12| 13"), QStringLiteral("0|14")};
    EXPECT_EQ(DeletedIds(lines), (QStringList{QStringLiteral("12"), QStringLiteral(" 13")}));
    EXPECT_EQ(DeletedIdsForCityList(lines), DeletedIds(lines));
    EXPECT_TRUE(DeletedIds({QStringLiteral("50001|省|市")}).isEmpty());

    // The two readings part only for a formula line whose id begins with "0".
    const QStringList zeroId = {QStringLiteral("050001|省|市"), QStringLiteral("0|12")};
    EXPECT_EQ(DeletedIds(zeroId), QStringList{QStringLiteral("12")});
    EXPECT_EQ(DeletedIdsForCityList(zeroId), (QStringList{QStringLiteral("省"), QStringLiteral("市")}));
}

TEST(UserFormulaLines, ReadsFileWhenItExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));

    QStringList lines = {QStringLiteral("kept")};
    EXPECT_FALSE(ReloadUserFormulaLines(path, lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(ReadUserFormulaFile(path).isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Gbk::encode(QStringLiteral("// 注释\r\n50001|某省|某市|4369|917|0.6||8|0.65\r\n0|12\r\n")));
    file.close();
    const QStringList expected = {QStringLiteral("// 注释"), QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65"),
                                  QStringLiteral("0|12")};
    EXPECT_EQ(ReadUserFormulaFile(path), expected);
    EXPECT_TRUE(ReloadUserFormulaLines(path, lines));
    EXPECT_EQ(lines, expected);
}

TEST(UserFormulaLines, UnreadableFileThrows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(ReadUserFormulaFile(dir.path()), AppError); // a folder in place of the file
}

} // namespace

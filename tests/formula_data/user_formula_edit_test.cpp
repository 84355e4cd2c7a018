#include "file_helpers.h"
#include "gbk.h"
#include "read_only_folder.h"
#include "user_formula_edit.h"

#include "app_error.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList L(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    return out;
}

struct IdCase
{
    const char* name;
    QStringList lines;
    qint64 next;
};

class NextIdTest : public ::testing::TestWithParam<IdCase>
{
};

TEST_P(NextIdTest, SmallestFreeIdAbove50000)
{
    EXPECT_EQ(NextUserFormulaId(GetParam().lines), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    UserFormulaEdit, NextIdTest,
    ::testing::Values(IdCase{"EmptyFile", {}, 50001},
                      IdCase{"AfterFirst", L({"50001|某省|某市|4369|917|0.6||8|0.65"}), 50002},
                      IdCase{"GapIsReused", L({"50001|a|b", "50003|a|b", "50002 |a|b", "50005|a|b"}), 50004},
                      IdCase{"DeletedFirstIsReused", L({"50002|a|b", "0|50001"}), 50001},
                      IdCase{"CommentsAndBadLinesDoNotCount",
                             L({"// 50001|a|b", "", "x50001|a|b", "  50001x|a", "123|a|b"}), 50001},
                      IdCase{"DatabaseIdsDoNotCount", L({"49999|a|b", "50000|a|b"}), 50001}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

TEST(UserFormulaEdit, LinesWithoutIdAreFoundAndNamedOnce)
{
    const QStringList lines = L({"// c", "", "abc|某省|某市", "0|5", "50001|a", " |x"});
    const QList<qsizetype> bad = LinesWithoutId(lines);
    EXPECT_EQ(bad, (QList<qsizetype>{2, 5}));
    EXPECT_EQ(LinesWithoutIdNotice(bad),
              QStringLiteral("自定义暴雨强度公式文件第3、6行的编号不是整数，这些行未作改动，请检查！"));
}

TEST(UserFormulaEdit, ModifyReplacesEveryLineOfTheIdAndKeepsTheRestInPlace)
{
    QStringList lines = L({"// 注释", "123|某省|某市|4369|1|2||3|4", "", "0|123|7", "bad|x", " 123 |旧", "50001|a|b"});
    ReplaceFormulaLine(lines, 123, QStringLiteral("123|某省|某市|4369|9|9||9|9"));
    EXPECT_EQ(lines, L({"// 注释", "", "0|123|7", "bad|x", "50001|a|b", "123|某省|某市|4369|9|9||9|9"}));
}

TEST(UserFormulaEdit, ModifyNeverRemovesTheDeletedIdsLine)
{
    QStringList lines = L({"0|5"});
    ReplaceFormulaLine(lines, 0, QStringLiteral("0|x"));
    EXPECT_EQ(lines.first(), QStringLiteral("0|5"));
}

struct DeleteCase
{
    const char* name;
    QStringList before;
    const char* id;
    QStringList after;
    bool changed;
};

class DeleteTest : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(DeleteTest, LinesAfterDelete)
{
    QStringList lines = GetParam().before;
    EXPECT_EQ(DeleteFormulaFromLines(lines, QString::fromUtf8(GetParam().id)), GetParam().changed);
    EXPECT_EQ(lines, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    UserFormulaEdit, DeleteTest,
    ::testing::Values(
        DeleteCase{"UserFormulaLineGoes", L({"// c", "50001|a|b", "50002|a|b"}), "50001", L({"// c", "50002|a|b"}),
                   true},
        DeleteCase{"OnlyTheFirstOfTwo", L({"50001|a|b", "50001|c|d"}), "50001", L({"50001|c|d"}), true},
        DeleteCase{"DatabaseFormulaIsHidden", L({"// c"}), "123", L({"// c", "0|123"}), true},
        DeleteCase{"AppendedToTheDeletedIdsLine", L({"0|7", "0|8"}), "123", L({"0|7|123", "0|8"}), true},
        DeleteCase{"ModifiedDatabaseFormula", L({"123|某省|某市|4369|1|2||3|4", "0|7"}), "123", L({"0|7|123"}),
                   true},
        DeleteCase{"CommentedLineIsNoFormula", L({"// 50001|a"}), "50001", L({"// 50001|a"}), false},
        DeleteCase{"TextComparisonSkipsBadIds", L({"abc|a|b", "50001|a"}), "50001", L({"abc|a|b"}), true}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

class UserFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("自定义暴雨强度公式.txt")); }
};

TEST_F(UserFileTest, NewFileIsGbkWithCrLfAndNoMark)
{
    WriteUserFormulaFile(path(), L({"50001|某省|某市|4369|917|0.6||8|0.65"}));
    EXPECT_EQ(readAll(path()), Gbk::encode(QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65")) + "\r\n");
}

TEST_F(UserFileTest, UntouchedLinesKeepTheirBytesIncludingInvalidGbk)
{
    // A comment, a blank line with blanks, a foreign line, an invalid GBK byte, LF and CR ends.
    const QByteArray bad = QByteArray("\x81\x20") + Gbk::encode(QStringLiteral("坏|某省"));
    const QByteArray original = Gbk::encode(QStringLiteral("// 注释\r\n   \r\n随便什么|\r\n")) + bad + "\n" +
                                Gbk::encode(QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65")) + "\r";
    writeAll(path(), original);
    QStringList lines = Gbk::readLines(path());
    lines.append(QStringLiteral("50002|某省|某市|4369|1|1||1|1"));
    WriteUserFormulaFile(path(), lines);

    QByteArray expected = original;
    expected.replace("\n", "\r\n").chop(1);
    expected.replace("\r\r\n", "\r\n");
    expected += "\r\n" + Gbk::encode(QStringLiteral("50002|某省|某市|4369|1|1||1|1")) + "\r\n";
    EXPECT_EQ(readAll(path()), expected);
}

TEST_F(UserFileTest, FirstLineThatLooksLikeAByteOrderMarkDoesNotChangeTheEncoding)
{
    const QByteArray markLike = QByteArray("\xFF\xFE") + Gbk::encode(QStringLiteral("坏行"));
    writeAll(path(), Gbk::encode(QStringLiteral("50001|某省|某市\r\n")) + markLike + "\r\n");
    QStringList lines = Gbk::readLines(path());
    ASSERT_TRUE(DeleteFormulaFromLines(lines, QStringLiteral("50001")));
    WriteUserFormulaFile(path(), lines);
    EXPECT_EQ(readAll(path()), "\r\n" + markLike + "\r\n");
    EXPECT_EQ(Gbk::readLines(path()), QStringList() << QString() << lines);
}

struct MarkCase
{
    const char* name;
    QByteArray mark;
    QStringConverter::Encoding encoding;
};

class MarkTest : public UserFileTest, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(MarkTest, FileWithByteOrderMarkIsWrittenBackInItsEncoding)
{
    QStringEncoder enc(GetParam().encoding);
    const auto encode = [&enc](const QString& s) { return QByteArray(enc.encode(s)); };
    writeAll(path(), GetParam().mark + encode(QStringLiteral("// 注释\n")));
    QStringList lines = Gbk::readLines(path());
    lines << QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65");
    WriteUserFormulaFile(path(), lines);
    EXPECT_EQ(readAll(path()),
              GetParam().mark + encode(QStringLiteral("// 注释\r\n50001|某省|某市|4369|917|0.6||8|0.65\r\n")));
}

INSTANTIATE_TEST_SUITE_P(
    UserFormulaEdit, MarkTest,
    ::testing::Values(MarkCase{"Utf8", QByteArray("\xEF\xBB\xBF"), QStringConverter::Utf8},
                      MarkCase{"Utf16Le", QByteArray("\xFF\xFE"), QStringConverter::Utf16LE},
                      MarkCase{"Utf16Be", QByteArray("\xFE\xFF"), QStringConverter::Utf16BE}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(UserFileTest, FailedWriteLeavesTheFileAsItWas)
{
    const QByteArray original = Gbk::encode(QStringLiteral("// 注释\r\n50001|某省|某市|4369|917|0.6||8|0.65\r\n"));
    writeAll(path(), original);
    ReadOnlyFolder lock(dir.path());
    if (!lock.ok())
        GTEST_SKIP() << "cannot make the folder read-only here";
    EXPECT_THROW(WriteUserFormulaFile(path(), L({"50002|x|y"})), AppError);
    EXPECT_EQ(readAll(path()), original);
}

TEST_F(UserFileTest, UnreadableFileIsNotOverwritten)
{
    // A folder in the file's place: it cannot be read, so nothing is written over it.
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_THROW(WriteUserFormulaFile(path(), L({"50001|x|y"})), AppError);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

} // namespace

#include "app_error.h"
#include "gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_helpers.h"

TEST(Gbk, EncodesAndDecodesChinese)
{
    EXPECT_EQ(Gbk::encode(QStringLiteral("重庆")), QByteArray("\xD6\xD8\xC7\xEC"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xD6\xD8\xC7\xEC")), QStringLiteral("重庆"));

    const QString text = QStringLiteral("北京市 q=2001(1+0.811lgP)/(t+8)^0.711 暴雨强度公式，ψ·F");
    EXPECT_EQ(Gbk::decode(Gbk::encode(text)), text);
    EXPECT_EQ(Gbk::encode(QString()), QByteArray());
    EXPECT_EQ(Gbk::decode(QByteArray()), QString());
}

TEST(Gbk, UnrepresentableCharactersBecomeQuestionMarks)
{
    // Korean, an emoji (4 UTF-8 bytes, surrogate pair) and Thai have no GBK form.
    EXPECT_EQ(Gbk::encode(QStringLiteral("a한b😀c") + QChar(0x0E01) + QStringLiteral("重")),
              QByteArray("a?b?c?\xD6\xD8"));
}

TEST(Gbk, InvalidBytesBecomeReplacementCharacters)
{
    const QString r(QChar(0xFFFD));
    // 0xFF is never valid; 0x81 followed by '!' is a broken pair whose ASCII survives;
    // a lead byte cut off at the end.
    EXPECT_EQ(Gbk::decode(QByteArray("a\xFF"
                                     "b")),
              QStringLiteral("a") + r + QStringLiteral("b"));
    EXPECT_EQ(Gbk::decode(QByteArray("\x81!\xD6\xD8")), r + QStringLiteral("!重"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xD6\xD8\xC7")), QStringLiteral("重") + r);
}

TEST(Gbk, DecodeFileFollowsByteOrderMark)
{
    const QString text = QStringLiteral("重庆\r\nab");
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        le.append(lo).append(hi);
        be.append(hi).append(lo);
    }
    EXPECT_EQ(Gbk::decodeFile(utf8), text);
    EXPECT_EQ(Gbk::decodeFile(le), text);
    EXPECT_EQ(Gbk::decodeFile(be), text);
    EXPECT_EQ(Gbk::decodeFile(Gbk::encode(text)), text);
    // UTF-8 without a mark is read as GBK, which is what the program's own files use.
    EXPECT_NE(Gbk::decodeFile(text.toUtf8()), text);
}

struct SplitCase
{
    const char* name;
    QString text;
    QStringList lines;
};

class GbkSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(GbkSplit, Lines)
{
    EXPECT_EQ(Gbk::splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkSplit,
                         testing::Values(SplitCase{"empty", "", {}}, SplitCase{"noLineEnd", "a", {"a"}},
                                         SplitCase{"finalCrLf", "a\r\nb\r\n", {"a", "b"}},
                                         SplitCase{"finalLf", "a\nb\n", {"a", "b"}},
                                         SplitCase{"finalCr", "a\rb\r", {"a", "b"}},
                                         SplitCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                         SplitCase{"lfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                                         SplitCase{"blankLinesKept", "\r\n\r\na\n\n", {"", "", "a", ""}},
                                         SplitCase{"onlyLineEnd", "\r\n", {""}}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(Gbk, WriteLinesUsesGbkAndCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    Gbk::writeLines(path, {QStringLiteral("重庆"), QString(), QStringLiteral("a")});
    EXPECT_EQ(readAll(path), QByteArray("\xD6\xD8\xC7\xEC\r\n\r\na\r\n"));
    EXPECT_EQ(Gbk::readLines(path), QStringList({QStringLiteral("重庆"), QString(), QStringLiteral("a")}));

    Gbk::writeLines(path, {});
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(Gbk, ReadLinesAcceptsUtf8WithMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeAll(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("重庆\n成都").toUtf8());
    EXPECT_EQ(Gbk::readLines(path), QStringList({QStringLiteral("重庆"), QStringLiteral("成都")}));
}

TEST(Gbk, FileErrorsThrow)
{
    QTemporaryDir dir;
    EXPECT_THROW(Gbk::readLines(dir.filePath(QStringLiteral("missing.txt"))), AppError);
    EXPECT_THROW(Gbk::writeLines(dir.filePath(QStringLiteral("no/such/folder.txt")), {QStringLiteral("a")}), AppError);
}

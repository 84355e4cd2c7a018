#include "app_error.h"
#include "gbk.h"
#include "ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_helpers.h"

namespace {

IniFile parsed(const QString& text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

} // namespace

TEST(IniFile, ParsesInFileOrder)
{
    const IniFile ini = parsed(QStringLiteral("; comment\n"
                                              "[LASTDATA]\n"
                                              " 省 = 广东省\n"
                                              "重现期=3\r\n"
                                              "\n"
                                              "[ OPTIONS ]\n"
                                              "显示适用范围图示=1\n"
                                              "a=b=c\n"
                                              "=no key\n"
                                              "[LASTDATA]\n"
                                              "市=广州市\n"));
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("LASTDATA"), QStringLiteral("OPTIONS")}));
    EXPECT_EQ(ini.keys(QStringLiteral("LASTDATA")),
              QStringList({QStringLiteral("省"), QStringLiteral("重现期"), QStringLiteral("市")}));
    // Keys are trimmed, values are kept as they stand after the first '='.
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("省")), QStringLiteral(" 广东省"));
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("重现期")), QStringLiteral("3"));
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("市")), QStringLiteral("广州市"));
    EXPECT_EQ(ini.value(QStringLiteral("OPTIONS"), QStringLiteral("a")), QStringLiteral("b=c"));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("OPTIONS")));
    // Names compare exactly.
    EXPECT_FALSE(ini.hasSection(QStringLiteral("options")));
    EXPECT_FALSE(ini.contains(QStringLiteral("lastdata"), QStringLiteral("省")));
    EXPECT_EQ(ini.value(QStringLiteral("OPTIONS"), QStringLiteral("missing"), QStringLiteral("默认")),
              QStringLiteral("默认"));
}

TEST(IniFile, SetValueOverwritesInPlaceAndKeepsTheRest)
{
    const QString text = QStringLiteral("; 设置\n"
                                        "[LASTDATA]\n"
                                        "省 = 广东省\n"
                                        "重现期=3\n"
                                        "未知=保留\n"
                                        "\n"
                                        "[OPTIONS]\n"
                                        "显示适用范围图示=1\n");
    IniFile ini = parsed(text);
    EXPECT_EQ(ini.toText(), text);

    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("重现期"), QStringLiteral("5"));
    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("汇水面积"), QStringLiteral("500"));
    ini.setBool(QStringLiteral("OPTIONS"), QStringLiteral("显示适用范围图示"), false);
    ini.setInt(QStringLiteral("新节"), QStringLiteral("管材序号"), -1);
    EXPECT_EQ(ini.toText(), QStringLiteral("; 设置\n"
                                           "[LASTDATA]\n"
                                           "省 = 广东省\n"
                                           "重现期=5\n"
                                           "未知=保留\n"
                                           "汇水面积=500\n"
                                           "\n"
                                           "[OPTIONS]\n"
                                           "显示适用范围图示=0\n"
                                           "\n"
                                           "[新节]\n"
                                           "管材序号=-1\n"));
}

TEST(IniFile, NewDocumentGetsKeysInWritingOrder)
{
    IniFile ini;
    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("省"), QStringLiteral("四川省"));
    ini.setBool(QStringLiteral("OPTIONS"), QStringLiteral("显示适用范围图示"), true);
    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("市"), QStringLiteral("成都市"));
    // A value with a line break must not turn into two lines.
    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("x"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[LASTDATA]\n"
                                           "省=四川省\n"
                                           "市=成都市\n"
                                           "x=a b\n"
                                           "\n"
                                           "[OPTIONS]\n"
                                           "显示适用范围图示=1\n"));
}

TEST(IniFile, KeepsCrLfAndRemovesSections)
{
    IniFile ini = parsed(QStringLiteral("[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n"));
    ini.removeSection(QStringLiteral("A"));
    ini.setValue(QStringLiteral("B"), QStringLiteral("m"), QStringLiteral("3"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[B]\r\nk=2\r\nm=3\r\n"));
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("B")}));
}

struct NumberCase
{
    const char* name;
    QString stored; // null: key missing
    int intValue;   // read with default 7
    bool boolValue; // read with default true
};

class IniNumbers : public testing::TestWithParam<NumberCase>
{
};

TEST_P(IniNumbers, FallBackToDefault)
{
    IniFile ini;
    if (!GetParam().stored.isNull())
        ini.setValue(QStringLiteral("S"), QStringLiteral("k"), GetParam().stored);
    EXPECT_EQ(ini.intValue(QStringLiteral("S"), QStringLiteral("k"), 7), GetParam().intValue);
    EXPECT_EQ(ini.boolValue(QStringLiteral("S"), QStringLiteral("k"), true), GetParam().boolValue);
}

INSTANTIATE_TEST_SUITE_P(IniFile, IniNumbers,
                         testing::Values(NumberCase{"missing", QString(), 7, true},
                                         NumberCase{"empty", QStringLiteral(""), 7, true},
                                         NumberCase{"blanks", QStringLiteral("   "), 7, true},
                                         NumberCase{"text", QStringLiteral("abc"), 7, true},
                                         NumberCase{"fraction", QStringLiteral("1.5"), 7, true},
                                         NumberCase{"paddedNumber", QStringLiteral(" 3 "), 3, true},
                                         NumberCase{"zero", QStringLiteral("0"), 0, false},
                                         NumberCase{"negative", QStringLiteral("-1"), -1, true},
                                         NumberCase{"tooLargeForInt", QStringLiteral("99999999999"), 7, true}),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(IniFile, SavesReadableUtf8AndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义管道.ini"));
    IniFile ini(path);
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.sections().isEmpty());

    ini.setValue(QStringLiteral("PVC-U 排水管"), QStringLiteral("Diamter"), QStringLiteral("110|160"));
    ini.setValue(QStringLiteral("PVC-U 排水管"), QStringLiteral("PipeType"), QStringLiteral("塑料管"));
    ini.save();
    EXPECT_TRUE(ini.exists());

    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes, QStringLiteral("[PVC-U 排水管]\nDiamter=110|160\nPipeType=塑料管\n").toUtf8());

    const IniFile again(path);
    EXPECT_EQ(again.sections(), QStringList({QStringLiteral("PVC-U 排水管")}));
    EXPECT_EQ(again.value(QStringLiteral("PVC-U 排水管"), QStringLiteral("PipeType")), QStringLiteral("塑料管"));
}

TEST(IniFile, ReadsGbkAndUtf8WithMark)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("[铸铁管]\r\nPrefix=DN\r\n");
    const QString gbkPath = dir.filePath(QStringLiteral("gbk.ini"));
    const QString bomPath = dir.filePath(QStringLiteral("bom.ini"));
    writeAll(gbkPath, Gbk::encode(text));
    writeAll(bomPath, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    for (const QString& path : {gbkPath, bomPath}) {
        const IniFile ini(path);
        EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("铸铁管")})) << path.toStdString();
        EXPECT_EQ(ini.value(QStringLiteral("铸铁管"), QStringLiteral("Prefix")), QStringLiteral("DN"));
    }
}

TEST(IniFile, RepeatedByteOrderMarksAreNoContent)
{
    // Marks a tool added in front of a file that already had one: the first section and key must
    // read the same now and after the file is saved and read again.
    const QString text = QString(3, QChar(0xFEFF)) + QStringLiteral("[铸铁管]\r\nPrefix=DN\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.ini"));
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16}) {
        writeAll(path, bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("铸铁管")}));
        EXPECT_EQ(ini.value(QStringLiteral("铸铁管"), QStringLiteral("Prefix")), QStringLiteral("DN"));
        ini.save();
        EXPECT_EQ(readAll(path), QByteArray("[铸铁管]\r\nPrefix=DN\r\n"));
    }
    EXPECT_EQ(parsed(QString(2, QChar(0xFEFF)) + QStringLiteral("k=v")).keys(QString()),
              QStringList{QStringLiteral("k")});
}

TEST(IniFile, SaveFailureThrows)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("no/such/folder/options.ini")));
    ini.setInt(QStringLiteral("LASTDATA"), QStringLiteral("计算类型序号"), 1);
    EXPECT_THROW(ini.save(), AppError);
}

TEST(IniFile, OneGbkLineInUtf8KeepsEveryValue)
{
    // A comment added by hand in an old GBK editor must not turn the other lines into mojibake.
    const QByteArray utf8 = QStringLiteral("[LASTDATA]\r\n省=广东\r\n市=广州\r\n").toUtf8();
    const QByteArray gbkComment = Gbk::encode(QStringLiteral("; 北京"));
    const QByteArray tail = QStringLiteral("汇水面积=800\r\n[OPTIONS]\r\n显示适用范围图示=0\r\n").toUtf8();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    writeAll(path, utf8 + gbkComment + "\r\n" + tail);

    IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("省")), QStringLiteral("广东"));
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("市")), QStringLiteral("广州"));
    EXPECT_EQ(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("汇水面积")), QStringLiteral("800"));
    EXPECT_EQ(ini.intValue(QStringLiteral("OPTIONS"), QStringLiteral("显示适用范围图示"), 1), 0);

    // Saving writes the comment as readable UTF-8 and the file reads the same again.
    ini.setValue(QStringLiteral("LASTDATA"), QStringLiteral("市"), QStringLiteral("深圳"));
    ini.save();
    const QString expected = QStringLiteral("[LASTDATA]\r\n省=广东\r\n市=深圳\r\n; 北京\r\n汇水面积=800\r\n[OPTIONS]\r\n"
                                            "显示适用范围图示=0\r\n");
    EXPECT_EQ(readAll(path), expected.toUtf8());
    EXPECT_EQ(IniFile(path).toText(), expected);
}

TEST(IniFile, LinesDecodeOnTheirOwn)
{
    // Mixed line ends stay; a mark at the start of a later line is kept as a character.
    const QByteArray bytes = Gbk::encode(QStringLiteral("甲=一")) + "\n" + QByteArray("k=\xE4\xB9\x99\r") +
                             "\xEF\xBB\xBFx=1\r\n" + Gbk::encode(QStringLiteral("丙"));
    EXPECT_EQ(DecodeIniBytes(bytes), QStringLiteral("甲=一\nk=乙\r") + QChar(0xFEFF) + QStringLiteral("x=1\r\n丙"));
    EXPECT_EQ(DecodeIniBytes(QByteArray()), QString());
}

TEST(IniFile, RefusesWhatIsNoRegularFile)
{
    // A device would fill memory; reading stops with a reason instead.
    EXPECT_THROW(IniFile(QStringLiteral("/dev/zero")), AppError);
}

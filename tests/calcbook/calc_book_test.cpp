#include "calc_book.h"
#include "detail_export_book.h"

#include "app_error.h"
#include "file_helpers.h"
#include "segment_columns.h"
#include "ui_services.h"
#include "zip_folder.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One segment row of 20 texts.
QStringList seg(std::initializer_list<const char*> cells)
{
    QStringList row;
    for (const char* c : cells)
        row.append(QString::fromUtf8(c));
    while (row.size() < SegmentColumns::Count)
        row.append(QString());
    return row;
}

// A calculated chain: pipes, a rectangular and a trapezoidal ditch, and a segment added after
// the calculation (no results yet, an additional flow that is not a number). Names carry the
// characters XML reserves and a text that looks like a spreadsheet escape.
QList<QStringList> chain()
{
    return {
        SegmentColumns::titles(),
        seg({"1-2",    "50.00", "0.5000", "0.0000", "3.0",     "10.000", "0.899",
             "334.47", "0.650", "0.650",  "217.41", "0.00",    "108.70", "HDPE双壁波纹管 <SN8> & \"A\"",
             "dn400",  "400",   "3.0",    "0.93",   "116.682", "0.150"}),
        seg({"2-3",    "40.00", "0.3000", "0.5000", "3.0",     "10.899", "0.700",
             "326.06", "0.500", "0.594",  "193.68", "-2.50",   "152.44", "钢筋混凝土管 _x0041_",
             "d500",   "500",   "2.5",    "0.95",   "186.531", "0.100"}),
        seg({"3-4",    "30.00", "0.2000", "0.8000",           "3.0", "11.599",  "0.500", "320.25", "0.600",   "0.595",
             "190.55", "5.00",  "195.55", "矩形明沟 n=0.013", "0.4", "0.4×0.5", "2.0",   "1.00",   "200.000", "0.060"}),
        seg({"4-5",    "25.00",    "0.1500", "1.0000", "3.0",     "12.099", "0.400",
             "315.90", "0.550",    "0.588",  "185.75", "1e2",     "313.61", "梯形明沟 n=0.013 m=2",
             "0.6",    "0.6×0.35", "2.0",    "1.04",   "420.500", "0.050"}),
        seg({"5-6", "20.00", "0.1000",      "", "3.0", "", "", "", "0.500", "", "",
             "abc", "",      "PVC-U管 'x'", "", "",    "", "", "", ""}),
    };
}

CalcBookInfo info()
{
    CalcBookInfo i;
    i.province = QStringLiteral("北<京&\"");
    i.city = QStringLiteral("上'海");
    i.material = QStringLiteral("HDPE双壁波纹管 <SN8> & \"A\"");
    i.returnPeriod = 3;
    i.formulaText = QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711 <t≤120>");
    return i;
}

QString columnLetter(int c)
{
    return QString(QChar(u'A' + c));
}

// Keeps the working folders of the code under test inside a scratch folder the test can look at.
class TempRoot
{
public:
    TempRoot() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    ~TempRoot()
    {
        if (m_old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }
    QStringList leftovers() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

QJsonObject readWithOpenpyxl(const QString& book)
{
    QProcess python;
    python.start(QStringLiteral(NIMBREL_SYSTEM_PYTHON), {QStringLiteral(NIMBREL_READ_BOOK_SCRIPT), book});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(CalcBook, OpenpyxlReadsEveryCellAsTheTableHasIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QList<QStringList> rows = chain();
    writeCalcBook(path, rows, info());
    const QJsonObject book = readWithOpenpyxl(path);
    const QJsonObject cells = book.value(u"cells").toObject();

    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < SegmentColumns::Count; ++c) {
            const QString ref = columnLetter(c) + QString::number(r + 13);
            const QString text = rows[r][c];
            const QJsonValue got = cells.value(ref);
            SCOPED_TRACE(ref.toStdString() + " = " + text.toStdString());
            bool isNumber = false;
            const double number = text.toDouble(&isNumber);
            if (text.isEmpty())
                EXPECT_TRUE(got.isUndefined() || got.toString() == QString())
                    << got.toVariant().toString().toStdString();
            else if (c == 0 || c == 13 || c == 14 || !isNumber)
                EXPECT_EQ(got.toString(), text);
            else {
                ASSERT_TRUE(got.isDouble());
                EXPECT_EQ(got.toDouble(), number);
            }
        }
    }
    EXPECT_EQ(book.value(u"max_row").toInt(), 13 + 5);

    // The fixed part with the project's data.
    const QString region = QStringLiteral("  地区: 北<京&\"-上'海   ");
    EXPECT_EQ(cells.value(u"A1").toString(), QStringLiteral("排水管道计算表"));
    EXPECT_TRUE(cells.value(u"A2").toString().startsWith(QStringLiteral("编制单位:         股份有限公司")));
    EXPECT_EQ(cells.value(u"A5").toString(), QStringLiteral("  默认重现期P(年): P=3年  "));
    EXPECT_EQ(cells.value(u"A7").toString(), region + QStringLiteral("   默认管材: HDPE双壁波纹管 <SN8> & \"A\""));
    EXPECT_EQ(cells.value(u"A8").toString(), QStringLiteral("  暴雨强度公式: q=2001(1+0.811lgP)/(t+8)^0.711 <t≤120> "));
    EXPECT_EQ(cells.value(u"A13").toString(), QStringLiteral("设计管段\n编号"));
    EXPECT_EQ(cells.value(u"P13").toString(), QStringLiteral("内径mm\n（沟宽×水深m）"));
    EXPECT_EQ(cells.value(u"S13").toString(), QStringLiteral("排水能力Q'\n（升/秒）"));

    // Look and print layout.
    const QJsonObject formats = book.value(u"formats").toObject();
    EXPECT_EQ(formats.value(u"B14").toString(), QStringLiteral("0.00_);[Red]\\(0.00\\)"));
    EXPECT_EQ(formats.value(u"C14").toString(), QStringLiteral("0.0000_);[Red]\\(0.0000\\)"));
    EXPECT_EQ(formats.value(u"D14").toString(), QStringLiteral("0.000_);[Red]\\(0.000\\)"));
    EXPECT_EQ(formats.value(u"E14").toString(), QStringLiteral("0.0_);[Red]\\(0.0\\)"));
    EXPECT_EQ(formats.value(u"A14").toString(), QStringLiteral("@"));
    const QJsonArray merged = book.value(u"merged").toArray();
    EXPECT_EQ(merged.size(), 12);
    EXPECT_TRUE(merged.contains(QStringLiteral("A5:T5")));
    EXPECT_EQ(book.value(u"print_area").toString().toStdString(), "$A$1:$T$18");
    EXPECT_EQ(book.value(u"print_title_rows").toString().toStdString(), "$13:$13");
    EXPECT_EQ(book.value(u"orientation").toString(), QStringLiteral("landscape"));
    EXPECT_EQ(book.value(u"paper").toInt(), 9);
    EXPECT_TRUE(book.value(u"fit_to_page").toBool());
    EXPECT_EQ(book.value(u"row13_height").toDouble(), 45);
    EXPECT_EQ(book.value(u"width_N").toDouble(), 14.75);
    EXPECT_EQ(book.value(u"title_font").toArray(), (QJsonArray{QStringLiteral("华文仿宋"), true, 14}));
    EXPECT_EQ(book.value(u"title").toString(), QStringLiteral("雨水水力计算表"));
    EXPECT_EQ(book.value(u"sheets").toArray(), QJsonArray{QStringLiteral("Sheet1")});
}

// The parts of a finished book, unpacked.
class BookParts
{
public:
    explicit BookParts(const QByteArray& book) { extractZipToFolder(book, m_dir.path(), 64 << 20); }
    QString text(const QString& part) const { return QString::fromUtf8(readAll(m_dir.filePath(part))); }
    bool has(const QString& part) const { return QFile::exists(m_dir.filePath(part)); }

private:
    QTemporaryDir m_dir;
};

struct IndexCase
{
    const char* name;
    int segments;
    int stringCount;
    int lastRow;
    int material, diameter, number; // string indexes of the last segment
};

void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalcBookIndexes : public testing::TestWithParam<IndexCase>
{
};

TEST_P(CalcBookIndexes, CountsAndIndexesFollowTheSegments)
{
    const IndexCase& c = GetParam();
    QList<QStringList> rows = chain().mid(0, c.segments + 1);
    const BookParts parts(buildCalcBook(rows, info()));
    const QString strings = parts.text(QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("count=\"%1\" uniqueCount=\"%1\"").arg(c.stringCount)));
    EXPECT_EQ(strings.count(QStringLiteral("<si>")), c.stringCount);
    const QString sheet = parts.text(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString last = QString::number(c.lastRow);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"%1\" spans=\"1:29\" ht=").arg(last)));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"%1\"").arg(c.lastRow + 1)));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A%1\" s=\"11\" t=\"s\"><v>%2</v></c>").arg(last).arg(c.number)));
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<c r=\"N%1\" s=\"16\" t=\"s\"><v>%2</v></c>").arg(last).arg(c.material)));
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<c r=\"O%1\" s=\"17\" t=\"s\"><v>%2</v></c>").arg(last).arg(c.diameter)));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<dimension ref=\"A1:T%1\"/>").arg(last)));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<!--")));
    EXPECT_FALSE(parts.has(QStringLiteral("xl/Row_sharedStrings.xml")));
    EXPECT_FALSE(parts.has(QStringLiteral("xl/worksheets/Row_sheet1.xml")));
}

INSTANTIATE_TEST_SUITE_P(Segments, CalcBookIndexes,
                         testing::Values(IndexCase{"OneSegment", 1, 34, 14, 31, 32, 33},
                                         IndexCase{"ThreeSegments", 3, 40, 16, 37, 38, 39}),
                         [](const testing::TestParamInfo<IndexCase>& i) { return std::string(i.param.name); });

TEST(CalcBook, NonNumbersAreInlineStringsOrEmptyAndWrappedRowsTaller)
{
    const BookParts parts(buildCalcBook(chain(), info()));
    const QString sheet = parts.text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(
        QStringLiteral("<c r=\"P16\" s=\"15\" t=\"inlineStr\"><is><t xml:space=\"preserve\">0.4×0.5</t></is></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D18\" s=\"14\"/>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B14\" s=\"12\"><v>50.00</v></c>")));
    // A material name that wraps gets a two-line row, a short one the default height.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"14\" spans=\"1:29\" ht=\"26.25\" customHeight=\"1\">")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"18\" spans=\"1:29\" ht=\"14.25\" customHeight=\"1\">")));
}

TEST(CalcBook, EmptyTableAndMissingRegionAreRefused)
{
    const QList<QStringList> titleOnly{SegmentColumns::titles()};
    const QList<QStringList> blankNumber{SegmentColumns::titles(), seg({" ", "50.00"})};
    for (const auto& rows : {titleOnly, blankNumber}) {
        try {
            buildCalcBook(rows, info());
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("没有计算结果可以输出！"));
        }
    }
    CalcBookInfo noCity = info();
    noCity.city.clear();
    EXPECT_THROW(buildCalcBook(chain(), noCity), AppError);
}

// ---- damaged templates ----

using Damage = std::function<void(const QString& folder)>;

struct DamageCase
{
    const char* name;
    Damage damage; // applied to the unpacked template; empty: the archive's bytes are cut in half
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedTemplate : public testing::TestWithParam<DamageCase>
{
};

void replaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QByteArray data = readAll(path);
    ASSERT_TRUE(data.contains(from));
    data.replace(from, to);
    writeAll(path, data);
}

TEST_P(DamagedTemplate, ClearMessageNoWorkingFolderOldFileKept)
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("template.zip"));
    QFile resource(QString::fromUtf8(CalcBookTemplate));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray original = resource.readAll();
    if (GetParam().damage) {
        const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
        extractZipToFolder(original, unpacked, 64 << 20);
        GetParam().damage(unpacked);
        packFolderToZip(unpacked, templatePath);
    } else {
        writeAll(templatePath, original.left(original.size() / 2));
    }
    const QString target = dir.filePath(QStringLiteral("book.xlsx"));
    writeAll(target, "old book");

    TempRoot temp;
    try {
        writeCalcBook(target, chain(), info(), templatePath);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("计算书模板已损坏："))) << e.what();
    }
    EXPECT_EQ(temp.leftovers(), QStringList());
    EXPECT_EQ(readAll(target), QByteArray("old book"));
}

INSTANTIATE_TEST_SUITE_P(
    Template, DamagedTemplate,
    testing::Values(
        DamageCase{"Truncated", {}},
        DamageCase{"NoRowTemplate",
                   [](const QString& f) { QFile::remove(f + QStringLiteral("/xl/worksheets/Row_sheet1.xml")); }},
        DamageCase{"NoStyles", [](const QString& f) { QFile::remove(f + QStringLiteral("/xl/styles.xml")); }},
        DamageCase{"UnknownPlaceholder",
                   [](const QString& f) {
                       replaceInFile(f + QStringLiteral("/xl/sharedStrings.xml"), "<!--重现期-->", "<!--重现期P-->");
                   }},
        DamageCase{"NoSegmentPlace",
                   [](const QString& f) {
                       replaceInFile(f + QStringLiteral("/xl/worksheets/sheet1.xml"), "<!--Row_sheet1-->", "");
                   }},
        DamageCase{"BrokenXml",
                   [](const QString& f) {
                       replaceInFile(f + QStringLiteral("/xl/styles.xml"), "</styleSheet>", "</styles>");
                   }}),
    [](const testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// ---- the export button ----

class DialogUi : public RecordingUiServices
{
public:
    QString proposed;
    QString filter;
    QString getSaveFileName(const QString& caption, const QString& dir, const QString& f) override
    {
        proposed = dir;
        filter = f;
        return RecordingUiServices::getSaveFileName(caption, dir, f);
    }
};

class ExportBook : public testing::Test
{
protected:
    void SetUp() override
    {
        setUi(&m_ui);
        m_oldData = qgetenv("XDG_DATA_HOME");
        // The trash of the home folder goes where the test can see it.
        QDir(m_dir.path()).mkdir(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override
    {
        setUi(nullptr);
        if (m_oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldData);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    bool isBook(const QString& file) const { return readAll(file).startsWith("PK\x03\x04"); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : m_ui.messages)
            texts.append(m.title + QLatin1Char('|') + m.text);
        return texts;
    }

    QTemporaryDir m_dir;
    DialogUi m_ui;
    QByteArray m_oldData;
};

TEST_F(ExportBook, EmptyTableOnlyTellsSo)
{
    DetailExportBook({SegmentColumns::titles()}, info(), m_dir.path());
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("提示|没有计算结果可以输出！")));
    EXPECT_EQ(m_ui.messages.first().icon, MsgIcon::Information);
    EXPECT_TRUE(m_ui.proposed.isEmpty());
}

TEST_F(ExportBook, ProposesTheRegionNameAddsTheExtensionAndOpensTheBook)
{
    CalcBookInfo beijing = info();
    beijing.province = beijing.city = QStringLiteral("北京");
    m_ui.fileAnswers = {path("计算书")};
    DetailExportBook(chain(), beijing, m_dir.path());
    EXPECT_EQ(m_ui.proposed, path("北京-北京 室外详算结果.xlsx"));
    EXPECT_TRUE(m_ui.filter.startsWith(QStringLiteral("EXCEL表格文件（*.xlsx） (*.xlsx);;")));
    EXPECT_TRUE(isBook(path("计算书.xlsx")));
    EXPECT_FALSE(QFile::exists(path("计算书")));
    EXPECT_EQ(m_ui.opened, QStringList(path("计算书.xlsx")));
    EXPECT_TRUE(m_ui.messages.isEmpty()) << messageTexts().join(u'\n').toStdString();
}

TEST_F(ExportBook, CancelledDialogWritesNothing)
{
    DetailExportBook(chain(), info(), m_dir.path());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::AllEntries).isEmpty());
    EXPECT_TRUE(m_ui.opened.isEmpty());
}

TEST_F(ExportBook, ExistingBookGoesToTheTrashAndIsReplaced)
{
    writeAll(path("book.xlsx"), "old book");
    m_ui.fileAnswers = {path("book.xlsx")};
    DetailExportBook(chain(), info(), m_dir.path());
    EXPECT_TRUE(isBook(path("book.xlsx")));
    QStringList trashed;
    QDirIterator it(m_dir.path(), {QStringLiteral("book*.xlsx")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (readAll(file) == "old book")
            trashed.append(file);
    }
    // Where the trash lies depends on the file system of the temporary folder; the old book is kept.
    const QString trashRoots = m_dir.filePath(QStringLiteral("data/Trash"));
    if (trashed.isEmpty())
        GTEST_SKIP() << "trash outside the test folder (other file system)";
    EXPECT_TRUE(trashed.first().startsWith(trashRoots)) << trashed.first().toStdString();
    EXPECT_EQ(m_ui.opened, QStringList(path("book.xlsx")));
}

TEST_F(ExportBook, AddedExtensionNamingAnotherFileAsksFirst)
{
    writeAll(path("book.xlsx"), "other book");
    m_ui.fileAnswers = {path("book")};
    m_ui.confirmAnswers = {false};
    DetailExportBook(chain(), info(), m_dir.path());
    ASSERT_EQ(m_ui.messages.size(), 1);
    EXPECT_EQ(m_ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_TRUE(m_ui.messages.first().text.contains(QStringLiteral("已存在")));
    EXPECT_EQ(readAll(path("book.xlsx")), QByteArray("other book"));
    EXPECT_TRUE(m_ui.opened.isEmpty());

    m_ui.clear();
    m_ui.fileAnswers = {path("book")};
    m_ui.confirmAnswers = {true};
    DetailExportBook(chain(), info(), m_dir.path());
    EXPECT_TRUE(isBook(path("book.xlsx")));
}

TEST_F(ExportBook, TargetThatCannotBeTrashedOrWrittenGivesAClearMessage)
{
    // A folder in the way cannot go to the trash: only files do.
    QDir(m_dir.path()).mkdir(QStringLiteral("taken.xlsx"));
    m_ui.fileAnswers = {path("taken.xlsx")};
    DetailExportBook(chain(), info(), m_dir.path());
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("错误|创建文件不成功，请确定文件是否被占用！")));
    EXPECT_TRUE(QFileInfo(path("taken.xlsx")).isDir());

    m_ui.clear();
    m_ui.fileAnswers = {path("missing/book.xlsx")};
    DetailExportBook(chain(), info(), m_dir.path());
    ASSERT_EQ(m_ui.messages.size(), 1);
    EXPECT_EQ(m_ui.messages.first().icon, MsgIcon::Error);
    EXPECT_TRUE(m_ui.messages.first().text.startsWith(QStringLiteral("出错：无法写入文件")))
        << messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(m_ui.opened.isEmpty());
}

TEST(CalcBookName, ExtensionIsAddedOnlyWhenMissing)
{
    EXPECT_EQ(calcBookFileName(QStringLiteral("北京"), QStringLiteral("北京")),
              QStringLiteral("北京-北京 室外详算结果.xlsx"));
    EXPECT_EQ(withXlsxExtension(QStringLiteral("/d/book")), QStringLiteral("/d/book.xlsx"));
    EXPECT_EQ(withXlsxExtension(QStringLiteral("/d/book.XLSX")), QStringLiteral("/d/book.XLSX"));
    EXPECT_EQ(withXlsxExtension(QStringLiteral("/d/2024.05 复核")), QStringLiteral("/d/2024.05 复核.xlsx"));
}

} // namespace

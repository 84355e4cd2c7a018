/*
 * Runs the command-line program's detail command as a child process on fixture segment files and
 * checks the output lines, the saved file's encoding and line endings, the failing cases that must
 * leave no file behind, and the xlsx book option. Every run goes through detail(), which puts the
 * command name first and appends a fixed province, city, fixture database and a user-formula path
 * that does not exist. Each test therefore fixes its region and data source the same way.
 */
#include "test_config.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct DetailRun
{
    int code = -1;
    QString out;
    QString err;
};

// args is taken by value, so putting the command name first and appending the common options
// leaves the caller's list as it was.
DetailRun detail(QStringList args)
{
    args.prepend("detail");
    args << "--province" << "北京" << "--city" << "北京" << "--database" << NIMBREL_FIXTURE_DB << "--user-formulas"
         << "/nonexistent/none.txt";
    QProcess p;
    p.start(NIMBREL_CLI, args);
    // The result of waitForFinished is ignored, so a run that hangs shows up only as a failing
    // exit-code assertion.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString Three = QStringLiteral(NIMBREL_FIXTURES_DIR "/detail/three_segments.txt");

TEST(CliDetail, CalculatesAThreeSegmentFile)
{
    const DetailRun r = detail({Three});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // 21 non-empty lines are expected, and the indices below pick fixed rows; section(',', n, n)
    // returns the comma field at index n, counting from 0, so section(',', 1, 1) is the second
    // field.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_TRUE(lines.at(0).startsWith("室外详细计算文件，版本号1.10，"));
    EXPECT_EQ(lines.at(4), "转输面积ha,0.0000,0.5000,0.8000");
    EXPECT_EQ(lines.at(6).section(',', 1, 1), "10.000"); // t1 of the mode
    EXPECT_EQ(lines.at(17).section(',', 3, 3), "3.0");   // blank slope: the default slope
    EXPECT_TRUE(lines.at(14).contains("\"梯形明沟 n=0.013 m=2\""));
    EXPECT_TRUE(lines.at(16).section(',', 2, 2).startsWith("0.4×"));

    // With t1 = 15 the first time of concentration follows.
    const DetailRun t15 = detail({Three, "-t", "15"});
    // This split keeps empty parts, so index 6 matches the first run's row only while no blank
    // line comes before it.
    ASSERT_EQ(t15.code, 0);
    EXPECT_EQ(t15.out.split('\n').at(6).section(',', 1, 1), "15.000");
}

TEST(CliDetail, SavesGbkAndRechecksTheSavedTable)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // --save writes the table to disk, and the checks below expect CRLF endings, no UTF-8
    // byte-order mark and 21 line ends, the same count as the lines on standard output.
    ASSERT_EQ(detail({Three, "--save", out}).code, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), 21);

    // Passing the saved file back with --recheck shows that the written table reads back as valid
    // input.
    const DetailRun again = detail({out, "--recheck"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

TEST(CliDetail, FailuresWriteNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // Each failing case exits 1 and must not create its target file, whether the failure is a
    // recheck error, a file of another kind, or a recheck that comes before a book is written.
    const DetailRun recheck = detail({Three, "--recheck", "--save", out});
    EXPECT_EQ(recheck.code, 1);
    EXPECT_TRUE(recheck.err.contains("在管段\"1-2\"发现错误管径数据，请检查或先初算")) << recheck.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    const DetailRun other = detail({QStringLiteral(NIMBREL_FIXTURES_DIR "/formula_db/pipe.csv"), "--save", out});
    EXPECT_EQ(other.code, 1);
    EXPECT_TRUE(other.err.contains("该文件不是室外详细计算数据文件！！"));
    EXPECT_FALSE(QFileInfo::exists(out));

    const DetailRun failedBook = detail({Three, "--recheck", "--book", dir.filePath("bad.xlsx")});
    EXPECT_EQ(failedBook.code, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("bad.xlsx")));
}

TEST(CliDetail, WritesTheCalculationBookAfterTheCalculation)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("book.xlsx");
    const DetailRun run = detail({Three, "--book", book});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << "the book takes the place of the lines on standard output";
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every xlsx file is a ZIP archive, so its first four bytes are the ZIP local-file signature.
    EXPECT_TRUE(f.read(4) == QByteArray("PK\x03\x04", 4));
}
} // namespace

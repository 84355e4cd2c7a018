#include "test_config.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
struct CliResult
{
    int code = -1;
    QString out;
    QString err;
};

CliResult cli(QStringList args)
{
    args << "--database" << NIMBREL_FIXTURE_DB << "--user-formulas" << "/nonexistent/none.txt";
    QProcess p;
    p.start(NIMBREL_CLI, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(RainfallCli, IntensityTableOfChosenPeriodsAndDurations)
{
    const CliResult r = cli({"idf", "--province", "北京", "--city", "北京", "--periods", "2,5", "--durations", "5,60"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "t(min),2,5");
    EXPECT_TRUE(lines.at(1).startsWith("5,") && lines.at(1).endsWith(",506.13")) << lines.at(1).toStdString();
}

TEST(RainfallCli, StormAsCsvAndAsSwmm)
{
    const CliResult csv = cli({"storm", "--province", "北京", "--city", "北京", "-P", "5", "--duration", "60"});
    EXPECT_EQ(csv.code, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.at(0), "时刻(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)");

    const CliResult swmm = cli({"storm", "--province", "北京", "--city", "北京", "-P", "5", "--step", "1", "--duration",
                          "10", "--format", "swmm"});
    EXPECT_EQ(swmm.code, 0) << swmm.err.toStdString();
    EXPECT_TRUE(swmm.out.startsWith("[TIMESERIES]\n"));
    EXPECT_TRUE(swmm.out.contains("BJ_P5_D10        0:09 "));
}

TEST(RainfallCli, BadInputSaysWhyAndPrintsNothing)
{
    const QList<QStringList> cases{
        {"storm", "--province", "北京", "--city", "北京", "-P", "5", "--duration", "122"},
        {"storm", "--province", "北京", "--city", "北京", "-P", "5", "--peak", "1"},
        {"storm", "--province", "北京", "--city", "北京", "-P", "5", "--duration", "2000"},
        {"storm", "--province", "北京", "--city", "北京"},
        {"storm", "--province", "自动省", "--city", "条件市", "-P", "1"},
        {"idf", "--province", "自动省", "--city", "条件市", "--periods", "1,5"},
        {"idf", "--province", "北京", "--city", "北京", "--durations", "5,x"},
    };
    for (const QStringList& args : cases) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
}

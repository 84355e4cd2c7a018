/*
 * Runs the command-line program's listing, calc and help commands as a child process against the
 * fixture database, checking both the text and the exit code. These tests expect 0 for success, 1
 * for refused input or a failed calculation, and 2 for wrong usage. cli() appends the fixture
 * database and a user-formula path that does not exist to each argument list. It returns the exit
 * code along with standard output and standard error decoded as UTF-8.
 */
#include "test_config.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
struct CliRun
{
    int code = -1;
    QString out;
    QString err;
};

// The caller supplies the command and its options, and the result of the 60-second wait is
// ignored.
CliRun cli(QStringList args)
{
    args << "--database" << NIMBREL_FIXTURE_DB << "--user-formulas"
         << "/nonexistent/none.txt";
    QProcess p;
    p.start(NIMBREL_CLI, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(Cli, ListsRegionsAndFormulasInBoxOrder)
{
    const CliRun provinces = cli({"provinces"});
    EXPECT_EQ(provinces.code, 0);
    // This split keeps the trailing empty piece, which does not affect contains().
    EXPECT_TRUE(provinces.out.split('\n').contains("北京"));

    const CliRun cities = cli({"cities", "自动省"});
    EXPECT_EQ(cities.code, 0);
    // The cities must appear in a fixed order and not sorted, because the first three are matched
    // as an exact prefix.
    EXPECT_TRUE(cities.out.startsWith("查表市\n插值市\n单式市\n")) << cities.out.toStdString();

    const CliRun formulas = cli({"formulas", "自动省", "条件市"});
    EXPECT_EQ(formulas.code, 0);
    // The whole formulas output is compared exactly, including the four-space indents and the
    // closing line about choosing by P and t.
    EXPECT_EQ(formulas.out, "公式一 P小于10年\n    q=1500(1+0.8lgP)/(t+6)^0.7 (L/s.ha)\n    适用条件：P≥2|P<10\n"
                            "公式二 P不小于10年\n    q=1700(1+0.7lgP)/(t+7)^0.72 (L/s.ha)\n    适用条件：P≥10\n"
                            "按P-t自动选择：采用第一个满足适用条件的公式\n");

    const CliRun pipes = cli({"pipes"});
    EXPECT_EQ(pipes.code, 0);
    // At least 8 pipe entries are expected, and none of the ditch entries.
    EXPECT_GE(pipes.out.split('\n', Qt::SkipEmptyParts).size(), 8);
    EXPECT_FALSE(pipes.out.contains("明沟")) << "ditch entries belong to the outdoor modes only";

    EXPECT_EQ(cli({"cities", "没有的省"}).code, 1);
    // An unknown province exits 1, while an unknown command exits 2.
    EXPECT_EQ(cli({"nonsense"}).code, 2);
}

TEST(Cli, CalculatesLikeTheWindow)
{
    // With P = 5, t = 5 and mode 3, the expected intensity line fixes the formula's result to
    // three decimals.
    const CliRun r = cli({"calc", "--province", "北京", "--city", "北京", "-P", "5", "-t", "5", "--mode", "3"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("计算过程：\n暴雨强度公式：\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\n"));
    EXPECT_TRUE(r.out.contains("        暴雨强度 q = 506.133(L/S.ha) = 182(mm/H)\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[管道计算(充满度1.0)]\n"));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    const CliRun ditch = cli({"calc", "--province", "北京", "--city", "北京", "--mode", "3", "--material", "梯形明沟",
                              "--side-slope", "1.5"});
    EXPECT_EQ(ditch.code, 0) << ditch.err.toStdString();
    EXPECT_TRUE(ditch.out.contains("[明沟计算]\n"));
    EXPECT_TRUE(ditch.out.contains("边坡系数 = 1.5"));
}

TEST(Cli, RejectedInputAndErrorsExitNonZero)
{
    const CliRun bad = cli({"calc", "--province", "北京", "--city", "北京", "-P", "0"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(bad.err.trimmed(), "出错：[重现期P]数值有误，请检查！");

    // A calculation that fails partway prints the text built so far on standard output and the
    // reason on standard error.
    const CliRun fail = cli({"calc", "--province", "自动省", "--city", "单式市", "-P", "3"});
    EXPECT_EQ(fail.code, 1);
    EXPECT_EQ(fail.out, "计算过程：\n") << "the text built so far";
    EXPECT_TRUE(fail.err.startsWith("出错：")) << fail.err.toStdString();

    // The warning goes to standard error while the calculation still succeeds with exit 0.
    const CliRun warn = cli({"calc", "--province", "自动省", "--city", "插值市", "--main-formula-only", "-P", "5"});
    EXPECT_EQ(warn.code, 0);
    EXPECT_TRUE(warn.err.contains("自动省-插值市 不包含总公式!\n总公式优先选项已取消！")) << warn.err.toStdString();
    EXPECT_TRUE(warn.out.startsWith("计算过程：\n"));

    // P = 1 meets neither formula of this city (the conditions listed above are P≥2 and P≥10), so
    // no formula applies and the run exits 1.
    const CliRun none = cli({"calc", "--province", "自动省", "--city", "条件市", "-P", "1"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err.trimmed(), "没有对应的公式");
}

TEST(Cli, HelpShowsEveryCommandAndOptionWithItsDefault)
{
    const CliRun all = cli({"--help"});
    EXPECT_EQ(all.code, 0);
    EXPECT_TRUE(all.err.isEmpty()) << all.err.toStdString();
    EXPECT_EQ(cli({"-h"}).out, all.out);
    EXPECT_EQ(cli({"help"}).out, all.out);
    // Each command in the overview must appear after a newline and a two-space indent.
    for (const char* command : {"provinces", "cities 省", "formulas 省 市", "pipes", "calc --province 省"})
        EXPECT_TRUE(all.out.contains(QStringLiteral("\n  ") + QString::fromUtf8(command))) << command;

    const CliRun calc = cli({"calc", "--help"});
    EXPECT_EQ(calc.code, 0);
    EXPECT_EQ(cli({"help", "calc"}).out, calc.out);
    EXPECT_TRUE(all.out.contains(QStringLiteral("    --no-inner ")));
    // One block per option, each with its default (or "required") in both languages.
    const QString options = calc.out.section(QStringLiteral("公共选项"), 0, 0);
    QStringList blocks;
    for (const QString& line : options.split('\n')) {
        if (line.startsWith(QStringLiteral("    -")))
            blocks << line;
        else if (!blocks.isEmpty() && line.startsWith(QStringLiteral("      ")))
            blocks.last() += line;
    }
    for (const char* option : {"--province", "--city", "--formula", "--mode", "-P", "-t", "-F", "--psi", "-k", "-n",
                               "--material", "--no-inner", "--slope", "--hanging-slope", "--ditch-width",
                               "--ditch-roughness", "--side-slope", "--main-formula-only"}) {
        // The trailing space keeps a short option such as -n from matching a longer option that
        // starts with the same characters.
        const auto block = std::find_if(blocks.cbegin(), blocks.cend(), [option](const QString& b) {
            return b.startsWith(QStringLiteral("    ") + QString::fromUtf8(option) + QLatin1Char(' '));
        });
        ASSERT_NE(block, blocks.cend()) << option;
        EXPECT_TRUE((block->contains(QStringLiteral("默认")) && block->contains(QStringLiteral("default"))) ||
                    (block->contains(QStringLiteral("必需")) && block->contains(QStringLiteral("required"))))
            << block->toStdString();
    }
    // The common option --database must still appear in calc's help, with its argument name.
    EXPECT_TRUE(calc.out.contains(QStringLiteral("--database 文件")));
}

TEST(Cli, WrongUsageIsNamedInChinese)
{
    // Usage errors exit 2 with nothing on standard output and a message that names the missing
    // option, the unknown option, the invalid mode or the unknown command.
    const CliRun missing = cli({"calc", "--city", "北京"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("出错：calc 命令缺少选项 --province"))) << missing.err.toStdString();

    const CliRun unknown = cli({"calc", "--province", "北京", "--city", "北京", "--colour", "red"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("出错：calc 命令没有选项 --colour"))) << unknown.err.toStdString();

    const CliRun mode = cli({"calc", "--province", "北京", "--city", "北京", "--mode", "4"});
    EXPECT_EQ(mode.code, 2);
    EXPECT_TRUE(mode.err.startsWith(QStringLiteral("出错：--mode 只能是"))) << mode.err.toStdString();

    const CliRun command = cli({"cacl"});
    EXPECT_EQ(command.code, 2);
    EXPECT_TRUE(command.err.startsWith(QStringLiteral("出错：没有命令 cacl\n用法："))) << command.err.toStdString();
}

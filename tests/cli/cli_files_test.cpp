// What the command line does with hostile input files and numbers, and what it leaves behind.
#include "db_builder.h"
#include "test_config.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CliResult
{
    int code = -1;
    QString out;
    QString err;
    // The time from start to finish is measured in the test process, so it includes the time the
    // program takes to start.
    qint64 ms = 0;
};

// Runs the CLI with its temporary folder in tmp (when given).
CliResult runCli(const QStringList& args, const QString& tmp = {})
{
    QProcess p;
    // TMPDIR is set only when tmp is given, which lets a test inspect a private temporary folder;
    // otherwise the child inherits the test's environment unchanged.
    if (!tmp.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
    }
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral(NIMBREL_CLI), args);
    // After 30 seconds the child is killed and reaped, so a hanging program ends the call instead
    // of blocking the test, and its elapsed time passes the limits checked below.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            timer.elapsed()};
}

// These are the common calc options: a fixed region, the fixture database and a user-formula path
// that does not exist, with extra appended after them.
QStringList calcArgs(const QStringList& extra)
{
    return QStringList{"calc", "--province", "北京", "--city", "北京", "--database", NIMBREL_FIXTURE_DB,
                       "--user-formulas", "/nonexistent/none.txt"} +
           extra;
}

struct OverflowCase
{
    const char* name;
    QStringList args;
};

class CliOverflow : public testing::TestWithParam<OverflowCase>
{
};

TEST_P(CliOverflow, ExitsWithMessageInsteadOfInfinity)
{
    // Each case passes one value of 1e308, close to the largest double, so the calculation
    // overflows; the program must stop with exit 1 and an overflow message instead of printing an
    // infinite value.
    const CliResult r = runCli(calcArgs(GetParam().args));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("出错：浮点运算溢出：")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("INF", Qt::CaseInsensitive)) << r.out.toStdString();
}

// The lambda turns each case's name into the test name, for example
// Inputs/CliOverflow.ExitsWithMessageInsteadOfInfinity/Area.
INSTANTIATE_TEST_SUITE_P(Inputs, CliOverflow,
                         testing::Values(OverflowCase{"Area", {"--mode", "3", "-F", "1e308"}},
                                         OverflowCase{"RunoffCoefficient", {"--mode", "3", "--psi", "1e308"}},
                                         OverflowCase{"FlowCorrection", {"--mode", "1", "-k", "1e308"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliNumbers, HugeButFiniteResultStays)
{
    // A slope of 1e308 still gives a finite result, so only infinite values may be refused, not
    // merely large ones.
    const CliResult r = runCli(calcArgs({"--mode", "3", "--slope", "1e308"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("排水能力 = ")) << r.out.toStdString();
}

// Devices and FIFOs are refused at once with a reason: no endless read, no hang.
struct FileCase
{
    const char* name;
    const char* option;
    bool fifo; // else /dev/zero
};

class CliInputFile : public testing::TestWithParam<FileCase>
{
};

TEST_P(CliInputFile, NoRegularFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    QString path = QStringLiteral("/dev/zero");
    if (GetParam().fifo) {
        path = dir.filePath(QStringLiteral("fifo"));
        // mkfifo makes a named pipe that has no writer, and opening it for reading blocks until a
        // writer appears, so only a prompt refusal keeps the run inside the time limit.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    QStringList args{"provinces", "--database", NIMBREL_FIXTURE_DB, "--user-formulas", "/nonexistent/none.txt"};
    // The path replaces the value right after the option named by the case; both options are in
    // the list, so indexOf always finds one.
    args[args.indexOf(QString::fromUtf8(GetParam().option)) + 1] = path;
    const CliResult r = runCli(args, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("出错：")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("不是普通文件")) << r.err.toStdString();
    // 20 seconds is below runCli's 30-second kill, so a run that had to be killed also fails this
    // check.
    EXPECT_LT(r.ms, 20000);
}

INSTANTIATE_TEST_SUITE_P(Files, CliInputFile,
                         testing::Values(FileCase{"DatabaseDevice", "--database", false},
                                         FileCase{"DatabaseFifo", "--database", true},
                                         FileCase{"UserFormulasDevice", "--user-formulas", false},
                                         FileCase{"UserFormulasFifo", "--user-formulas", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliDatabase, OtherVersionIsNamedOnStandardError)
{
    QTemporaryDir dir;
    // The options table of the new database holds a version that differs from the program's, and
    // the message must name both versions.
    const QString db = buildTestDatabase(dir.path() + "/old", {{"options", "value\n2.14\n2026/01/01\n"}});
    ASSERT_FALSE(db.isEmpty());
    const CliResult r = runCli({"provinces", "--database", db}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), "出错：公式数据库的版本（2.14）与程序版本（2.15）不符");
}

// The database copy of a killed program must not stay in the temporary folder.
TEST(CliDatabase, KilledProgramLeavesNoCopy)
{
    QTemporaryDir tmp;
    QTemporaryDir data;
    // A long user formula file keeps the program busy after the database is open.
    QByteArray lines = "// comment\r\n";
    // Each line gets its own code and province through i, so the file grows large without
    // repeating an entry.
    for (int i = 0; i < 200000; ++i)
        lines += "900" + QByteArray::number(i) + "|Province" + QByteArray::number(i) + "|City|16|1|0|1|5|0.7\r\n";
    const QString userFile = data.filePath(QStringLiteral("user.txt"));
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
    f.close();

    bool killedWhileOpen = false;
    // Up to five attempts are made, because a run may finish, or hold its copy too briefly, before
    // the poll sees it.
    for (int attempt = 0; attempt < 5 && !killedWhileOpen; ++attempt) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NIMBREL_CLI),
                {"provinces", "--database", NIMBREL_FIXTURE_DB, "--user-formulas", userFile});
        ASSERT_TRUE(p.waitForStarted());
        // Wait until the program works on its copy, then kill it. The copy has no name by then
        // (the link of its descriptor reads "… (deleted)"), so nothing can stay behind.
        const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
        QElapsedTimer timer;
        timer.start();
        // The loop polls the child's open descriptors every millisecond until one links to a file
        // beginning with tmp in the private folder whose name is already removed; it stops after
        // 60 seconds or when the program ends.
        while (!killedWhileOpen && !p.waitForFinished(1) && timer.elapsed() < 60000) {
            for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                char target[4096];
                // readlink does not terminate the buffer, so only n bytes are used, and a failed
                // call (n = -1, for example when the descriptor has just been closed) gives an
                // empty link.
                const ssize_t n = ::readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target - 1);
                const QString link = QString::fromLocal8Bit(target, n > 0 ? n : 0);
                if (link.startsWith(tmp.path() + QStringLiteral("/tmp")) && link.endsWith(QStringLiteral(" (deleted)"))) {
                    ::kill(pid_t(p.processId()), SIGKILL);
                    killedWhileOpen = true;
                    break;
                }
            }
        }
        p.waitForFinished();
    }
    ASSERT_TRUE(killedWhileOpen) << "the program never worked on an unnamed copy";
    // Hidden files are listed too, so a copy whose name starts with a dot would also fail the
    // test.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST(CliDatabase, TwoProgramsAtOnceBothCalculate)
{
    QTemporaryDir tmp;
    QList<QProcess*> runs;
    // Two calc runs share one temporary folder at the same time, and both must succeed without
    // leaving a file in it.
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(NIMBREL_CLI), calcArgs({"--mode", "3"}));
        runs << p;
    }
    for (QProcess* p : runs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_TRUE(p->readAllStandardOutput().startsWith("计算过程："));
        delete p;
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

// Check, download, verification and installation through a loopback HTTP server.
#include "app_config.h"
#include "app_error.h"
#include "file_helpers.h"
#include "loopback_http_server.h"
#include "test_config.h"
#include "update_install.h"
#include "update_kit.h"
#include "update_signature.h"
#include "updater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Creates one QCoreApplication for the whole test process, and only if none exists yet. The static
// initializer runs once, so every later call does nothing; argc and argv are static because
// QCoreApplication keeps references to them for as long as it lives.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "update_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Turns the case's C string into the std::string that gtest uses as the name of a parameterized
// case.
std::string caseName(const char* name)
{
    return name;
}

// The server serves the check reply on this path, and the tests compare the request line and the
// list of requested paths against it.
const QString CheckPath = QStringLiteral("/zb_users/upload/nimbrel/update.php");

// Holds an executable program (mode 0100755, a regular file with rwxr-xr-x), a picture whose name
// is not ASCII, and an update.ini that lists both with CRLF line ends and a backslash separator.
// The end-to-end test expects both files to be replaced.
QByteArray goodArchive()
{
    return makeZip({{"stormcalc", "new program", 0100755},
                    {"res/北京.jpg", "new picture"},
                    {"update.ini", "stormcalc\r\nres\\北京.jpg\r\n"}});
}

class UpdaterTest : public testing::Test
{
protected:
    // Each test gets a new server and a program folder holding the old program, the old picture
    // and a user file that no archive contains, so a test can check that the user file survives.
    void SetUp() override
    {
        ensureApplication();
        m_server = std::make_unique<LoopbackHttpServer>();
        writeAll(app() + "/stormcalc", "old program");
        writeAll(app() + QStringLiteral("/res/北京.jpg"), "old picture");
        writeAll(app() + QStringLiteral("/自定义暴雨强度公式.txt"), "user formulas");
    }

    // The program folder lies inside m_dir, which is removed together with the fixture.
    QString app() const { return m_dir.filePath("app"); }

    // Running version 2.15 makes the 2.16 reply of publish() count as newer. startProgram records
    // the path instead of launching anything and reports success, so tests read m_started to see
    // whether and what was started.
    UpdateSettings settings()
    {
        UpdateSettings s;
        s.checkUrl = m_server->url(CheckPath);
        s.appPath = app() + "/";
        s.publicKeyHex = m_key.publicHex();
        s.runningVersion = QStringLiteral("2.15");
        s.programName = QStringLiteral("stormcalc");
        s.oldFiles = builtInOldFiles();
        s.timeoutMs = 5000;
        s.startProgram = [this](const QString& path) {
            m_started.append(path);
            return true;
        };
        return s;
    }

    // Publishes archive as /u.zip with the signature file sig (default: signed by the test key).
    void publish(const QByteArray& archive, const QByteArray& sig = QByteArray("sign"))
    {
        // sig "none" serves no signature file, "sign" serves one made with m_key, and any other
        // bytes are served as they are. The check reply gives the version, the archive address and
        // the notes, then the end mark "@@@@" (the NoMark case shows that a reply without it is
        // rejected).
        m_server->serve(QStringLiteral("/u.zip"), archive);
        if (sig != "none")
            m_server->serve(QStringLiteral("/u.zip.sig"), sig == "sign" ? m_key.signatureFile(archive) : sig);
        m_server->serve(CheckPath, ("2.16\r\n" + m_server->url("/u.zip") + "\r\n新版本说明\r\n@@@@").toUtf8());
    }

    // finished turns true only when installFinished arrives; value and maximum keep the last
    // progress signal.
    struct Outcome
    {
        bool finished = false;
        bool ok = false;
        QString error;
        qint64 value = 0;
        qint64 maximum = 0;
    };

    // Runs an installation to its end; during, if given, runs once the archive was requested.
    Outcome install(Updater& updater, const std::function<void()>& during = {})
    {
        Outcome o;
        QEventLoop loop;
        QObject::connect(&updater, &Updater::installFinished, &loop,
                         [&](bool ok, const QString& error, const QStringList&) {
                             // The whole struct is reassigned here, so the progress fields are
                             // copied back in to keep them.
                             o = {true, ok, error, o.value, o.maximum};
                             loop.quit();
                         });
        QObject::connect(&updater, &Updater::progressChanged, &loop, [&](qint64 value, qint64 maximum) {
            o.value = value;
            o.maximum = maximum;
        });
        // If the install never finishes, this 20 s guard ends the loop, and the test sees finished
        // still false instead of hanging.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        // Every 5 ms, checks whether the server has seen the archive request, then stops itself
        // and runs during exactly once; the cancel test uses this to act mid-download.
        QTimer poll;
        if (during) {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (m_server->paths.contains(QStringLiteral("/u.zip"))) {
                    poll.stop();
                    during();
                }
            });
            poll.start(5);
        }
        // The install uses the archive address taken from this check reply, so the check has to
        // succeed first.
        const UpdateCheck check = updater.checkAndWait();
        EXPECT_TRUE(check.ok) << qPrintable(check.error);
        updater.install(check.reply.archiveUrl);
        // If installFinished already came inside install(), entering the loop would only wait for
        // the guard, so the loop is skipped.
        if (!o.finished)
            loop.exec();
        return o;
    }

    QTemporaryDir m_dir;
    TestKey m_key;
    std::unique_ptr<LoopbackHttpServer> m_server;
    QStringList m_started;
};

TEST_F(UpdaterTest, CheckSendsTheRequestSettingsAndReadsTheReply)
{
    // The address in this reply is never downloaded; only the request and the parsing of the reply
    // are checked.
    m_server->serve(CheckPath, "2.16\r\nhttp://127.0.0.1/u.zip\r\n新增城市\r\n@@@@");
    Updater updater(settings());
    const UpdateCheck check = updater.checkAndWait();
    ASSERT_TRUE(check.ok) << qPrintable(check.error);
    EXPECT_TRUE(check.newer);
    EXPECT_EQ(check.reply.notes, QStringList{QStringLiteral("新增城市")});
    // Exactly one request has to reach the server, and its head has to carry the request line and
    // the User-Agent and Accept headers below.
    ASSERT_EQ(m_server->requests.size(), 1);
    const QByteArray head = m_server->requests.first();
    EXPECT_TRUE(head.startsWith("GET " + CheckPath.toUtf8() + " HTTP/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: QelvandraUpdate\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
}

// Describes one check the server answers badly: body, mode and status go to the server, and
// message is a fragment the error has to contain.
struct CheckFailure
{
    const char* name;
    QByteArray body;
    LoopbackHttpServer::Mode mode;
    int status;
    const char* message;
};

// ctest lists the case by its name.
void PrintTo(const CheckFailure& c, std::ostream* os)
{
    *os << c.name;
}

class CheckFailureTest : public UpdaterTest, public testing::WithParamInterface<CheckFailure>
{
};

TEST_P(CheckFailureTest, ClearMessage)
{
    const CheckFailure& c = GetParam();
    m_server->serve(CheckPath, c.body, c.mode, c.status);
    UpdateSettings s = settings();
    // A short timeout lets the Stalls case fail in 0.3 s instead of 5 s.
    s.timeoutMs = 300;
    Updater updater(s);
    const UpdateCheck check = updater.checkAndWait();
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.error.contains(QString::fromUtf8(c.message))) << qPrintable(check.error);
}

// The cases cover a reply without the end mark, a 10 MiB reply, a server that never answers and a
// 404 status.
INSTANTIATE_TEST_SUITE_P(
    Update, CheckFailureTest,
    testing::Values(CheckFailure{"NoMark", "2.16\r\nu\r\n", LoopbackHttpServer::Mode::Normal, 200, "@@@@"},
                    CheckFailure{"TenMegabytes", QByteArray(10 * 1024 * 1024, 'x') + "@@@@",
                                 LoopbackHttpServer::Mode::Normal, 200, "过大"},
                    CheckFailure{"Stalls", "", LoopbackHttpServer::Mode::Stall, 200, "超时"},
                    CheckFailure{"NotFound", "gone", LoopbackHttpServer::Mode::Normal, 404, "无法检查更新"}),
    [](const testing::TestParamInfo<CheckFailure>& info) { return caseName(info.param.name); });

TEST_F(UpdaterTest, CheckAddressMustBeHttp)
{
    UpdateSettings s = settings();
    // A file: address has to be refused, and the error has to mention http.
    s.checkUrl = QStringLiteral("file:///etc/passwd");
    Updater updater(s);
    const UpdateCheck check = updater.checkAndWait();
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.error.contains(QStringLiteral("http"))) << qPrintable(check.error);
}

TEST_F(UpdaterTest, GoodSignedUpdateInstalledEndToEnd)
{
    // Both the archive and its signature are served, the signature made with the test key, so
    // every step should succeed.
    publish(goodArchive());
    Updater updater(settings());
    const Outcome o = install(updater);
    ASSERT_TRUE(o.ok) << qPrintable(o.error);
    EXPECT_EQ(readAll(app() + "/stormcalc"), "new program");
    // The executable bit comes from the mode stored in the archive entry.
    EXPECT_TRUE(QFileInfo(app() + "/stormcalc").permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(app() + QStringLiteral("/res/北京.jpg")), "new picture");
    EXPECT_EQ(readAll(app() + QStringLiteral("/自定义暴雨强度公式.txt")), "user formulas");
    EXPECT_EQ(m_started, QStringList{app() + "/stormcalc"});
    // The order shows that the signature is fetched after the archive.
    EXPECT_EQ(m_server->paths, (QStringList{CheckPath, "/u.zip", "/u.zip.sig"}));
    // The downloaded archive has to be deleted after installing.
    EXPECT_FALSE(QFile::exists(updater.archivePath()));
    // Progress has to end at its maximum.
    EXPECT_EQ(o.value, o.maximum);
    EXPECT_GT(o.maximum, 1000000);
}

// key "-" keeps the test key from settings(), and an empty key means no public key is set.
struct BadUpdate
{
    const char* name;
    std::function<QByteArray()> archive;
    const char* signature; // "sign": signed by the test key, "other": by another key, "none": not served
    LoopbackHttpServer::Mode mode;
    const char* message;
    QString key = QStringLiteral("-");
};

// ctest lists the case by its name.
void PrintTo(const BadUpdate& c, std::ostream* os)
{
    *os << c.name;
}

class BadUpdateTest : public UpdaterTest, public testing::WithParamInterface<BadUpdate>
{
};

// Each bad update: a clear message, and the program folder exactly as before.
TEST_P(BadUpdateTest, ProgramFolderUnchanged)
{
    const BadUpdate& c = GetParam();
    const QByteArray archive = c.archive();
    QByteArray sig = c.signature;
    // "other" makes a well-formed signature with a newly made key, so only the key mismatch can
    // cause the failure.
    if (sig == "other")
        sig = TestKey().signatureFile(archive);
    publish(archive, sig);
    // publish() served the archive normally; serving it again replaces it with the failing mode
    // while the signature and the check reply stay.
    if (c.mode != LoopbackHttpServer::Mode::Normal)
        m_server->serve(QStringLiteral("/u.zip"), archive, c.mode);
    UpdateSettings s = settings();
    s.timeoutMs = 300;
    if (c.key != QLatin1String("-"))
        s.publicKeyHex = c.key;
    // The snapshot taken before the install is compared afterwards, so any write to the program
    // folder fails the case.
    const auto before = snapshot(app());
    Updater updater(s);
    const Outcome o = install(updater);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.message))) << qPrintable(o.error);
    EXPECT_EQ(snapshot(app()), before);
    EXPECT_TRUE(m_started.isEmpty());
}

// Builds a valid archive plus one extra entry; update.ini lists only the program, so any failure
// comes from the entry itself.
QByteArray withEntry(const ZipEntry& entry)
{
    return makeZip({{"stormcalc", "new program", 0100755}, entry, {"update.ini", "stormcalc\r\n"}});
}

using Mode = LoopbackHttpServer::Mode;
// ZipSlipInside only leaves the folder once "a/../../x" is resolved, and ListLeavesFolder has
// harmless entries but an update.ini whose listed path climbs out with backslashes. Symlink uses
// mode 0120777 (symbolic link type bits), and ConnectionDropped sends a 200000-byte body that the
// server cuts off partway.
INSTANTIATE_TEST_SUITE_P(
    Update, BadUpdateTest,
    testing::Values(
        BadUpdate{"Truncated", [] { return goodArchive().left(100); }, "sign", Mode::Normal, "损坏"},
        BadUpdate{"NotZip", [] { return QByteArray("<html>not found</html>"); }, "sign", Mode::Normal, "损坏"},
        BadUpdate{"OtherKey", [] { return goodArchive(); }, "other", Mode::Normal, "签名不符"},
        BadUpdate{"ZipSlipParent",
                  [] {
                      return withEntry({"../x", "x"});
                  },
                  "sign", Mode::Normal, "不安全"},
        BadUpdate{"ZipSlipAbsolute",
                  [] {
                      return withEntry({"/etc/x", "x"});
                  },
                  "sign", Mode::Normal, "不安全"},
        BadUpdate{"ZipSlipInside",
                  [] {
                      return withEntry({"a/../../x", "x"});
                  },
                  "sign", Mode::Normal, "不安全"},
        BadUpdate{"Symlink",
                  [] {
                      return withEntry({"link", "/etc/passwd", 0120777});
                  },
                  "sign", Mode::Normal, "符号链接"},
        BadUpdate{"ListLeavesFolder",
                  [] {
                      return makeZip({{"stormcalc", "new"}, {"update.ini", "stormcalc\r\n..\\..\\x\r\n"}});
                  },
                  "sign", Mode::Normal, "不安全"},
        BadUpdate{"NoSignature", [] { return goodArchive(); }, "none", Mode::Normal, "签名"},
        BadUpdate{"MalformedSignature", [] { return goodArchive(); }, "c2lnbmF0dXJl\n", Mode::Normal, "签名格式"},
        BadUpdate{"NoPublicKey", [] { return goodArchive(); }, "sign", Mode::Normal, "没有设置", ""},
        BadUpdate{"ServerStalls", [] { return goodArchive(); }, "sign", Mode::Stall, "超时"},
        BadUpdate{"ConnectionDropped", [] { return QByteArray(200000, 'z'); }, "sign", Mode::DropHalfway,
                  "无法下载升级包"}),
    [](const testing::TestParamInfo<BadUpdate>& info) { return caseName(info.param.name); });

TEST_F(UpdaterTest, CancelDuringDownloadChangesNothing)
{
    publish(goodArchive());
    // The archive download stalls, so the cancel is sure to arrive while it is still running.
    m_server->serve(QStringLiteral("/u.zip"), goodArchive(), LoopbackHttpServer::Mode::Stall);
    const auto before = snapshot(app());
    Updater updater(settings());
    // Cancelling has to finish the install without an error message, leave the folder unchanged
    // and never request the signature.
    const Outcome o = install(updater, [&] { updater.cancel(); });
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.error.isEmpty()) << qPrintable(o.error);
    EXPECT_TRUE(updater.cancelled());
    EXPECT_EQ(snapshot(app()), before);
    EXPECT_FALSE(m_server->paths.contains(QStringLiteral("/u.zip.sig")));
}

TEST_F(UpdaterTest, MissingArchiveAddressIsAnError)
{
    Updater updater(settings());
    bool ok = true;
    QString error;
    QEventLoop loop;
    QObject::connect(&updater, &Updater::installFinished, &loop, [&](bool done, const QString& e, const QStringList&) {
        ok = done;
        error = e;
        loop.quit();
    });
    // No check is run; an empty archive address goes straight to install(). The loop is entered
    // only after install() returns, so this test relies on installFinished coming from the event
    // loop and not from inside install().
    updater.install(QString());
    loop.exec();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QStringLiteral("下载地址"))) << qPrintable(error);
}

struct CliRun
{
    // Stays -1 when the program did not exit normally.
    int code = -1;
    QString out;
    QString err;
};

// Runs a program while the loopback server in this process keeps answering.
CliRun run(const QString& program, const QStringList& args)
{
    // Waits in 10 ms slices and handles events in between, because the loopback server runs in
    // this process and has to keep answering the child; it stops waiting after 60 s.
    QProcess p;
    p.start(program, args);
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(10) && clock.elapsed() < 60000)
        QCoreApplication::processEvents();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST_F(UpdaterTest, CommandLine)
{
    publish(goodArchive());
    const QString url = m_server->url(CheckPath);
    // --check prints the new version and the notes and exits with 0.
    const CliRun check = run(NIMBREL_CLI, {"update", "--check", "--url", url});
    EXPECT_EQ(check.code, 0) << qPrintable(check.err);
    EXPECT_EQ(check.out, QStringLiteral("发现新版本：2.16\n新版本说明\n"));

    // The program's key is not the test's: nothing verifies, nothing is installed.
    const auto before = snapshot(app());
    // The program checks with its built-in key, not the test key, so installing has to fail with
    // exit code 1 and leave the folder unchanged.
    const CliRun install = run(NIMBREL_CLI, {"update", "--install", "--url", url, "--folder", app()});
    EXPECT_EQ(install.code, 1);
    // The expected message depends on whether the built-in key is empty: an empty key is reported
    // as missing, and any other key as a signature mismatch.
    const QString reason = *AppConfig::UpdatePublicKey ? QStringLiteral("出错：升级包的签名不符")
                                                       : QStringLiteral("出错：程序没有设置升级包的签名公钥");
    EXPECT_TRUE(install.err.startsWith(reason)) << qPrintable(install.err);
    EXPECT_EQ(snapshot(app()), before);

    // Version 2.15 equals the running version, so this reply is reported as already the latest.
    m_server->serve(CheckPath, "2.15\r\nu\r\n@@@@");
    const CliRun latest = run(NIMBREL_CLI, {"update", "--check", "--url", url});
    EXPECT_EQ(latest.code, 0);
    EXPECT_EQ(latest.out, QStringLiteral("已经是最新版本了\n"));

    // Without the end mark the reply is an error with exit code 1, and "update" with no option
    // exits with 2.
    m_server->serve(CheckPath, "2.16\r\nu\r\n");
    const CliRun broken = run(NIMBREL_CLI, {"update", "--check", "--url", url});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(broken.err.startsWith(QStringLiteral("出错："))) << qPrintable(broken.err);
    EXPECT_EQ(run(NIMBREL_CLI, {"update"}).code, 2);
}

// The release tools make a key pair and a ".sig" file that the program accepts.
TEST(UpdateTools, SignatureOfTheReleaseToolsVerifies)
{
    ensureApplication();
    // The release tools need the openssl command, so the test is skipped when it is not on the
    // PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "no openssl command";
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("update-key.pem"));
    const CliRun made = run(NIMBREL_TOOLS_DIR "/make_update_key", {key});
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    const QString hex = made.out.trimmed();
    // The printed public key is 64 hex digits, and --public has to print the same key from the
    // file.
    EXPECT_EQ(hex.size(), 64);
    EXPECT_EQ(run(NIMBREL_TOOLS_DIR "/make_update_key", {QStringLiteral("--public"), key}).out.trimmed(), hex);
    EXPECT_NE(run(NIMBREL_TOOLS_DIR "/make_update_key", {key}).code, 0) << "an existing key is never overwritten";

    const QString archive = dir.filePath(QStringLiteral("update.zip"));
    writeAll(archive, makeZip({{"update.ini", "stormcalc\r\n"}}));
    ASSERT_EQ(run(NIMBREL_TOOLS_DIR "/sign_update", {key, archive}).code, 0);
    const QByteArray sig = readAll(archive + QStringLiteral(".sig"));
    // The .sig file has to be exactly one line, verify against the archive and throw AppError once
    // one byte is appended.
    EXPECT_EQ(sig.count('\n'), 1);
    EXPECT_NO_THROW(verifyUpdateSignature(readAll(archive), sig, hex));
    EXPECT_THROW(verifyUpdateSignature(readAll(archive) + "x", sig, hex), AppError);
}

} // namespace

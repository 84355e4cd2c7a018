// The update window "自动升级" against a loopback server: what the check shows, 升级 and 取消.
#include "form_update.h"
#include "loopback_http_server.h"
#include "ui_services.h"
#include "update_install.h"
#include "update_kit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The path that the check address points at. publish() serves the version reply here, and
// settings() builds checkUrl from the same constant, so the two always agree.
const QString CheckPath = QStringLiteral("/zb_users/upload/nimbrel/update.php");

// Creates any missing parent folders first, so nested paths such as res/北京.jpg can be written. On
// failure, QVERIFY returns from this helper only and records the failure, so the calling test
// keeps running.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

// QTEST_MAIN runs each private slot as a test. init() and cleanup() run around every one of them,
// so each test starts with a fresh folder, server, key and recorder.
class TestFormUpdate : public QObject
{
    Q_OBJECT

private:
    // Records messages and opened addresses instead of showing them. The tests read m_ui.messages
    // to check the text, title and icon of each message.
    RecordingUiServices m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<TestKey> m_key;
    // Paths handed to startProgram, recorded so the tests can check what the installer would
    // launch without starting a process.
    QStringList m_started;

    QString app() const { return m_dir->filePath(QStringLiteral("app")); }

    // The running version is 2.15, so a reply of 2.16 counts as newer and a reply of 2.15 counts
    // as up to date. The public key comes from the same TestKey that signs the published archive.
    UpdateSettings settings()
    {
        UpdateSettings s;
        s.checkUrl = m_server->url(CheckPath);
        s.appPath = app() + QLatin1Char('/');
        s.publicKeyHex = m_key->publicHex();
        s.runningVersion = QStringLiteral("2.15");
        s.programName = QStringLiteral("stormcalc");
        s.oldFiles = builtInOldFiles();
        s.timeoutMs = 5000;
        // Reports success without starting anything, so the install path can finish inside the
        // test.
        s.startProgram = [this](const QString& path) {
            m_started.append(path);
            return true;
        };
        return s;
    }

    // Serves the archive and its signature from m_key. It also serves a check reply made of the
    // version 2.16, the archive address, one note line and the @@@@ end mark, separated by CRLF.
    // Only the archive uses mode, so Stall holds back the download while the reply and signature
    // are still served.
    void publish(const QByteArray& archive, LoopbackHttpServer::Mode mode = LoopbackHttpServer::Mode::Normal)
    {
        m_server->serve(QStringLiteral("/u.zip"), archive, mode);
        m_server->serve(QStringLiteral("/u.zip.sig"), m_key->signatureFile(archive));
        m_server->serve(CheckPath,
                        ("2.16\r\n" + m_server->url(QStringLiteral("/u.zip")) + "\r\n新增城市\r\n@@@@").toUtf8());
    }

    // The archive replaces the file whose content is "old program" with "new program", which
    // installEndsTheProgram reads back.
    static QByteArray archive()
    {
        return makeZip({{"stormcalc", "new program", 0100755}, {"update.ini", "stormcalc\r\n"}});
    }

private slots:
    // The app folder is seeded with the old program and a picture. The snapshots taken in the
    // cancel and failure tests then cover more than one file.
    void init()
    {
        setUi(&m_ui);
        m_ui.clear();
        m_started.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<LoopbackHttpServer>();
        m_key = std::make_unique<TestKey>();
        writeFile(app() + QStringLiteral("/stormcalc"), "old program");
        writeFile(app() + QStringLiteral("/res/北京.jpg"), "picture");
    }
    void cleanup()
    {
        // The server is torn down here. The temporary folder stays until the next init() replaces
        // it.
        setUi(nullptr);
        m_server.reset();
    }

    // 2.15 itself is up to date: a message and no window.
    void upToDateOpensNoWindow()
    {
        m_server->serve(CheckPath, "2.15\r\nhttp://127.0.0.1/u.zip\r\n说明\r\n@@@@");
        bool windowShown = false;
        // OpenUpdateWindow would block on a modal window. Every 20 ms the timer closes any modal
        // widget and sets the flag, so a wrongly shown window fails the test instead of hanging
        // it.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                windowShown = true;
                modal->close();
            }
        });
        watch.start(20);
        OpenUpdateWindow(nullptr, settings());
        QVERIFY(!windowShown);
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text, QStringLiteral("已经是最新版本了"));
        QCOMPARE(m_ui.messages.first().title, QStringLiteral("提示"));
        QCOMPARE(m_ui.messages.first().icon, MsgIcon::Information);
    }

    void checkShowsWindow_data()
    {
        // The message column holds the expected start of the error text; an empty value means no
        // message at all. A reply with no end mark or with a non-numeric version shows "已经是最新版本"
        // and leaves 升级 disabled. A reply with no address line leaves the notes empty and shows no
        // message.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("canInstall");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << QByteArray("2.16\r\nhttp://127.0.0.1/u.zip\r\n新增城市\r\n修正错误\r\n@@@@")
                               << QStringLiteral("新增城市\n修正错误") << true << QString();
        QTest::newRow("no end mark") << QByteArray("2.16\r\nhttp://127.0.0.1/u.zip\r\n新增城市\r\n")
                                     << QStringLiteral("已经是最新版本") << false << QStringLiteral("出错：");
        QTest::newRow("version no number") << QByteArray("新版\r\nhttp://127.0.0.1/u.zip\r\n@@@@")
                                           << QStringLiteral("已经是最新版本") << false << QStringLiteral("出错：");
        QTest::newRow("no archive address") << QByteArray("2.16@@@@") << QString() << false << QString();
    }
    void checkShowsWindow()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, notes);
        QFETCH(bool, canInstall);
        QFETCH(QString, message);
        m_server->serve(CheckPath, reply);
        TFormUpdate form(settings());
        // The check has already run when FormCreate returns, so the notes and the button state are
        // read right away.
        QVERIFY(form.FormCreate());
        QCOMPARE(form.windowTitle(), QStringLiteral("自动升级"));
        QCOMPARE(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_WhatNew"))->toPlainText(), notes);
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button_OK"))->isEnabled(), canInstall);
        if (message.isEmpty()) {
            QVERIFY(m_ui.messages.isEmpty());
        } else {
            QCOMPARE(m_ui.messages.size(), 1);
            QVERIFY(m_ui.messages.first().text.startsWith(message));
            QCOMPARE(m_ui.messages.first().title, QStringLiteral("错误"));
        }
        // Runs only when the variable names a folder. The data tag becomes the file name with
        // spaces replaced, so "no end mark" is saved as update_no_end_mark.png.
        if (!qEnvironmentVariableIsEmpty("NIMBREL_SCREENSHOTS")) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.grab().save(
                qEnvironmentVariable("NIMBREL_SCREENSHOTS") +
                QStringLiteral("/update_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        }
    }

    void installEndsTheProgram()
    {
        publish(archive());
        TFormUpdate form(settings());
        bool ended = false;
        // Sets a flag instead of quitting the test process when the install finishes.
        form.endApplication = [&] { ended = true; };
        QVERIFY(form.FormCreate());
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
        // The note about protection software is the first message, recorded as soon as 升级 is
        // clicked.
        QCOMPARE(m_ui.messages.first().text,
                 QStringLiteral("防护软件可能影响自动升级\n如不能正常升级，请关闭防护软件或直接到网站下载"));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        // Still one message, so a successful install adds none of its own.
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(!form.isVisible());
        QFile program(app() + QStringLiteral("/stormcalc"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("new program"));
        QCOMPARE(m_started, QStringList{app() + QStringLiteral("/stormcalc")});
        const auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // 取消 during the download closes the window, and the program folder is as it was.
    void cancelDuringDownloadChangesNothing()
    {
        publish(archive(), LoopbackHttpServer::Mode::Stall);
        const auto before = snapshot(app());
        TFormUpdate form(settings());
        bool ended = false;
        form.endApplication = [&] { ended = true; };
        QVERIFY(form.FormCreate());
        form.show();
        auto* ok = form.findChild<QPushButton*>(QStringLiteral("Button_OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // 升级 is disabled while the download runs, so it cannot be started twice.
        QVERIFY(!ok->isEnabled());
        // Waits until the server has received the archive request, so 取消 really lands during the
        // download.
        QTRY_VERIFY(m_server->paths.contains(QStringLiteral("/u.zip")));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button_Cancle")), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QVERIFY(form.Bool_UserAbort);
        // Gives any late completion a moment to end the program or touch files before the checks.
        QTest::qWait(100);
        QVERIFY(!ended);
        QCOMPARE(m_ui.messages.size(), 1); // only the note before the download
        QCOMPARE(snapshot(app()), before);
        QVERIFY(m_started.isEmpty());
    }

    // A bad archive: "出错：" and 升级 can be tried again; nothing changed.
    void failedInstallShowsTheError()
    {
        // An archive entry that climbs out of the app folder. The archive is signed with the test
        // key, so the error shown comes from the file names it contains.
        publish(makeZip({{"../x", "x"}, {"update.ini", "x\r\n"}}));
        const auto before = snapshot(app());
        TFormUpdate form(settings());
        QVERIFY(form.FormCreate());
        form.show();
        auto* ok = form.findChild<QPushButton*>(QStringLiteral("Button_OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // Two messages: the note before the download and the error.
        QTRY_COMPARE(m_ui.messages.size(), 2);
        QVERIFY(m_ui.messages.last().text.startsWith(QStringLiteral("出错：升级包含有不安全的文件名")));
        QCOMPARE(m_ui.messages.last().title, QStringLiteral("错误"));
        QVERIFY(form.isVisible());
        QVERIFY(ok->isEnabled());
        QCOMPARE(snapshot(app()), before);
    }
};

QTEST_MAIN(TestFormUpdate)
#include "tst_form_update.moc"

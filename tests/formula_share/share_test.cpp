/*
 * Tests the formula-sharing code. SharePackage writes a GBK-encoded information file and the
 * chosen attachments into a zip archive using a private folder. FormulaUploader posts that archive
 * to an HTTP address as a multipart file part. Package tests unpack the archive with UnpackZip and
 * compare entries byte for byte. Upload tests run a local UploadTestServer and spin a QEventLoop
 * until the uploader emits finished, then read its outcome, reply text and error text.
 */
#include "file_helpers.h"
#include "gbk.h"
#include "share_package.h"
#include "share_upload.h"
#include "upload_test_server.h"

#include "app_config.h"
#include "app_error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace FormulaShare;

namespace {

QCoreApplication& app()
{
    // Static because Qt keeps referring to argc and argv for as long as the application object
    // lives. The object is made once, only if none exists yet, and is never deleted.
    static int argc = 1;
    static char name[] = "share_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return instance ? *instance : *QCoreApplication::instance();
}

class SharePackageTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Writes data under the temporary directory and returns the full path, ready to pass as an
    // attachment.
    QString file(const QString& relative, const QByteArray& data)
    {
        const QString path = dir.filePath(relative);
        writeAll(path, data);
        return path;
    }
    QMap<QString, QByteArray> pack(const QString& memo, const QString& source, const QStringList& lines,
                                   const QStringList& attachments, QMap<QString, int>* methods = nullptr)
    {
        // Id 4711 must show up in the archive name. The archive must lie outside the share folder,
        // and the returned map holds the unpacked entries by name. methods, when given, receives
        // each entry's compression method.
        SharePackage package(dir.path());
        package.build(memo, source, lines, attachments, 4711);
        EXPECT_TRUE(package.archivePath().endsWith(QStringLiteral("/formula_share4711.zip")));
        EXPECT_FALSE(package.archivePath().startsWith(package.shareFolder() + QLatin1Char('/')));
        return UnpackZip(readAll(package.archivePath()), methods);
    }
};

TEST_F(SharePackageTest, WithoutMessageOrAttachmentOnlyTheInformationFile)
{
    const QStringList lines{QStringLiteral("// 注释"), QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65"),
                            QStringLiteral("50002|某省|某市|4369|918|0.6||8|0.65"), QStringLiteral("123|某省|某市|4369|1|1||1|1")};
    QMap<QString, int> methods;
    // Lines are written as given, including a comment line and rows of any shape. With no memo or
    // source the three header keys stay empty, every line ends in CR LF, and the entry is
    // deflated.
    const auto entries = pack(QString(), QString(), lines, {}, &methods);
    ASSERT_EQ(entries.keys(), QStringList{QStringLiteral("信息.txt")});
    EXPECT_EQ(methods.value(QStringLiteral("信息.txt")), ZIP_CM_DEFLATE);
    EXPECT_EQ(entries.first(), Gbk::encode(QStringLiteral("手机=\r\n留言=\r\n出处=\r\n") + lines.join(QStringLiteral("\r\n")) +
                                           QStringLiteral("\r\n")));
}

TEST_F(SharePackageTest, AttachmentsByNameLaterWinsVanishedSkipped)
{
    const QString a = file(QStringLiteral("a/图.png"), "first");
    const QString b = file(QStringLiteral("b/图.png"), "second");
    const QString gone = dir.filePath(QStringLiteral("c/没了.pdf"));
    // Attachments are stored under their bare file name, so the two 图.png files collide and the
    // later one in the list is kept. A path that does not exist is skipped without an error. The
    // memo and source fill the second and third header lines.
    const auto entries = pack(QStringLiteral("你好"), QStringLiteral("某市气象局 2024"), {}, {a, gone, b});
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("信息.txt"), QStringLiteral("图.png")}));
    EXPECT_EQ(entries.value(QStringLiteral("图.png")), QByteArray("second"));
    EXPECT_EQ(entries.value(QStringLiteral("信息.txt")),
              Gbk::encode(QStringLiteral("手机=\r\n留言=你好\r\n出处=某市气象局 2024\r\n")));
}

TEST_F(SharePackageTest, AttachmentNamedLikeTheInformationFileDoesNotReplaceIt)
{
    // The generated information file is kept even when an attachment has the same name.
    const QString clash = file(QStringLiteral("x/信息.txt"), "not the information");
    const auto entries = pack(QString(), QString(), {}, {clash});
    EXPECT_TRUE(entries.value(QStringLiteral("信息.txt")).startsWith("\xca\xd6\xbb\xfa=")); // 手机=
}

TEST_F(SharePackageTest, AttachmentsOverTheLimitAreRefused)
{
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes the file one byte over the limit without writing its bytes. build must
        // refuse it with a message naming 20 MB.
        ASSERT_TRUE(f.resize(AppConfig::ShareAttachmentLimitBytes + 1));
    }
    SharePackage package(dir.path());
    try {
        package.build(QString(), QString(), {}, {big}, 1000);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("20 MB"))) << e.what();
    }
}

TEST_F(SharePackageTest, FolderIsPrivateAndRemovedWithThePackage)
{
    QString folder;
    {
        SharePackage package(dir.path());
        folder = package.shareFolder();
        EXPECT_TRUE(folder.endsWith(QStringLiteral("/formula_share")));
        // The folder's parent must grant no read or write permission to group or others.
        EXPECT_EQ(QFileInfo(QFileInfo(folder).absolutePath()).permissions() &
                      (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
        package.build(QString(), QString(), {}, {}, 1234);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Destroying the package removes the share folder and also the archive outside it, so the
    // temporary directory ends up empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SharePackageTest, UnwritableTemporaryFolderIsAnError)
{
    // The base folder does not exist, so the constructor throws instead of creating it.
    EXPECT_THROW(SharePackage(dir.filePath(QStringLiteral("missing/deeper"))), AppError);
}

class UploadTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so this one comes first. The application is static,
    // so it also outlives the server and the uploader at teardown.
    QCoreApplication& m_app = app(); // before the server and the uploader
    QTemporaryDir dir;
    UploadTestServer server;
    FormulaUploader uploader;

    QString archive()
    {
        const QString path = dir.filePath(QStringLiteral("formula_share1234.zip"));
        // The bytes include CR LF and a line starting with two dashes, so the file part must be
        // sent unchanged. Each call rewrites the same file, and tests call it again to read back
        // the expected content.
        writeAll(path, QByteArray("PK\x03\x04 archive bytes \r\n--not a boundary\r\n", 42));
        return path;
    }
    // Blocks in a nested event loop until finished arrives or the 20 s guard fires, and the guard
    // still running proves finished came first. timeoutMs goes to start, and a cancelAfterMs of
    // zero or more schedules cancel after that many milliseconds.
    void run(const QString& url, int timeoutMs = 5000, int cancelAfterMs = -1)
    {
        QEventLoop loop;
        QObject::connect(&uploader, &FormulaUploader::finished, &loop, &QEventLoop::quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, &uploader, &FormulaUploader::cancel);
        uploader.start(archive(), QUrl(url), timeoutMs);
        loop.exec();
        ASSERT_TRUE(guard.isActive()) << "upload never finished";
    }
};

TEST_F(UploadTest, PostsOneFilePartAndReturnsTheReplyAsText)
{
    // The reply is UTF-8 text with markup, and replyText must return it unchanged.
    server.replyBody = QStringLiteral("<b>收到</b>，谢谢！").toUtf8();
    run(server.url());
    ASSERT_EQ(uploader.outcome(), FormulaUploader::Outcome::Replied) << uploader.errorText().toStdString();
    EXPECT_EQ(uploader.replyText(), QStringLiteral("<b>收到</b>，谢谢！"));
    EXPECT_TRUE(server.requestHead.startsWith("POST /zb_users/upload/nimbrel/upload.php "));
    EXPECT_TRUE(server.requestHead.contains("multipart/form-data"));
    QByteArray headers, content;
    ASSERT_TRUE(server.filePart(headers, content)) << server.requestBody.toStdString();
    EXPECT_TRUE(headers.contains("name=\"file\"; filename=\"formula_share1234.zip\""));
    EXPECT_TRUE(headers.contains("application/zip"));
    // archive() rewrites the same bytes, so this compares the sent part with the file content.
    EXPECT_EQ(content, readAll(archive()));
}

// status is the HTTP status the server returns, and silent makes it never answer. down replaces
// the URL with a local port that nothing listens on, and contains is text the error must include.
struct FailCase
{
    const char* name;
    int status;
    bool silent;
    bool down;
    const char* contains;
};

class UploadFailTest : public UploadTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(UploadFailTest, FailureIsReportedWithAReason)
{
    server.status = GetParam().status;
    server.silent = GetParam().silent;
    QString url = server.url();
    if (GetParam().down) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // Port 0 lets the system choose a free port, and closing the probe at once leaves nothing
        // listening there.
        url = QStringLiteral("http://127.0.0.1:%1/upload.php").arg(probe.serverPort());
        probe.close();
    }
    // The short 300 ms timeout makes the silent-server case fail quickly.
    run(url, 300);
    EXPECT_EQ(uploader.outcome(), FormulaUploader::Outcome::Failed);
    EXPECT_TRUE(uploader.errorText().contains(QString::fromUtf8(GetParam().contains)))
        << uploader.errorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Share, UploadFailTest,
                         ::testing::Values(FailCase{"ServerError", 500, false, false, "500"},
                                           FailCase{"NeverAnswers", 200, true, false, "没有响应"},
                                           FailCase{"ServerDown", 200, false, true, "无法连接服务器"}),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(UploadTest, CancelEndsQuietly)
{
    server.silent = true;
    // Cancel fires at 200 ms, well inside the 10 s timeout, so the Cancelled outcome comes from
    // cancel rather than from a timeout.
    run(server.url(), 10000, 200);
    EXPECT_EQ(uploader.outcome(), FormulaUploader::Outcome::Cancelled);
    EXPECT_TRUE(uploader.errorText().isEmpty());
}

TEST_F(UploadTest, OnlyHttpAndHttpsAreUsed)
{
    // A file URL must fail before any request is sent, so the server records nothing.
    run(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(uploader.outcome(), FormulaUploader::Outcome::Failed);
    EXPECT_FALSE(server.received());
}

} // namespace

/*
 * Drives an update from check to installation as a chain of transfers on one UpdateTransfer.
 * check() loads the server reply into m_buffer and onCheckDone parses it. install() downloads the
 * archive into m_archive in the update folder, onArchiveDone then fetches the ".sig" beside it
 * into m_buffer, and onSignatureDone verifies, extracts, installs and ends in finishInstall. Each
 * step reconnects the transfer's finished signal to the next handler only; m_cancelled and
 * m_installing are shared by the handlers and cancel().
 */
#include "updater.h"

#include "app_config.h"
#include "app_error.h"
#include "bounded_file.h"
#include "update_archive.h"
#include "update_install.h"
#include "update_signature.h"
#include "update_transfer.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

UpdateSettings UpdateSettings::defaults(const QString& appPath)
{
    UpdateSettings s;
    s.checkUrl = QString::fromUtf8(AppConfig::UpdateCheckUrl);
    s.appPath = appPath;
    s.publicKeyHex = QString::fromUtf8(AppConfig::UpdatePublicKey);
    s.runningVersion = QString::fromUtf8(AppConfig::ProgramVersion);
    s.programName = QStringLiteral("stormcalc");
    s.oldFiles = builtInOldFiles();
    // The started program gets its own folder as working directory.
    s.startProgram = [](const QString& path) {
        return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
    };
    return s;
}

Updater::Updater(UpdateSettings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings))
{
    // Child of this object, using the shared m_network.
    m_transfer = new UpdateTransfer(m_network, this);
    connect(m_transfer, &UpdateTransfer::progress, this, [this](qint64 received, qint64 total) {
        m_progress.received(received, total);
        emitProgress();
    });
}

Updater::~Updater()
{
    // Destroying the updater mid-install aborts the transfer and removes the partial update
    // folder.
    if (m_installing)
        cancel();
}

QString Updater::updateDir() const
{
    return QDir(m_settings.appPath).filePath(QStringLiteral("update"));
}

QString Updater::archivePath() const
{
    return QDir(updateDir()).filePath(QStringLiteral("update.zip"));
}

void Updater::emitProgress()
{
    emit progressChanged(m_progress.value(), m_progress.maximum());
}

void Updater::check()
{
    m_cancelled = false;
    QString error;
    const QUrl url = UpdateTransfer::parseAddress(m_settings.checkUrl, &error);
    // parseAddress gives an empty URL with the reason in error when the address is refused.
    if (url.isEmpty()) {
        UpdateCheck result;
        result.error = error;
        // Queued so that a caller always sees the signal after check() returned.
        QMetaObject::invokeMethod(
            this, [this, result] { emit checkFinished(result); }, Qt::QueuedConnection);
        return;
    }
    // Closing, emptying and reopening the buffer keeps bytes of an earlier reply from mixing into
    // this one.
    m_buffer.close();
    m_buffer.setData(QByteArray());
    m_buffer.open(QIODevice::WriteOnly);
    // Drops whatever handler an earlier operation left, so finished reaches only onCheckDone.
    disconnect(m_transfer, &UpdateTransfer::finished, this, nullptr);
    connect(m_transfer, &UpdateTransfer::finished, this, &Updater::onCheckDone);
    m_progress.start(-1);
    m_transfer->start(url, &m_buffer, UpdateLimits::Reply, m_settings.timeoutMs);
}

void Updater::onCheckDone(const QString& error, bool aborted)
{
    m_buffer.close();
    UpdateCheck result;
    // Aborted comes first, because an aborted transfer reports an empty error.
    if (aborted) {
        result.error = QStringLiteral("已取消");
    } else if (!error.isEmpty()) {
        result.error = QStringLiteral("无法检查更新：%1").arg(error);
    } else {
        try {
            result.reply = parseUpdateReply(m_buffer.data());
            // isNewerVersion throws for a version that is no number, which lands in the catch with
            // ok left false.
            result.newer = isNewerVersion(result.reply.version, m_settings.runningVersion);
            result.ok = true;
        } catch (const AppError& e) {
            result.error = e.message();
        }
    }
    emit checkFinished(result);
}

UpdateCheck Updater::checkAndWait()
{
    UpdateCheck result;
    QEventLoop loop;
    // check() may emit through a queued call, so the connection exists before it runs and
    // loop.exec() then waits for that emission.
    auto c = connect(this, &Updater::checkFinished, &loop, [&](const UpdateCheck& r) {
        result = r;
        loop.quit();
    });
    check();
    loop.exec();
    disconnect(c);
    return result;
}

void Updater::removeUpdateFolder()
{
    // The archive file is closed first so removeRecursively can delete it too.
    m_archive.close();
    QDir(updateDir()).removeRecursively();
}

void Updater::install(const QString& archiveUrl)
{
    m_cancelled = false;
    QString error;
    // An empty address gets its own message instead of the generic invalid-address text.
    if (archiveUrl.trimmed().isEmpty()) {
        error = QStringLiteral("服务器没有给出升级包的下载地址");
    } else {
        m_archiveUrl = UpdateTransfer::parseAddress(archiveUrl, &error);
        if (!m_archiveUrl.isEmpty())
            error.clear();
    }
    if (error.isEmpty()) {
        // The update folder holds only what this archive brings, so nothing left from an
        // earlier attempt can be installed with it.
        removeUpdateFolder();
        if (!QDir().mkpath(updateDir()))
            error = QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(updateDir()));
    }
    if (error.isEmpty()) {
        m_archive.setFileName(archivePath());
        if (!m_archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
            error = QStringLiteral("无法写入文件 %1：%2")
                        .arg(QDir::toNativeSeparators(archivePath()), m_archive.errorString());
    }
    if (!error.isEmpty()) {
        // Queued like the error path of check(), so installFinished always comes after install()
        // returned.
        QMetaObject::invokeMethod(
            this, [this, error] { finishInstall(false, error); }, Qt::QueuedConnection);
        return;
    }
    m_installing = true;
    disconnect(m_transfer, &UpdateTransfer::finished, this, nullptr);
    connect(m_transfer, &UpdateTransfer::finished, this, &Updater::onArchiveDone);
    m_progress.start(-1);
    emitProgress();
    m_transfer->start(m_archiveUrl, &m_archive, UpdateLimits::Archive, m_settings.timeoutMs);
}

void Updater::onArchiveDone(const QString& error, bool aborted)
{
    m_archive.close();
    // Cancel gives ok false with an empty error, which the signal's contract reads as cancelled.
    if (aborted || m_cancelled) {
        removeUpdateFolder();
        finishInstall(false, QString());
        return;
    }
    if (!error.isEmpty()) {
        // What was received is no archive to go on with.
        removeUpdateFolder();
        finishInstall(false, QStringLiteral("无法下载升级包：%1").arg(error));
        return;
    }
    m_progress.downloaded();
    emitProgress();
    m_buffer.close();
    m_buffer.setData(QByteArray());
    m_buffer.open(QIODevice::WriteOnly);
    disconnect(m_transfer, &UpdateTransfer::finished, this, nullptr);
    connect(m_transfer, &UpdateTransfer::finished, this, &Updater::onSignatureDone);
    // Only the path changes, e.g. /a/update.zip becomes /a/update.zip.sig; scheme, host and query
    // stay.
    QUrl signatureUrl = m_archiveUrl;
    signatureUrl.setPath(m_archiveUrl.path() + QStringLiteral(".sig"));
    m_transfer->start(signatureUrl, &m_buffer, UpdateLimits::Signature, m_settings.timeoutMs);
}

void Updater::onSignatureDone(const QString& error, bool aborted)
{
    m_buffer.close();
    if (aborted || m_cancelled) {
        removeUpdateFolder();
        finishInstall(false, QString());
        return;
    }
    try {
        if (!error.isEmpty())
            throw AppError(QStringLiteral("无法下载升级包的签名：%1").arg(error));
        // The archive is read back from disk under the same size limit and verified before
        // anything is extracted from it.
        verifyUpdateSignature(readBoundedFile(archivePath(), UpdateLimits::Archive), m_buffer.data(),
                              m_settings.publicKeyHex);
        extractUpdateArchive(archivePath(), updateDir());
    } catch (const AppError& e) {
        // Nothing of an archive that failed stays behind.
        removeUpdateFolder();
        finishInstall(false, e.message());
        return;
    }
    // Once extracted, the archive itself is no longer needed in the update folder.
    QFile::remove(archivePath());
    m_progress.step(UpdateProgress::ExtractStep);
    emitProgress();

    UpdateInstall job;
    job.appPath = m_settings.appPath;
    job.updateDir = updateDir();
    job.programName = m_settings.programName;
    job.oldFiles = m_settings.oldFiles;
    job.startProgram = m_settings.startProgram;
    UpdateInstallResult result;
    try {
        // installUpdate calls this back to move progress to OldFilesStep.
        result = installUpdate(job, [this] {
            m_progress.step(UpdateProgress::OldFilesStep);
            emitProgress();
        });
    } catch (const AppError& e) {
        removeUpdateFolder();
        finishInstall(false, e.message());
        return;
    }
    m_progress.step(UpdateProgress::FinishStep);
    emitProgress();
    finishInstall(true, QString(), result.started);
}

void Updater::finishInstall(bool ok, const QString& error, const QStringList& started)
{
    // Cleared before the signal, so a handler may start a new operation.
    m_installing = false;
    emit installFinished(ok, error, started);
}

void Updater::cancel()
{
    // Set before aborting so a handler reached by a transfer that already finished still skips its
    // later steps; abort() does nothing when no transfer runs.
    m_cancelled = true;
    m_transfer->abort();
    // A cancelled download leaves nothing behind.
    if (m_installing)
        removeUpdateFolder();
}

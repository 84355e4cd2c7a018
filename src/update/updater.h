#pragma once

#include "update_progress.h"
#include "update_reply.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class UpdateTransfer;

// Where an update comes from and goes to. The defaults are the product's settings.
struct UpdateSettings
{
    QString checkUrl;       // address of the check (the product's: AppConfig::UpdateCheckUrl)
    QString appPath;        // program folder
    QString publicKeyHex;   // Ed25519 key that signs archives (AppConfig::UpdatePublicKey)
    QString runningVersion; // AppConfig::ProgramVersion
    QString programName;    // file name of the program to start after the installation
    QStringList oldFiles;   // files of earlier installations (builtInOldFiles())
    int timeoutMs = 30000;  // read time-out of every transfer
    std::function<bool(const QString& path)> startProgram;

    // The product's settings for the program folder appPath.
    static UpdateSettings defaults(const QString& appPath);
};

// Result of a check.
struct UpdateCheck
{
    bool ok = false;
    QString error; // without the "出错：" prefix
    UpdateReply reply;
    bool newer = false; // reply.version is newer than the running version
};

// Check, download, verify and install, asynchronously on the thread's event loop. One operation
// at a time; cancel() stops a transfer at once and skips every later step.
class Updater : public QObject
{
    Q_OBJECT
public:
    explicit Updater(UpdateSettings settings, QObject* parent = nullptr);
    ~Updater() override;

    const UpdateSettings& settings() const { return m_settings; }
    QString updateDir() const;
    QString archivePath() const;

    void check();
    // Downloads archiveUrl and archiveUrl + ".sig" into the update folder, verifies, extracts
    // and installs. installFinished follows exactly once.
    void install(const QString& archiveUrl);
    void cancel();
    bool cancelled() const { return m_cancelled; }
    const UpdateProgress& progress() const { return m_progress; }

    // Blocking forms for the command line and the window's creation: run the event loop until
    // the operation is over.
    UpdateCheck checkAndWait();

signals:
    void checkFinished(const UpdateCheck& result);
    void progressChanged(qint64 value, qint64 maximum);
    // ok: installed. Not ok and error empty: cancelled.
    void installFinished(bool ok, const QString& error, const QStringList& started);

private:
    void onCheckDone(const QString& error, bool aborted);
    void onArchiveDone(const QString& error, bool aborted);
    void onSignatureDone(const QString& error, bool aborted);
    void finishInstall(bool ok, const QString& error, const QStringList& started = {});
    void emitProgress();
    void removeUpdateFolder();

    UpdateSettings m_settings;
    QNetworkAccessManager m_network;
    UpdateTransfer* m_transfer = nullptr;
    QBuffer m_buffer;
    QFile m_archive;
    QUrl m_archiveUrl;
    UpdateProgress m_progress;
    bool m_cancelled = false;
    bool m_installing = false;
};

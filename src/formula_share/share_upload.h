#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

class QTimer;

// Posts one file as multipart/form-data (field "file", content type application/zip) without
// blocking: the caller keeps its event loop running, can cancel, and a transfer that stays silent
// longer than the time-out is given up. Redirects are followed (never from https to http) and
// cookies kept for the manager's lifetime; the reply body is read as UTF-8.
class FormulaUploader : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        None,
        Replied,
        Failed,
        Cancelled,
    };

    explicit FormulaUploader(QObject* parent = nullptr);
    ~FormulaUploader() override;

    // Starts the upload; finished() follows in every case (also when the file cannot be opened).
    void start(const QString& filePath, const QUrl& url, int timeoutMs);
    void cancel();
    bool running() const { return m_reply != nullptr; }

    Outcome outcome() const { return m_outcome; }
    QString replyText() const { return m_replyText; }
    // The reason of a failure, in Chinese where the program knows it.
    QString errorText() const { return m_errorText; }

    // Largest reply body that is read; a longer one is an error.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

signals:
    void progress(qint64 sent, qint64 total);
    void finished();

private:
    void onFinished();
    void fail(const QString& text);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    QByteArray m_body;
    Outcome m_outcome = Outcome::None;
    QString m_replyText;
    QString m_errorText;
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_tooLong = false;
    int m_timeoutMs = 0;
};

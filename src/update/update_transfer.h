#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;

// One GET of the update: the request settings of the maker's server, a read time-out that
// restarts with every block received, a size limit, and abort(). The body goes into sink.
class UpdateTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* UserAgent = "QelvandraUpdate";
    static constexpr const char* Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

    UpdateTransfer(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // Starts the transfer; finished() follows exactly once, also after abort().
    void start(const QUrl& url, QIODevice* sink, qint64 maxBytes, int timeoutMs);
    void abort();
    bool running() const { return m_reply != nullptr; }

    // An address typed or received: trimmed and percent-encoded; only http and https.
    // Empty (and the reason in error) when it is not such an address.
    static QUrl parseAddress(const QString& text, QString* error);

signals:
    void progress(qint64 received, qint64 total);
    // error is empty on success; aborted is true after abort().
    void finished(const QString& error, bool aborted);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);

    QNetworkAccessManager& m_network;
    QPointer<QNetworkReply> m_reply;
    QIODevice* m_sink = nullptr;
    qint64 m_max = 0;
    qint64 m_received = 0;
    QTimer m_timer;
    QString m_error;
    bool m_aborted = false;
};

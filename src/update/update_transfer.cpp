/*
 * Runs one HTTP(S) GET through the caller's QNetworkAccessManager and streams the body into a
 * caller's QIODevice. start() resets the per-transfer state and connects the reply's signals;
 * onReadyRead counts and writes each block, fail() keeps the first error and aborts the reply, and
 * onFinished drains the last bytes, settles the error text and emits finished. The single-shot
 * timer is restarted by every header, progress and data event, so it limits silence between
 * events, not the length of the whole download.
 */
#include "update_transfer.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, QObject* parent) : QObject(parent), m_network(network)
{
    m_timer.setSingleShot(true);
    // interval() is in milliseconds; dividing by 1000.0 shows seconds, e.g. 30000 becomes 30.
    connect(&m_timer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("连接超时（%1 秒内没有收到数据）").arg(m_timer.interval() / 1000.0)); });
}

UpdateTransfer::~UpdateTransfer()
{
    // Disconnecting first keeps the finished signal that abort() raises from reaching onFinished
    // on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QUrl UpdateTransfer::parseAddress(const QString& text, QString* error)
{
    // TolerantMode accepts hand-typed text and percent-encodes it; an address without a host or
    // with another scheme, such as ftp, is refused.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("地址无效（只接受 http 或 https 地址）：%1").arg(text.trimmed().left(200));
        return {};
    }
    return url;
}

void UpdateTransfer::start(const QUrl& url, QIODevice* sink, qint64 maxBytes, int timeoutMs)
{
    m_sink = sink;
    m_max = maxBytes;
    // One object serves successive transfers (reply, archive, signature), so every per-transfer
    // field is reset here.
    m_received = 0;
    m_error.clear();
    m_aborted = false;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(UserAgent));
    request.setRawHeader("Accept", Accept);
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A total above the limit fails at once from the announced size; an unknown total is
        // reported as -1 and never trips it.
        m_timer.start();
        if (total > m_max)
            fail(QStringLiteral("下载的文件过大（超过 %1 MB）").arg(m_max / (1024.0 * 1024.0), 0, 'f', 1));
        else
            emit progress(received, total);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { m_timer.start(); });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::onFinished);
    // Only this call sets the interval; the restarts elsewhere reuse it.
    m_timer.start(timeoutMs);
}

void UpdateTransfer::abort()
{
    if (!m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

void UpdateTransfer::fail(const QString& error)
{
    // The first error wins; later calls are ignored, and the abort leads to finished and so to
    // onFinished.
    if (!m_reply || !m_error.isEmpty())
        return;
    m_error = error;
    m_reply->abort();
}

void UpdateTransfer::onReadyRead()
{
    // After fail() or abort() any further data is dropped unread and unwritten.
    if (!m_reply || !m_error.isEmpty() || m_aborted)
        return;
    m_timer.start();
    const QByteArray block = m_reply->readAll();
    m_received += block.size();
    // The limit is checked before writing, e.g. max 4096 with blocks of 4000 and 200: the second
    // makes 4200 and fails, so the sink never holds more than max bytes.
    if (m_received > m_max) {
        fail(QStringLiteral("下载的文件过大（超过 %1 MB）").arg(m_max / (1024.0 * 1024.0), 0, 'f', 1));
        return;
    }
    if (m_sink->write(block) != block.size())
        fail(QStringLiteral("无法保存下载的数据：%1").arg(m_sink->errorString()));
}

void UpdateTransfer::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_timer.stop();
    // Bytes can arrive together with finished, so onReadyRead runs once more before the reply's
    // own error is taken.
    if (m_error.isEmpty() && !m_aborted) {
        onReadyRead();
        if (m_error.isEmpty() && reply->error() != QNetworkReply::NoError)
            m_error = reply->errorString();
        // A connection that ends early can look like a finished transfer: the announced size tells.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        // With a content encoding the announced length counts encoded bytes, so the short-body
        // check applies only to identity or no encoding.
        if (m_error.isEmpty() && length.isValid() && (encoding.isEmpty() || encoding == "identity") &&
            m_received < length.toLongLong())
            m_error = QStringLiteral("连接中断（只收到 %1 / %2 字节）").arg(m_received).arg(length.toLongLong());
    }
    // Cleared before the signal, so running() is false inside handlers and a handler may start the
    // next transfer on this object.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    // On abort the error text is dropped, so callers tell cancel from failure by the flag alone.
    emit finished(m_aborted ? QString() : m_error, m_aborted);
}

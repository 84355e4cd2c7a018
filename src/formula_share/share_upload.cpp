#include "share_upload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

FormulaUploader::FormulaUploader(QObject* parent) : QObject(parent)
{
    m_manager = new QNetworkAccessManager(this);
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
}

FormulaUploader::~FormulaUploader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void FormulaUploader::fail(const QString& text)
{
    m_outcome = Outcome::Failed;
    m_errorText = text;
    // Always asynchronous, so a caller can connect finished() after start() returns.
    QTimer::singleShot(0, this, &FormulaUploader::finished);
}

void FormulaUploader::start(const QString& filePath, const QUrl& url, int timeoutMs)
{
    m_outcome = Outcome::None;
    m_replyText.clear();
    m_errorText.clear();
    m_timedOut = m_cancelled = m_tooLong = false;
    m_body.clear();
    m_timeoutMs = timeoutMs;

    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(QStringLiteral("分享地址无效：%1").arg(url.toString()));
        return;
    }
    auto* file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(filePath), file->errorString()));
        delete file;
        return;
    }

    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(filePath).fileName()));
    part.setBodyDevice(file);
    file->setParent(multi);
    multi->append(part);

    QNetworkRequest request(url);
    m_reply = m_manager->post(request, multi);
    multi->setParent(m_reply);

    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        m_timer->start(m_timeoutMs);
        emit progress(sent, total);
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { m_timer->start(m_timeoutMs); });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_body += m_reply->readAll();
        if (m_body.size() > MaxReplyBytes && !m_tooLong) {
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &FormulaUploader::onFinished);
    m_timer->start(m_timeoutMs);
}

void FormulaUploader::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}

void FormulaUploader::onFinished()
{
    m_timer->stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    if (!m_tooLong)
        m_body += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    if (m_cancelled) {
        m_outcome = Outcome::Cancelled;
    } else if (m_timedOut) {
        m_outcome = Outcome::Failed;
        m_errorText = QStringLiteral("服务器在 %1 秒内没有响应，分享已中止").arg(m_timeoutMs / 1000.0);
    } else if (m_tooLong) {
        m_outcome = Outcome::Failed;
        m_errorText = QStringLiteral("服务器的回复过长");
    } else if (reply->error() != QNetworkReply::NoError) {
        m_outcome = Outcome::Failed;
        if (status.isValid())
            m_errorText = QStringLiteral("服务器返回错误 %1 %2")
                              .arg(status.toInt())
                              .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                              .trimmed();
        else
            m_errorText = QStringLiteral("无法连接服务器 %1：%2").arg(reply->url().host(), reply->errorString());
    } else {
        m_outcome = Outcome::Replied;
        m_replyText = QString::fromUtf8(m_body);
    }
    m_body.clear();
    reply->deleteLater();
    emit finished();
}

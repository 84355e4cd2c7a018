#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <zip.h>

// A one-request-at-a-time HTTP server on 127.0.0.1 and a free port for upload tests: it reads one
// whole request (headers and Content-Length body) and answers with the status and body set, or
// keeps silent when silent is true.
class UploadTestServer : public QObject
{
public:
    int status = 200;
    QByteArray replyBody = "OK";
    bool silent = false;

    QByteArray requestHead;
    QByteArray requestBody;
    int requests = 0;

    UploadTestServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    ~UploadTestServer() override { m_server.close(); }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/zb_users/upload/nimbrel/upload.php").arg(m_server.serverPort());
    }
    bool received() const { return requests > 0; }

    // The one file part of a multipart/form-data body: its headers and content.
    bool filePart(QByteArray& headers, QByteArray& content) const
    {
        const qsizetype b = requestHead.indexOf("boundary=");
        if (b < 0)
            return false;
        qsizetype e = requestHead.indexOf("\r\n", b);
        QByteArray boundary = requestHead.mid(b + 9, e - b - 9).trimmed();
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        const QByteArray delimiter = "--" + boundary;
        const qsizetype start = requestBody.indexOf(delimiter);
        const qsizetype headEnd = requestBody.indexOf("\r\n\r\n", start);
        const qsizetype next = requestBody.indexOf("\r\n" + delimiter, headEnd);
        if (start < 0 || headEnd < 0 || next < 0 || requestBody.indexOf(delimiter, next + 2 + delimiter.size()) >= 0)
            return false; // not exactly one part
        headers = requestBody.mid(start + delimiter.size() + 2, headEnd - start - delimiter.size() - 2);
        content = requestBody.mid(headEnd + 4, next - headEnd - 4);
        return true;
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        requestHead = head;
        requestBody = buffer.mid(headEnd + 4, length);
        buffer.clear();
        ++requests;
        if (silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error");
        reply += "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(replyBody.size()) + "\r\n\r\n" + replyBody;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// Entry names and contents of a ZIP archive in memory (empty when it cannot be read).
inline QMap<QString, QByteArray> UnpackZip(const QByteArray& bytes, QMap<QString, int>* methods = nullptr)
{
    QMap<QString, QByteArray> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(st.name), data);
        if (methods)
            methods->insert(QString::fromUtf8(st.name), st.comp_method);
    }
    zip_close(archive);
    zip_error_fini(&error);
    return entries;
}

#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the update tests: serves fixed
// replies by path, can stall or drop a connection half-way, and records the requests.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

class LoopbackHttpServer : public QObject
{
public:
    enum class Mode
    {
        Normal,
        Stall,
        DropHalfway
    };
    struct Route
    {
        QByteArray body;
        int status = 200;
        Mode mode = Mode::Normal;
    };

    LoopbackHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end >= 0) {
                        const QByteArray head = buffer->left(end);
                        buffer->clear();
                        answer(socket, head);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("loopback server: %s", qPrintable(m_server.errorString()));
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }
    void serve(const QString& path, const QByteArray& body, Mode mode = Mode::Normal, int status = 200)
    {
        m_routes.insert(path, Route{body, status, mode});
    }

    QList<QByteArray> requests; // request heads, in order
    QStringList paths;          // requested paths, in order

private:
    void answer(QTcpSocket* socket, const QByteArray& head)
    {
        requests.append(head);
        const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = QUrl(QString::fromLatin1(words.value(1))).path();
        paths.append(path);
        const auto it = m_routes.constFind(path);
        const Route route = it == m_routes.cend() ? Route{"not found", 404, Mode::Normal} : *it;
        if (route.mode == Mode::Stall)
            return; // the socket stays open and silent
        QByteArray reply =
            "HTTP/1.1 " + QByteArray::number(route.status) + (route.status == 200 ? " OK" : " Error") +
            "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(route.body.size()) +
            "\r\nConnection: close\r\n\r\n";
        if (route.mode == Mode::DropHalfway) {
            socket->write(reply + route.body.left(route.body.size() / 2));
            socket->flush();
            socket->waitForBytesWritten(1000);
            socket->abort();
            return;
        }
        socket->write(reply + route.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Route> m_routes;
};

/*
 * Answers HTTP requests on loopback from a table of canned responses, so a test decides the
 * status, body and announced length. Each accepted socket feeds serve(), which gathers the request
 * until its headers are complete, records the path, writes one answer and closes. listen() must
 * succeed before url(), which needs the bound port.
 */
#include "PackageServer.h"

#include <QTcpSocket>

namespace korvex::test {

PackageServer::PackageServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool PackageServer::listen()
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl PackageServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void PackageServer::serve(QTcpSocket *socket)
{
    // A request may arrive in several reads, so the bytes so far are kept on the socket itself.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    m_requests.append(path);

    Response response{404, "not found"};
    if (auto it = m_responses.constFind(path); it != m_responses.constEnd())
        response = *it;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    answer += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (response.announceLength) {
        // With a 10-byte body, announcedLength 20 sends Content-Length: 20 but only 10 bytes.
        const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
        answer += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    answer += "\r\n" + response.body;
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace korvex::test

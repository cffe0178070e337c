#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace korvex::test {

// A small HTTP/1.1 server on loopback that answers fixed bodies by path, one request per connection.
// It can announce a wrong length or none at all, which a real file server would never do.
class PackageServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        qint64 announcedLength = -1; // -1: the body's length
        bool announceLength = true;  // false: no Content-Length, the body ends when the connection closes
    };

    explicit PackageServer(QObject *parent = nullptr);
    bool listen();
    QUrl url(const QString &path) const;

    void setResponse(const QString &path, const Response &response) { m_responses.insert(path, response); }
    void setBody(const QString &path, const QByteArray &body) { setResponse(path, Response{200, body}); }
    void clear() { m_responses.clear(), m_requests.clear(); }
    // The paths asked for, in order.
    const QStringList &requests() const { return m_requests; }

private:
    void serve(class QTcpSocket *socket);
    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_requests;
};

} // namespace korvex::test

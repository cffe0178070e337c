#pragma once

#include "HttpMessage.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace korvex::sandbox {

class HttpEndpoint;

// One request waiting for its answer. The socket may vanish (client gone, API taken down) before the
// answer is ready, so every write checks it first.
class HttpExchange {
public:
    HttpExchange(HttpRequest request, QTcpSocket *socket) : m_request(std::move(request)), m_socket(socket) {}

    const HttpRequest &request() const { return m_request; }
    bool alive() const { return !m_socket.isNull() && m_socket->state() == QAbstractSocket::ConnectedState; }
    void respond(const HttpResponse &response) const;
    // Closes the connection without a byte of answer: the client sees a lost response.
    void drop() const;

private:
    HttpRequest m_request;
    QPointer<QTcpSocket> m_socket;
};

// A loopback HTTP listener on a socket we own, so that it can be closed (connections refused) and
// opened again on the same port while the process keeps running.
// A request body larger than kMaxBodyBytes is refused with 413 as soon as its announced length (or,
// for a chunked body, the bytes read) passes the limit, and the connection stops being read: the
// body is never buffered whole.
class HttpEndpoint : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpExchange &)>;
    static constexpr qint64 kMaxBodyBytes = 10 * 1024 * 1024;

    explicit HttpEndpoint(Handler handler, QObject *parent = nullptr);

    bool listenOn(quint16 port); // 0 picks a free port; the chosen one is kept for reopen()
    void close();                // stop accepting and abort every open connection
    bool reopen();
    bool isListening() const { return m_tcp && m_tcp->isListening(); }
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    QPointer<QTcpServer> m_tcp;
    QList<QPointer<QTcpSocket>> m_sockets;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace korvex::sandbox

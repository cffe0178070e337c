/*
 * Runs a loopback HTTP server that turns away oversized bodies before they pile up in memory. Each
 * accepted socket gets a guard whose readyRead slot runs ahead of the HTTP server's own, so it can
 * measure a request and cut the server off from that socket. Requests that pass are copied and
 * handed to the handler as an exchange, which writes its answer straight to the socket, at once or
 * later. Closing keeps the bound TCP server object, so that reopening only has to listen again on
 * the remembered port.
 */
#include "HttpEndpoint.h"

#include <QHttpServerRequest>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

namespace korvex::sandbox {

namespace {

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// The path is decoded at once, but the query stays encoded until a value is looked up: in
// name=A%26B the escaped ampersand must not split the pair, and queryValue() later yields A&B.
HttpRequest copyRequest(const QHttpServerRequest &r)
{
    HttpRequest out;
    out.method = methodName(r.method());
    const QUrl url = r.url();
    out.path = url.path(QUrl::FullyDecoded);
    out.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    out.headers = r.headers();
    out.body = r.body();
    return out;
}

bool wantsClose(const HttpRequest &r)
{
    return r.header("Connection").trimmed().compare("close", Qt::CaseInsensitive) == 0;
}

// Watches what a connection sends before the HTTP server reads it: it is connected to the socket
// first, so it sees each arrival while the bytes are still in the socket's buffer.
class BodyGuard : public QObject {
public:
    explicit BodyGuard(QTcpSocket *socket) : QObject(socket), m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, &BodyGuard::inspect);
    }

private:
    void inspect()
    {
        // peek() leaves the bytes for the HTTP server's slot, which runs next. This relies on that
        // slot emptying the buffer: bytes still there at the next arrival would be counted twice.
        QByteArray arrived = m_socket->peek(m_socket->bytesAvailable());
        while (!arrived.isEmpty() && !m_refused) {
            if (!m_inBody) {
                m_head += arrived;
                arrived.clear();
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                // The head may come in several pieces, so it is gathered in m_head until the blank
                // line shows up; past 64 KiB without one the connection is refused.
                if (end < 0) {
                    if (m_head.size() > 64 * 1024)
                        refuse();
                    return;
                }
                readHead(m_head.left(end));
                arrived = m_head.mid(end + 4);
                m_head.clear();
                m_inBody = true;
                m_seen = 0;
                // The larger limit is tested first. With a 10 MiB limit the drain limit is 40 MiB:
                // an announced 12 MiB is drained and then answered, while 50 MiB is refused
                // without reading on.
                if (m_length > kDrainLimit)
                    return refuse();
                if (m_length > HttpEndpoint::kMaxBodyBytes)
                    return drain(arrived.size());
                continue;
            }
            // Bytes past the announced length belong to the next request: with a length of 100, 60
            // seen and 70 arrived, 40 are taken and 30 go round the loop as a new head. After a
            // request without a body m_inBody is still set; the next arrival then takes 0 bytes
            // here, counts as done and is parsed as a head.
            const qint64 want = m_chunked ? arrived.size() : std::min<qint64>(arrived.size(), m_length - m_seen);
            m_seen += want;
            // For a chunked body m_seen also counts the chunk size lines and separators, hence the
            // 64 KiB on top of the limit.
            if (m_chunked && m_seen > HttpEndpoint::kMaxBodyBytes + 64 * 1024)
                return refuse();
            const bool done = m_chunked ? arrived.endsWith("0\r\n\r\n") : m_seen >= m_length;
            arrived = arrived.mid(want);
            if (done)
                m_inBody = false; // what follows is the next request's head
        }
    }
    // A body a little over the limit is read and thrown away as it comes, nothing of it kept, so
    // that a client that only reads once it has sent everything still gets its answer.
    static constexpr qint64 kDrainLimit = 4 * HttpEndpoint::kMaxBodyBytes;
    void drain(qint64 alreadyArrived)
    {
        m_refused = true;
        // Null receiver and slot remove every readyRead connection, the HTTP server's included, so
        // from here on it gets nothing more from this socket.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        m_socket->readAll();
        m_seen = alreadyArrived;
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            m_seen += m_socket->readAll().size();
            if (m_seen >= m_length)
                answerTooLarge(true);
        });
        if (m_seen >= m_length)
            answerTooLarge(true);
    }
    void answerTooLarge(bool close)
    {
        // Bytes can still arrive after the answer and call this again from drain(); the client
        // must get a single response.
        if (m_answered)
            return;
        m_answered = true;
        const QByteArray body = R"({"message":"Request body is larger than 10 MB"})";
        m_socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        if (close)
            m_socket->disconnectFromHost();
    }
    void readHead(const QByteArray &head)
    {
        m_length = 0;
        m_chunked = false;
        // Splitting at the line feed leaves a carriage return that trimmed() removes. The request
        // line goes through the same loop, but what precedes a colon in it matches neither header
        // name.
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                m_length = value.toLongLong();
            else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                m_chunked = true;
        }
    }
    void refuse()
    {
        m_refused = true;
        // Nobody reads this connection any more: the sender is held back by the full window, gets
        // the answer and the end of our side, and the connection goes after a grace period. Closing
        // at once, with its bytes unread, would reset the connection and lose the answer.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        m_socket->setReadBufferSize(1);
        answerTooLarge(false);
        QPointer<QTcpSocket> s(m_socket);
        const auto endOurSide = [s] {
            // The write side is shut only once nothing is left to send, so the end of stream
            // follows the complete answer. It is tried after each write and once directly after
            // the flush.
            if (s && s->bytesToWrite() == 0)
                ::shutdown(int(s->socketDescriptor()), SHUT_WR);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, endOurSide);
        m_socket->flush();
        endOurSide();
        QTimer::singleShot(3000, m_socket, [s] {
            if (s)
                s->abort();
        });
    }

    QTcpSocket *m_socket;
    QByteArray m_head;
    bool m_inBody = false;
    bool m_chunked = false;
    // Once set it is never cleared: the guard stops inspecting this connection for good.
    bool m_refused = false;
    bool m_answered = false;
    qint64 m_length = 0;
    // Body bytes of the current request, started again at 0 with each head.
    qint64 m_seen = 0;
};

class GuardedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The server as parent lets HttpEndpoint::close() find sockets that have not yet made a
        // request.
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Must come before addPendingConnection(): Qt calls slots in the order they were
        // connected, and the guard has to look before the HTTP server reads. The socket owns the
        // guard and deletes it.
        new BodyGuard(socket);
        addPendingConnection(socket);
    }
};

} // namespace

void HttpExchange::respond(const HttpResponse &response) const
{
    if (!alive())
        return;
    QByteArray out;
    out.reserve(response.body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    const bool close = wantsClose(m_request);
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    out += response.body;
    m_socket->write(out);
    // disconnectFromHost() still sends what is waiting to be written; abort() would throw the
    // answer away.
    if (close)
        m_socket->disconnectFromHost();
}

void HttpExchange::drop() const
{
    if (!m_socket.isNull())
        m_socket->abort();
}

HttpEndpoint::HttpEndpoint(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

bool HttpEndpoint::listenOn(quint16 port)
{
    auto *tcp = new GuardedTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return false;
    }
    m_tcp = tcp;
    // Asked back from the server because port 0 lets the system choose; reopen() needs the real
    // number.
    m_port = tcp->serverPort();
    bind(tcp);
    return true;
}

void HttpEndpoint::close()
{
    if (m_tcp)
        m_tcp->close();
    // Kept-alive connections would otherwise go on answering, and a client that reuses them would
    // never notice the service went away.
    for (const auto &s : std::as_const(m_sockets)) {
        if (s)
            s->abort();
    }
    m_sockets.clear();
    if (m_tcp) {
        for (QTcpSocket *s : m_tcp->findChildren<QTcpSocket *>())
            s->abort();
    }
}

bool HttpEndpoint::reopen()
{
    if (isListening())
        return true;
    if (!m_tcp)
        return listenOn(m_port);
    // The server object is still bound from listenOn(), so listening again is enough.
    if (!m_tcp->listen(QHostAddress::LocalHost, m_port)) {
        m_error = m_tcp->errorString();
        return false;
    }
    return true;
}

bool HttpEndpoint::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A kept-alive connection comes here once per request, so its socket is added only if absent,
    // and entries of deleted sockets are dropped first.
    m_sockets.removeIf([](const QPointer<QTcpSocket> &s) { return s.isNull(); });
    if (!m_sockets.contains(socket))
        m_sockets.append(socket);
    m_handler(HttpExchange(copyRequest(request), socket));
    // True tells Qt the request is taken, even if the answer comes later; false would lead to
    // missingHandler().
    return true;
}

void HttpEndpoint::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpExchange(copyRequest(request), socket).respond(HttpResponse::message(404, QStringLiteral("Not found")));
}

} // namespace korvex::sandbox

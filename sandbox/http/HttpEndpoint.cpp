#include "HttpEndpoint.h"

#include <QHttpServerRequest>
#include <QUrl>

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
    auto *tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return false;
    }
    m_tcp = tcp;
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
    if (!m_tcp->listen(QHostAddress::LocalHost, m_port)) {
        m_error = m_tcp->errorString();
        return false;
    }
    return true;
}

bool HttpEndpoint::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_sockets.removeIf([](const QPointer<QTcpSocket> &s) { return s.isNull(); });
    if (!m_sockets.contains(socket))
        m_sockets.append(socket);
    m_handler(HttpExchange(copyRequest(request), socket));
    return true;
}

void HttpEndpoint::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpExchange(copyRequest(request), socket).respond(HttpResponse::message(404, QStringLiteral("Not found")));
}

} // namespace korvex::sandbox

/*
 * Gives tests a loopback HTTP server whose answers are scripted by a handler. Bytes from each
 * connection are gathered in a buffer of their own until a full request is there; it is then
 * recorded and passed to the handler with its index. The handler replies through the static
 * helpers, which send a normal answer, a very long one or one that never ends. Everything runs on
 * signals, so the owning thread needs a running event loop.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace korvex::test {

// A loopback HTTP/1.1 server that misbehaves as a test tells it to: a proxy's HTML page, a body that
// drips, a redirect, an endless answer, a connection closed before any answer. It records every
// request it read.
class HostilePeer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Ignores case and returns the first match. A missing header and an empty one both give an
        // empty array.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers) {
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            }
            return {};
        }
    };
    // Answers one request; `index` counts the requests read so far, from 0.
    using Handler = std::function<void(QTcpSocket *socket, const Request &request, int index)>;

    HostilePeer()
    {
        // No port is given, so the system picks a free one; origin() reports it.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Sockets delete themselves after disconnecting; the QPointer then turns null,
                // which closeAll checks.
                m_sockets.append(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    ~HostilePeer() override { closeAll(); }

    // Without a handler, requests are still recorded but get no answer, and the connection stays
    // open.
    void setHandler(Handler h) { m_handler = std::move(h); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString apiBase() const { return origin() + QStringLiteral("/api/v1"); }
    const QList<Request> &requests() const { return m_requests; }
    void closeAll()
    {
        m_server.close();
        for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
    }

    // A negative length leaves out Content-Length, so the body ends only when the connection
    // closes. Each line in extra must bring its own "\r\n", because the closing header follows
    // directly.
    static QByteArray head(int status, const QByteArray &reason, const QByteArray &type, qint64 length,
                           const QByteArray &extra = {})
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + type + "\r\n";
        if (length >= 0)
            h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return h + extra + "Connection: close\r\n\r\n";
    }
    static void answer(QTcpSocket *s, int status, const QByteArray &type, const QByteArray &body,
                       const QByteArray &extra = {})
    {
        s->write(head(status, status == 200 ? "OK" : "Status", type, body.size(), extra) + body);
        s->flush();
        // Closes only after the bytes still waiting have been written.
        s->disconnectFromHost();
    }
    // Writes `total` bytes of filler after the head, a megabyte at a time as the socket drains, so
    // the server itself never holds the whole answer.
    static void stream(QTcpSocket *s, const QByteArray &headBytes, qint64 total)
    {
        s->write(headBytes);
        // On the heap because connect stores a copy of the lambda, and both copies must count down
        // the same number. It is freed with the socket.
        auto *left = new qint64(total);
        const auto pump = [s, left] {
            static const QByteArray chunk(1024 * 1024, ' ');
            // Tops up while less than 4 MiB is unsent, so under 5 MiB waits at a time. For 2.5 MiB
            // the chunks are 1, 1 and 0.5 MiB.
            while (*left > 0 && s->bytesToWrite() < 4 * chunk.size() && s->state() == QAbstractSocket::ConnectedState) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                s->write(chunk.constData(), n);
                *left -= n;
            }
            if (*left <= 0)
                s->disconnectFromHost();
        };
        connect(s, &QTcpSocket::bytesWritten, s, pump);
        connect(s, &QObject::destroyed, [left] { delete left; });
        pump();
    }
    // One byte at each interval, for ever (until the client goes).
    static void drip(QTcpSocket *s, const QByteArray &headBytes, int intervalMs)
    {
        s->write(headBytes);
        // The socket owns the timer, so the dripping stops when the socket is deleted.
        auto *timer = new QTimer(s);
        connect(timer, &QTimer::timeout, s, [s] { s->write("{"); });
        timer->start(intervalMs);
    }

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        // One read may hold several requests or only part of one. Complete ones are handled in
        // turn; an incomplete one stays in the buffer until more data arrives.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n". With end at 100 and a length of 20, the
            // request is complete at 124 bytes.
            if (buffer.size() < end + 4 + length)
                return;
            r.body = buffer.mid(end + 4, length);
            // Removed before the handler runs, so the buffer then starts at the next request.
            buffer.remove(0, end + 4 + length);
            m_requests.append(r);
            // The request is already in the list, so size minus one is its index: 0 for the first,
            // counted across all connections.
            if (m_handler)
                m_handler(s, r, int(m_requests.size()) - 1);
        }
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    Handler m_handler;
};

} // namespace korvex::test

/*
 * Sends real HTTP requests over loopback through both QtTransport and NativeTransport and checks
 * that they follow the same rules for decoding, errors, timeouts and bodies. A test puts its
 * answer into a WirePeer, sends through transport(kind), waits with finish, then looks at the
 * ApiResult and at the request the peer recorded. The peer lives in the test's own thread, so it
 * can answer only while the event loop runs during that wait. The native transport is created on
 * first use and needs the Host that initTestCase makes.
 */
#include "DataFixture.h"

#include "data/NativeTransport.h"
#include "data/QtTransport.h"

#include "host/Host.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A loopback HTTP/1.1 peer whose answers each test writes: what the request looked like on the
// wire, and an answer given in timed steps (head, body chunks) so timing rules can be proven.
class WirePeer : public QObject {
public:
    // The delay counts from the step before, not from the request: delays of 0, 150, 150 and 150
    // write at 0, 150, 300 and 450 ms.
    struct Step {
        int afterMs;
        QByteArray bytes;
    };
    // Filled once a request has arrived in full and overwritten by the next one, so a test reads
    // them after finish returns.
    QByteArray lastHead;
    QByteArray lastBody;
    // Not used up by an answer, so several requests in a row get the same steps.
    QList<Step> steps;

    WirePeer()
    {
        // No port is named, so the system picks a free one and url() asks the server for it. Test
        // runs side by side therefore do not collide.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        });
    }
    QString url(const QString &path) const { return u"http://127.0.0.1:%1%2"_s.arg(server.serverPort()).arg(path); }

    // The length is passed in because the head may be sent well before the body; the later steps
    // must add up to that many bytes. Connection: close matches onData, which closes the socket
    // after the answer.
    static QByteArray head(int status, const QByteArray &reason, const QByteArray &type, qint64 length)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + type +
               "\r\nX-Korvex-Probe: yes\r\nContent-Length: " + QByteArray::number(length) +
               "\r\nConnection: close\r\n\r\n";
    }
    void answer(int status, const QByteArray &reason, const QByteArray &type, const QByteArray &body)
    {
        steps = {{0, head(status, reason, type, body.size()) + body}};
    }

private:
    // Collects the request, which may come in several pieces, and answers when it is complete. An
    // early return just waits for the next readyRead. The buffer belongs to the peer and not to
    // the socket, so requests must come one after another.
    void onData(QTcpSocket *s)
    {
        m_buffer += s->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray headPart = m_buffer.left(end);
        // Stays 0 when there is no Content-Length, so a request without a body is complete at the
        // blank line.
        qint64 length = 0;
        for (const QByteArray &line : headPart.split('\n')) {
            // The prefix is 15 characters long, and trimmed() drops the space and the carriage
            // return left by splitting at the newline: "Content-Length: 7\r" gives 7.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 stands for the blank line's bytes. With the head ending at 100 and a length of 7,
        // the request is complete at 111 bytes.
        if (m_buffer.size() < end + 4 + length)
            return;
        lastHead = headPart;
        lastBody = m_buffer.mid(end + 4, length);
        // Emptied before the answer goes out, so the next request does not start behind the bytes
        // of this one.
        m_buffer.clear();
        int at = 0;
        for (const Step &step : std::as_const(steps)) {
            at += step.afterMs;
            // The socket is the timer's context, so a step still waiting when the socket is
            // destroyed is dropped and never touches it. The bytes are copied because the steps
            // may change before the timer fires.
            QTimer::singleShot(at, s, [s, bytes = step.bytes] {
                s->write(bytes);
                s->flush();
            });
        }
        // Closing is scheduled after the last step, so it cannot cut off bytes still to be
        // written.
        QTimer::singleShot(at + 20, s, [s] { s->disconnectFromHost(); });
    }
    QTcpServer server;
    QByteArray m_buffer;
};

// Builds the request record only. The address actually contacted is the full URL passed to send,
// which is why a test can see /x?a=1 on the wire while this says /x.
ApiRequest request(const QString &method)
{
    ApiRequest r;
    r.method = method;
    r.url = u"/x"_s;
    return r;
}

} // namespace

class TransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_host = std::make_unique<Host>(); }
    void decoding_data();
    void decoding();
    void errors_data();
    void errors();
    void answersThatAreNotTheService_data();
    void answersThatAreNotTheService();
    void timeoutCoversOnlyTheHead_data();
    void timeoutCoversOnlyTheHead();
    void headLateIsANetworkFailure_data();
    void headLateIsANetworkFailure();
    void theTimeoutNeverEndsTheWaitEarly_data();
    void theTimeoutNeverEndsTheWaitEarly();
    void refusedConnection_data();
    void refusedConnection();
    void bodies_data();
    void bodies();
    void multipartUpload_data();
    void multipartUpload();

private:
    void addTransports();
    Transport *transport(const QString &kind);
    std::unique_ptr<Host> m_host;
    QtTransport m_qt;
    // Declared after m_host, so it is destroyed before the Host it was given a pointer to.
    std::unique_ptr<NativeTransport> m_native;
};

// Must come first in a _data slot: row values are matched to columns by position, and the rows
// begin with the kind.
void TransportTest::addTransports()
{
    QTest::addColumn<QString>("kind");
}

// Returns a transport the test object keeps and reuses for later rows. A kind other than "qt"
// gives the native one, created here and not earlier because the Host must exist first.
Transport *TransportTest::transport(const QString &kind)
{
    if (kind == u"qt"_s)
        return &m_qt;
    if (!m_native)
        m_native = std::make_unique<NativeTransport>(m_host.get());
    return m_native.get();
}

void TransportTest::decoding_data()
{
    addTransports();
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("data");
    for (const QString &kind : {u"qt"_s, u"native"_s}) {
        QTest::addRow("%s json", qPrintable(kind))
            << kind << QByteArray("application/json") << QByteArray("{\"data\":[1,2]}")
            << QJsonValue(QJsonObject{{u"data"_s, QJsonArray{1, 2}}});
        // The body on the wire includes the quotes and the decoded value does not, so a scalar at
        // the top level is parsed as JSON too.
        QTest::addRow("%s bare scalar", qPrintable(kind))
            << kind << QByteArray("application/json") << QByteArray("\"ok\"") << QJsonValue(u"ok"_s);
        // An empty body is a good answer even for a GET in plain text, whereas words in plain text
        // are refused for a GET further down.
        QTest::addRow("%s empty", qPrintable(kind))
            << kind << QByteArray("text/plain") << QByteArray() << QJsonValue(u""_s);
    }
}

void TransportTest::decoding()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, data);
    WirePeer peer;
    peer.answer(200, "OK", type, body);
    const ApiResult r = finish(transport(kind)->send(request(u"GET"_s), peer.url(u"/x?a=1"_s), 2000));
    // The conditional keeps error() from being asked of a result that succeeded.
    QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
    QCOMPARE(r.response().data, data);
    QCOMPARE(r.response().status, 200);
    QCOMPARE(r.response().statusText, u"OK"_s);
    // The peer sends X-Korvex-Probe, so finding it under a lower-case name shows that header
    // lookup ignores case.
    QCOMPARE(r.response().header(u"x-korvex-probe"_s), u"yes"_s);
    QCOMPARE(r.response().header(u"content-type"_s), QString::fromLatin1(type));
    QVERIFY(peer.lastHead.startsWith("GET /x?a=1 HTTP/1.1"));
    QVERIFY(peer.lastHead.contains("Accept: application/json, text/plain, */*"));
}

void TransportTest::errors_data()
{
    addTransports();
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    for (const QString &kind : {u"qt"_s, u"native"_s}) {
        // The class of the status decides the code: 4xx gives ERR_BAD_REQUEST and 5xx gives
        // ERR_BAD_RESPONSE.
        QTest::addRow("%s 404", qPrintable(kind)) << kind << 404 << u"ERR_BAD_REQUEST"_s;
        QTest::addRow("%s 422", qPrintable(kind)) << kind << 422 << u"ERR_BAD_REQUEST"_s;
        QTest::addRow("%s 500", qPrintable(kind)) << kind << 500 << u"ERR_BAD_RESPONSE"_s;
        QTest::addRow("%s 503", qPrintable(kind)) << kind << 503 << u"ERR_BAD_RESPONSE"_s;
    }
}

void TransportTest::errors()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, code);
    WirePeer peer;
    peer.answer(status, "Nope", "application/json", "{\"message\":\"Explained\"}");
    const ApiResult r = finish(transport(kind)->send(request(u"POST"_s), peer.url(u"/x"_s), 2000));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().message, u"Request failed with status code %1"_s.arg(status));
    QCOMPARE(r.error().code, code);
    // The failed result still carries the response. That sets it apart from a network failure and
    // lets serviceMessage() find the text in the body.
    QVERIFY(r.error().response);
    QVERIFY(!r.error().isNetworkFailure());
    QCOMPARE(r.error().status(), status);
    QCOMPARE(r.error().serviceMessage(), u"Explained"_s);
}

// Whether a 200 is readable depends on method and type together: plain words are refused for a GET
// but accepted for a POST, and a web page is refused for both.
void TransportTest::answersThatAreNotTheService_data()
{
    addTransports();
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    for (const QString &kind : {u"qt"_s, u"native"_s}) {
        QTest::addRow("%s read in plain text", qPrintable(kind))
            << kind << u"GET"_s << QByteArray("text/plain") << QByteArray("plain words") << false;
        QTest::addRow("%s read as a web page", qPrintable(kind))
            << kind << u"GET"_s << QByteArray("text/html") << QByteArray("<html>Sign in to Wi-Fi</html>") << false;
        // The peer announces the length of the shortened text, so the transfer itself is complete
        // and it is the parsing that has to fail.
        QTest::addRow("%s read cut short", qPrintable(kind))
            << kind << u"GET"_s << QByteArray("application/json") << QByteArray("{\"data\":[1,") << false;
        QTest::addRow("%s write acknowledged in words", qPrintable(kind))
            << kind << u"POST"_s << QByteArray("text/plain") << QByteArray("Saved") << true;
        // The charset after the media type must not keep the answer from being recognised as a web
        // page.
        QTest::addRow("%s write answered by a web page", qPrintable(kind))
            << kind << u"POST"_s << QByteArray("text/html; charset=utf-8") << QByteArray("<html>502</html>") << false;
    }
}

void TransportTest::answersThatAreNotTheService()
{
    QFETCH(QString, kind);
    QFETCH(QString, method);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    WirePeer peer;
    peer.answer(200, "OK", type, body);
    const ApiResult r = finish(transport(kind)->send(request(method), peer.url(u"/x"_s), 2000));
    QCOMPARE(r.ok(), readable);
    if (readable) {
        QCOMPARE(r.response().data, QJsonValue(QString::fromLatin1(body)));
        return;
    }
    QCOMPARE(r.error().code, QString::fromLatin1(kUnreadableCode));
    QVERIFY(!r.error().isNetworkFailure());
    QCOMPARE(r.error().serviceMessage(), QString::fromUtf8(kUnreadableMessage));
    // The status stays 200 although the result is a failure, since an answer did arrive and just
    // could not be used.
    QCOMPARE(r.error().status(), 200);
}

void TransportTest::timeoutCoversOnlyTheHead_data()
{
    addTransports();
    QTest::newRow("qt") << u"qt"_s;
    QTest::newRow("native") << u"native"_s;
}

void TransportTest::timeoutCoversOnlyTheHead()
{
    QFETCH(QString, kind);
    WirePeer peer;
    const QByteArray body = "{\"data\":\"" + QByteArray(40, 'x') + "\"}";
    // The body has 9 + 40 + 2 = 51 bytes, sent as 10, 10 and 31 at 150, 300 and 450 ms. The limit
    // is 300 ms, so a timeout that covered the whole exchange would end it before the last piece.
    peer.steps = {{0, WirePeer::head(200, "OK", "application/json", body.size())},
                  {150, body.left(10)},
                  {150, body.mid(10, 10)},
                  {150, body.mid(20)}};
    QElapsedTimer clock;
    clock.start();
    // The body keeps moving (no gap as long as the limit) and ends within twice the limit.
    const ApiResult r = finish(transport(kind)->send(request(u"GET"_s), peer.url(u"/x"_s), 300));
    QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
    // The last piece is due at 450 ms; the bound of 400 leaves some room for timing and is still
    // beyond the limit.
    QVERIFY(clock.elapsed() >= 400); // the whole body was read, well past the limit
    QCOMPARE(r.response().data.toObject().value(u"data"_s).toString().size(), 40);
}

void TransportTest::headLateIsANetworkFailure_data()
{
    addTransports();
    QTest::addColumn<QString>("code");
    // The two transports report a late head under different codes. What callers can rely on for
    // both is isNetworkFailure() and the absence of a response.
    QTest::newRow("qt") << u"qt"_s << u"ECONNABORTED"_s;
    QTest::newRow("native") << u"native"_s << u"ERR_NETWORK"_s;
}

void TransportTest::headLateIsANetworkFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    WirePeer peer;
    // The head is due at 600 ms against a limit of 100, so the request must give up long before
    // the peer speaks.
    peer.steps = {{600, WirePeer::head(200, "OK", "application/json", 2) + "{}"}};
    const ApiResult r = finish(transport(kind)->send(request(u"GET"_s), peer.url(u"/x"_s), 100));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().code, code);
    QVERIFY(!r.error().response);
    QVERIFY(r.error().isNetworkFailure());
    QVERIFY(!r.error().message.isEmpty());
}

void TransportTest::theTimeoutNeverEndsTheWaitEarly_data()
{
    addTransports();
    QTest::newRow("qt") << u"qt"_s;
    QTest::newRow("native") << u"native"_s;
}

void TransportTest::theTimeoutNeverEndsTheWaitEarly()
{
    // A coarse timer may fire up to 5 % before its time; a service answering just within the limit
    // would then be taken for one that does not answer. Several limits, so that one lands off the
    // coarse timers' grid.
    QFETCH(QString, kind);
    WirePeer peer;
    // The empty step also puts off the closing of the socket, so the connection stays open and
    // silent. A peer that closed early would cause a failure other than a timeout.
    peer.steps = {{60000, QByteArray()}}; // the head never comes within the test
    for (const int limit : {410, 433, 457, 481}) {
        QElapsedTimer clock;
        clock.start();
        const ApiResult r = finish(transport(kind)->send(request(u"GET"_s), peer.url(u"/x"_s), limit));
        // Taken before the checks, so that their own time is not counted as waiting.
        const qint64 waited = clock.elapsed();
        QVERIFY(!r.ok());
        QVERIFY(r.error().timedOut);
        QVERIFY2(waited >= limit, qPrintable(u"%1 ms for a limit of %2 ms"_s.arg(waited).arg(limit)));
    }
}

void TransportTest::refusedConnection_data()
{
    addTransports();
    QTest::newRow("qt") << u"qt"_s;
    QTest::newRow("native") << u"native"_s;
}

void TransportTest::refusedConnection()
{
    QFETCH(QString, kind);
    QString url;
    {
        // Listening for a moment finds a free port, and leaving the block closes it, so the
        // request meets a port where nobody listens. The URL is built inside because the port is
        // known only while the server listens.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        url = u"http://127.0.0.1:%1/x"_s.arg(closed.serverPort());
    }
    const ApiResult r = finish(transport(kind)->send(request(u"GET"_s), url, 2000));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().code, u"ERR_NETWORK"_s);
    QVERIFY(!r.error().response);
    QVERIFY(!r.error().message.isEmpty());
}

void TransportTest::bodies_data()
{
    addTransports();
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("bodyKind"); // 0 record, 1 text, 2 none
    QTest::addColumn<QByteArray>("wireBody");
    QTest::addColumn<QByteArray>("wireType"); // "" : no Content-Type expected from the body
    for (const QString &kind : {u"qt"_s, u"native"_s}) {
        QTest::addRow("%s post record", qPrintable(kind))
            << kind << u"POST"_s << 0 << QByteArray("{\"a\":1}") << QByteArray("application/json");
        // Text goes out as it is, without JSON quotes. The empty type means the test makes no
        // claim about Content-Type for this row.
        QTest::addRow("%s put text", qPrintable(kind))
            << kind << u"PUT"_s << 1 << QByteArray("raw text") << QByteArray();
        QTest::addRow("%s delete record", qPrintable(kind))
            << kind << u"DELETE"_s << 0 << QByteArray("{\"a\":1}") << QByteArray("application/json");
        // The request does carry a record here, and the transport has to leave it out for a GET.
        QTest::addRow("%s get never has a body", qPrintable(kind))
            << kind << u"GET"_s << 0 << QByteArray() << QByteArray();
        QTest::addRow("%s patch without body", qPrintable(kind))
            << kind << u"PATCH"_s << 2 << QByteArray() << QByteArray();
    }
}

void TransportTest::bodies()
{
    QFETCH(QString, kind);
    QFETCH(QString, method);
    QFETCH(int, bodyKind);
    QFETCH(QByteArray, wireBody);
    QFETCH(QByteArray, wireType);
    WirePeer peer;
    peer.answer(200, "OK", "application/json", "{}");
    // For kind 2 the data member is left as a new request has it, which is the case without a
    // body.
    ApiRequest r = request(method);
    if (bodyKind == 0)
        r.data = QJsonValue(QJsonObject{{u"a"_s, 1}});
    else if (bodyKind == 1)
        r.data = u"raw text"_s;
    r.setHeader(u"X-Extra"_s, u"v"_s);
    QVERIFY(finish(transport(kind)->send(r, peer.url(u"/x"_s), 2000)).ok());
    QVERIFY(peer.lastHead.startsWith(method.toLatin1() + " /x "));
    QCOMPARE(peer.lastBody, wireBody);
    QVERIFY(peer.lastHead.contains("X-Extra: v"));
    if (!wireType.isEmpty())
        QVERIFY(peer.lastHead.contains("Content-Type: " + wireType));
}

void TransportTest::multipartUpload_data()
{
    addTransports();
    QTest::newRow("qt") << u"qt"_s;
    QTest::newRow("native") << u"native"_s;
}

void TransportTest::multipartUpload()
{
    QFETCH(QString, kind);
    WirePeer peer;
    peer.answer(201, "Created", "application/json", "{\"data\":{\"url\":\"https://files.test/a.png\"}}");
    ApiRequest r = request(u"POST"_s);
    MultipartForm form;
    // The content holds a byte beyond ASCII and a line break of its own, so a transport that
    // handled it as text or trimmed it would fail the comparison below.
    form.parts.append({u"file"_s, u"a.png"_s, u"image/png"_s, QByteArray("\x89PNG\r\n", 6)});
    r.data = form;
    // This type names no boundary, and a receiver could not split the parts without one. The
    // transport has to send a type that does, and the count of one below shows that it replaces
    // this header instead of adding a second.
    r.setHeader(u"Content-Type"_s, u"multipart/form-data"_s);
    const ApiResult result = finish(transport(kind)->send(r, peer.url(u"/upload/single"_s), 2000));
    QVERIFY(result.ok());
    const QRegularExpression type(u"Content-Type: multipart/form-data; boundary=(\\S+)\\r"_s);
    const auto m = type.match(QString::fromLatin1(peer.lastHead));
    QVERIFY2(m.hasMatch(), peer.lastHead.constData());
    QCOMPARE(peer.lastHead.count("Content-Type:"), 1);
    // The transport chooses the boundary, so the test takes it from the head and then expects the
    // same one in the body: "--" before it opens a part, and "--" after it as well ends the form.
    const QByteArray boundary = m.captured(1).toLatin1();
    QVERIFY(peer.lastBody.startsWith("--" + boundary + "\r\n"));
    QVERIFY(peer.lastBody.contains("Content-Disposition: form-data; name=\"file\"; filename=\"a.png\""));
    QVERIFY(peer.lastBody.contains("Content-Type: image/png\r\n\r\n\x89PNG\r\n"));
    QVERIFY(peer.lastBody.endsWith("--" + boundary + "--\r\n"));
}

QTEST_MAIN(TransportTest)
#include "TransportTest.moc"

/*
 * Exercises the service's control switches (down and up, delay, failures, dropped answers, request
 * log) and its handling of repeated, malformed and unknown requests. The tests share one process
 * and one director token, and the switches are reset before each test so that a leftover delay or
 * failure cannot leak into the next. Sections created along the way do remain, which is why the
 * tests compare counts before and after and draw fresh names from a counter. Two tests start a
 * process of their own: one without a control port, one to be stopped.
 */
#include "SandboxProcess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

using korvex::test::SandboxProcess;

// The failure switches work on real sockets, and the request pipeline refuses what it must.
class SandboxControlsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_token;
    int m_serial = 0;

    // Tries a bare TCP connection, without HTTP, to tell a closed port from a service that accepts
    // but answers badly.
    static bool connects(int port)
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return s.waitForConnected(2000);
    }

    // The counter rises with each call, giving "Annex 1", "Annex 2" and so on. A repeated name
    // would be refused as a duplicate with 409.
    QJsonObject newSection() { return QJsonObject{{"name", QStringLiteral("Annex %1").arg(++m_serial)}}; }

    // Counts the entries of one page, so before-and-after comparisons hold only while there are
    // fewer than 100 sections.
    int sectionCount()
    {
        return int(
            m_sandbox.get(QStringLiteral("/section?limit=100"), m_token).object().value("sections").toArray().size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
        QVERIFY(!m_token.isEmpty());
    }
    void init() { QVERIFY(m_sandbox.resetControls()); }

    void downRefusesConnectionsAndUpAnswersAgain()
    {
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
        QVERIFY(m_sandbox.down());
        QVERIFY(!connects(m_sandbox.apiPort()));
        const auto refused = m_sandbox.get(QStringLiteral("/test"));
        // Status 0 stands for no HTTP answer at all, as opposed to an error status sent by the
        // service.
        QCOMPARE(refused.status, 0);
        QVERIFY(!refused.networkError.isEmpty());
        QVERIFY(connects(m_sandbox.controlPort())); // the controls stay reachable
        QVERIFY(m_sandbox.up());
        QVERIFY(connects(m_sandbox.apiPort()));
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
        // The token was issued before the outage, so going down and up must not end sessions.
        QCOMPARE(m_sandbox.get(QStringLiteral("/staff/me"), m_token).status, 200);
    }

    void downAlsoCutsKeptAliveConnections()
    {
        // One socket, kept alive: after "down" it must not keep answering.
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_sandbox.apiPort()));
        QVERIFY(s.waitForConnected(2000));
        // HTTP/1.1 keeps a connection open unless told otherwise, and no "Connection: close" is
        // sent, so the socket stays usable after the answer.
        s.write("GET /api/v1/test HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(s.waitForReadyRead(2000));
        QVERIFY(s.readAll().startsWith("HTTP/1.1 200"));
        QVERIFY(m_sandbox.down());
        // The retrying macro runs the event loop between tries, which lets the socket notice that
        // the other end has closed.
        QTRY_COMPARE(s.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(m_sandbox.up());
    }

    void delayHoldsTheAnswer()
    {
        QVERIFY(m_sandbox.setDelay(400, QStringLiteral("/test")));
        QElapsedTimer t;
        t.start();
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
        QVERIFY(t.elapsed() >= 400);
        // A delay longer than the client waits looks like a timeout to it.
        QVERIFY(m_sandbox.setDelay(3000));
        // The client gives up after 300 ms while the answer is held for 3000 ms, so no status
        // arrives.
        const auto timedOut = m_sandbox.call("GET", QStringLiteral("/staff/me"), {}, m_token, {}, 300);
        QCOMPARE(timedOut.status, 0);
    }

    void failNextFailsExactlyNRequests()
    {
        const QJsonObject body{{"message", "Scheduled maintenance"}};
        // The path is given without a query, yet it must match requests that carry one. With a
        // count of 2, requests one and two get 503 and the third is served normally.
        QVERIFY(m_sandbox.failNext(QStringLiteral("/session"), 2, 503, body));
        for (int i = 0; i < 2; ++i) {
            const auto r = m_sandbox.get(QStringLiteral("/session?limit=100"), m_token);
            QCOMPARE(r.status, 503);
            QCOMPARE(r.object(), body);
        }
        QCOMPARE(m_sandbox.get(QStringLiteral("/session?limit=100"), m_token).status, 200);
        // Other paths are untouched, and a failure without a body still carries a message.
        QVERIFY(m_sandbox.failNext(QStringLiteral("/term"), 1, 500));
        QCOMPARE(m_sandbox.get(QStringLiteral("/section?limit=100"), m_token).status, 200);
        const auto plain = m_sandbox.get(QStringLiteral("/term?limit=100"), m_token);
        QCOMPARE(plain.status, 500);
        QVERIFY(!plain.object().value("message").toString().isEmpty());
    }

    void dropNextAppliesTheWriteButLosesTheAnswer()
    {
        const int before = sectionCount();
        QVERIFY(m_sandbox.dropNext(QStringLiteral("/section/create")));
        // Reads on the same path are not what is dropped.
        QVERIFY(m_sandbox.clearLog());
        const auto lost = m_sandbox.call("POST", QStringLiteral("/section/create"), newSection(), m_token);
        QCOMPARE(lost.status, 0);
        // The caller saw status 0, but the section exists: the answer was lost after the write,
        // not before it.
        QCOMPARE(sectionCount(), before + 1);
        // The client's own resends of the lost request reach the service but are not applied again.
        int posts = 0;
        // The log was cleared just before the write, but sectionCount() has since added a GET, so
        // only POST entries are counted.
        for (const QJsonValue &e : m_sandbox.requestLog())
            posts += e.toObject().value("method").toString() == QLatin1String("POST");
        // One request as sent plus one resend by the client. Together with the count above, which
        // rose by one, this shows the resend was not applied.
        QCOMPARE(posts, 2);
        // Only one answer was to be dropped, so the next write gets its own. It needs a new name,
        // or it would end as a duplicate.
        QCOMPARE(m_sandbox.call("POST", QStringLiteral("/section/create"), newSection(), m_token).status, 201);
    }

    void idempotentRepeatIsAppliedOnce()
    {
        const int before = sectionCount();
        const QJsonObject section = newSection();
        const QList<QPair<QByteArray, QByteArray>> key = {{"Idempotency-Key", "section-create-1"}};
        const auto first = m_sandbox.call("POST", QStringLiteral("/section/create"), section, m_token, key);
        QCOMPARE(first.status, 201);
        const auto repeat = m_sandbox.call("POST", QStringLiteral("/section/create"), section, m_token, key);
        QCOMPARE(repeat.status, 201);
        // A replay returns the first answer byte for byte; only the extra header tells the caller
        // that nothing was done this time.
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(repeat.header("Idempotent-Replayed"), QByteArray("true"));
        QCOMPARE(sectionCount(), before + 1);
        // Without the key the same write is judged afresh: a duplicate.
        QCOMPARE(m_sandbox.call("POST", QStringLiteral("/section/create"), section, m_token).status, 409);
    }

    // Joins the two mechanisms: the write happens, its answer is dropped, and repeating the
    // request with the same key fetches that answer. Without the key the caller would get 409 and
    // could not tell its own section from someone else's.
    void lostAnswerIsRecoveredByItsKey()
    {
        const int before = sectionCount();
        const QJsonObject section = newSection();
        const QList<QPair<QByteArray, QByteArray>> key = {{"Idempotency-Key", "section-create-2"}};
        QVERIFY(m_sandbox.dropNext(QStringLiteral("/section/create")));
        QCOMPARE(m_sandbox.call("POST", QStringLiteral("/section/create"), section, m_token, key).status, 0);
        const auto replay = m_sandbox.call("POST", QStringLiteral("/section/create"), section, m_token, key);
        QCOMPARE(replay.status, 201);
        QCOMPARE(replay.payload().toObject().value("name"), section.value("name"));
        QCOMPARE(sectionCount(), before + 1);
    }

    void requestLogShowsRequestsWithoutSecrets()
    {
        QVERIFY(m_sandbox.clearLog());
        QCOMPARE(m_sandbox.requestLog().size(), 0);
        m_sandbox.get(QStringLiteral("/student?limit=500&status=active"), m_token);
        m_sandbox.call("POST", QStringLiteral("/staff/login"),
                       QJsonObject{{"email", SandboxProcess::teacherEmail()}, {"password", "sandbox-pass-1"}});
        const QJsonArray log = m_sandbox.requestLog();
        // Exactly the two requests above: the control calls that clear and read the log must not
        // appear in it.
        QCOMPARE(log.size(), 2);
        const QJsonObject get = log.at(0).toObject();
        QCOMPARE(get.value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(get.value("path").toString(), QStringLiteral("/student"));
        QCOMPARE(get.value("query").toString(), QStringLiteral("limit=500&status=active"));
        const QJsonObject headers = get.value("headers").toObject();
        QVERIFY(headers.contains("authorization"));
        // The header's presence is recorded so a test can see that a token was sent, but its value
        // must not contain the token.
        QVERIFY(!headers.value("authorization").toString().contains(m_token));
        QCOMPARE(headers.value("accept").toString(), QStringLiteral("application/json, text/plain, */*"));
        const QJsonObject login = log.at(1).toObject().value("body").toObject();
        QCOMPARE(login.value("email").toString(), SandboxProcess::teacherEmail());
        QVERIFY(login.value("password").toString() != QLatin1String("sandbox-pass-1"));
        QVERIFY(m_sandbox.clearLog());
        QCOMPARE(m_sandbox.requestLog().size(), 0);
    }

    void malformedAndOversizedBodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("broken JSON") << "/section/create" << QByteArray("{\"name\": ") << 400;
        QTest::newRow("not JSON at all") << "/staff/login" << QByteArray("email=a&password=b") << 400;
        // This parses as JSON but is an array, so it passes the syntax check and is refused for
        // its content with 422. The two rows above cannot be parsed and get 400.
        QTest::newRow("wrong type of JSON") << "/student/graduate" << QByteArray("[1,2,3]") << 422;
        // The filler alone is exactly 10 MB (10485760 bytes); the JSON around it adds 11, which
        // puts the body just over the limit.
        QTest::newRow("over 10 MB") << "/section/create"
                                    << QByteArray("{\"name\":\"") + QByteArray(10 * 1024 * 1024, 'a') + "\"}" << 413;
    }
    void malformedAndOversizedBodies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The body goes as text, since a JSON object could not hold the broken samples.
        const auto r = m_sandbox.call("POST", path, QString::fromUtf8(body), m_token);
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        // A refused body must not take the service down for the next caller.
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
    }

    void unknownPathsAnswerJson404()
    {
        for (const QString &path : {QStringLiteral("/no/such/thing"), QStringLiteral("/student/a/b/c")}) {
            const auto r = m_sandbox.get(path, m_token);
            QCOMPARE(r.status, 404);
            QVERIFY(!r.object().value("message").toString().isEmpty());
        }
        const auto outside = m_sandbox.call("GET", QStringLiteral("/../../favicon.ico"));
        QCOMPARE(outside.status, 404);
    }

    void garbageOnTheWireDoesNotStopTheService()
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_sandbox.apiPort()));
        QVERIFY(s.waitForConnected(2000));
        // The length is given because the fifth byte is zero; without it the array would end there
        // and hold 4 bytes instead of 16.
        s.write(QByteArray("\x16\x03\x01\x02\x00garbage\r\n\r\n", 16));
        s.waitForBytesWritten(1000);
        // The result is ignored on purpose: the service may answer or just close. What counts is
        // that it serves the next request.
        s.waitForReadyRead(500);
        s.abort();
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
        QVERIFY(m_sandbox.isRunning());
    }

    void controlsRefuseBadInput()
    {
        // An empty path, a count of zero and a negative delay must each be rejected by the control
        // interface.
        QCOMPARE(m_sandbox.failNext(QString(), 1, 500), false);
        QCOMPARE(m_sandbox.failNext(QStringLiteral("/test"), 0, 500), false);
        QCOMPARE(m_sandbox.setDelay(-5), false);
    }

    void withoutAControlPortThereAreNoControls()
    {
        // The helper always asks for controls; run the binary bare and look for them on the API port.
        QProcess p;
        p.start(qEnvironmentVariable("KORVEX_SANDBOX_BIN"), {"--port", "0"});
        QVERIFY(p.waitForStarted());
        QVERIFY(p.waitForReadyRead(10000));
        const QByteArray line = p.readLine();
        QVERIFY(line.startsWith("api http://127.0.0.1:"));
        QVERIFY(!p.readAllStandardOutput().contains("control "));
        const int port = line.mid(line.lastIndexOf(':') + 1).split('/').first().toInt();
        // Sends one raw request and collects the answer. "Connection: close" lets the service end
        // the exchange, which makes waitForReadyRead() return false and finishes the loop.
        auto ask = [port](const QByteArray &requestLine) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            s.waitForConnected(2000);
            s.write(requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            QByteArray answer;
            while (s.waitForReadyRead(2000))
                answer += s.readAll();
            return answer;
        };
        // The control path is tried both at the root and under the API prefix. The plain API
        // request after it shows that the 404s do not come from a service that answers nothing.
        QVERIFY(ask("POST /__sandbox/down").startsWith("HTTP/1.1 404"));
        QVERIFY(ask("POST /api/v1/__sandbox/down").startsWith("HTTP/1.1 404"));
        QVERIFY(ask("GET /api/v1/test").startsWith("HTTP/1.1 200"));
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(5000));
        // A process killed by an unhandled SIGTERM would be reported as CrashExit, so this shows
        // that the service catches the signal and ends by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void sigtermStopsCleanly()
    {
        SandboxProcess other;
        QVERIFY(other.start());
        QVERIFY(other.isRunning());
        other.stop();
        QVERIFY(!other.isRunning());
    }
};

QTEST_GUILESS_MAIN(SandboxControlsTest)
#include "SandboxControlsTest.moc"

/*
 * Sends 300 MB bodies over a raw socket and measures how much the service takes in before it
 * answers. push() feeds the socket from its own event loop: each bytesWritten signal tops up the
 * queue, and the loop ends on a full response head, a disconnect or a timeout. The test then
 * checks the status line and the number of bytes handed over.
 */
#include "SandboxProcess.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using korvex::test::SandboxProcess;
using namespace Qt::Literals::StringLiterals;

// A body over the limit is refused while it is still arriving: the sender gets 413 long before it
// could send the whole body, announced or chunked.
class SandboxBodyLimitTest : public QObject {
    Q_OBJECT

    SandboxProcess m_sandbox;

    struct Outcome {
        QByteArray answer;
        // Body bytes handed to the socket, without chunk framing. Some may still be queued, so it
        // is an upper bound on what the service has read.
        qint64 sent = 0;
    };
    // Sends the head, then body bytes a megabyte at a time for as long as the service reads them.
    Outcome push(const QByteArray &head, qint64 total, bool chunked)
    {
        Outcome out;
        QTcpSocket s;
        s.connectToHost(u"127.0.0.1"_s, quint16(m_sandbox.apiPort()));
        if (!s.waitForConnected(5000))
            return out;
        s.write(head);
        const QByteArray mb(1024 * 1024, 'x');
        QEventLoop loop;
        const auto pump = [&] {
            // Keeps less than 3 MB queued: another megabyte is added only while under 2 MB is
            // waiting. Without this bound the whole body would be queued at once and the count
            // would say nothing.
            while (out.sent < total && s.bytesToWrite() < 2 * mb.size() && s.state() == QAbstractSocket::ConnectedState) {
                if (chunked)
                    s.write(QByteArray::number(mb.size(), 16) + "\r\n" + mb + "\r\n");
                else
                    s.write(mb);
                out.sent += mb.size();
            }
        };
        connect(&s, &QTcpSocket::bytesWritten, &loop, pump);
        connect(&s, &QTcpSocket::readyRead, &loop, [&] {
            out.answer += s.readAll();
            // The end of the head is enough, since only the status is judged.
            if (out.answer.contains("\r\n\r\n"))
                loop.quit();
        });
        connect(&s, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        pump();
        loop.exec();
        out.answer += s.readAll();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }

    void oversizedBodiesAreRefusedEarly_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("300 MB announced") << false;
        QTest::newRow("chunked, no length") << true;
    }

    void oversizedBodiesAreRefusedEarly()
    {
        QFETCH(bool, chunked);
        const qint64 total = qint64(300) * 1024 * 1024;
        const QByteArray head = "POST /api/v1/section/create HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                                (chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                         : "Content-Length: " + QByteArray::number(total) + "\r\n") +
                                "\r\n";
        const Outcome o = push(head, total, chunked);
        QVERIFY2(o.answer.startsWith("HTTP/1.1 413"), (o.answer.left(200) + " sent " + QByteArray::number(o.sent)).constData());
        // The margin leaves room for data in flight, yet is far below the 300 MB total.
        QVERIFY2(o.sent < 64 * 1024 * 1024, qPrintable(QString::number(o.sent)));
        // The service is still well and answers the next caller.
        QCOMPARE(m_sandbox.get(u"/test"_s).status, 200);
    }

    void aBodyWithinTheLimitIsServed()
    {
        const QString token = m_sandbox.signIn(SandboxProcess::directorEmail());
        const auto r = m_sandbox.call("POST", u"/section/create"_s, QJsonObject{{u"name"_s, QString(100000, u'a')}}, token);
        // Only the size limit is at issue: other refusals of so long a name would pass, but 413 or
        // a lost connection would not.
        QVERIFY(r.status != 413 && r.status != 0);
    }
};

QTEST_MAIN(SandboxBodyLimitTest)
#include "SandboxBodyLimitTest.moc"

#include "SandboxProcess.h"

#include <QTcpSocket>
#include <QTest>

using korvex::test::SandboxProcess;

// The failure switches work on the real sockets: a refused connection is really refused.
class SandboxControlsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_token;

    bool connects(int port)
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return s.waitForConnected(2000);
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
        QCOMPARE(refused.status, 0);
        QVERIFY(!refused.networkError.isEmpty());
        QVERIFY(m_sandbox.up());
        QVERIFY(connects(m_sandbox.apiPort()));
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
    }
};

QTEST_GUILESS_MAIN(SandboxControlsTest)
#include "SandboxControlsTest.moc"

#include "SandboxProcess.h"

#include <QTest>

using korvex::test::SandboxProcess;

class SandboxAuthTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }

    void signInAnswersTokensAndProfile()
    {
        const auto r = m_sandbox.call(
            "POST", QStringLiteral("/staff/login"),
            QJsonObject{{"email", SandboxProcess::directorEmail()}, {"password", m_sandbox.options().demoPassword}});
        QCOMPARE(r.status, 200);
        const QJsonObject p = r.payload().toObject();
        QVERIFY(!p.value("token").toString().isEmpty());
        QVERIFY(!p.value("refresh_token").toString().isEmpty());
        QCOMPARE(p.value("staffMember").toObject().value("staffType").toString(), QStringLiteral("director"));
        QVERIFY(!p.value("staffMember").toObject().contains("passwordHash"));
    }
};

QTEST_GUILESS_MAIN(SandboxAuthTest)
#include "SandboxAuthTest.moc"

/*
 * Checks which service addresses the configuration accepts, with and without the demand for https.
 * Each table row goes through config::addressProblem, which returns no value for an accepted
 * address and a message for a refused one.
 */
#include "data/Config.h"

#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

class ServiceAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("requireHttps");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https in a release") << u"https://api.school.example/api/v1"_s << true << true;
        QTest::newRow("http in a release") << u"http://127.0.0.1:8787/api/v1"_s << true << false;
        // Capitals make no difference to the outcome: plain http is refused when https is
        // required, however it is written.
        QTest::newRow("HTTP in capitals in a release") << u"HTTP://api.school.example/api/v1"_s << true << false;
        QTest::newRow("http in development") << u"http://127.0.0.1:8787/api/v1"_s << false << true;
        // Dropping the https demand admits http only; a missing or different scheme is still
        // refused.
        QTest::newRow("no scheme") << u"api.school.example/api/v1"_s << false << false;
        QTest::newRow("another scheme") << u"ftp://api.school.example/"_s << false << false;
        QTest::newRow("empty") << QString() << true << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, requireHttps);
        QFETCH(bool, accepted);
        const std::optional<QString> problem = config::addressProblem(address, requireHttps);
        QCOMPARE(!problem.has_value(), accepted);
        // A refusal must also name its subject, so the message has to contain "service address".
        if (problem)
            QVERIFY(problem->contains(u"service address"_s));
    }
};

QTEST_MAIN(ServiceAddressTest)
#include "ServiceAddressTest.moc"

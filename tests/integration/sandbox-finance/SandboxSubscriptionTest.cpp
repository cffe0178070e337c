/*
 * Drives the subscription routes of a sandbox server that is started once in initTestCase and
 * shared by the test functions, together with the director's token. Checks look at the reply and,
 * for a renewal, also at the ledger, which is fetched again after each step so that stored state
 * is compared and not just the answer. Qt Test runs the slots in the order they are declared, and
 * the renewal, which adds a ledger row, comes last.
 */
#include "PaymentControl.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The school's subscription: status and price in kobo, public plans, the ledger, and a renewal paid at
// the simulated provider and then verified.
class SandboxSubscriptionTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_director;

    // Asks the server afresh on each call, so sizes taken before and after a step can be compared.
    // That comparison needs the ledger to stay below the 200 rows asked for.
    QJsonArray ledger()
    {
        return m_sandbox.get("/subscriptions/get-all-subscription-transactions?limit=200", m_director)
            .object().value("data").toArray();
    }
    QString statusOf(const QString &reference)
    {
        for (const QJsonValue &v : ledger())
            if (v.toObject().value("reference").toString() == reference)
                return v.toObject().value("status").toString();
        // An unknown reference gives an empty string, which matches neither "pending" nor
        // "successful", so a missing row fails the comparison.
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QVERIFY returns from the function on failure, and Qt Test then skips the test functions,
        // so none runs without a server or a token.
        QVERIFY(m_sandbox.start());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        QVERIFY(!m_director.isEmpty());
    }

    void statusPricesTheBranchesInKobo()
    {
        const auto r = m_sandbox.get("/subscriptions/check-status", m_director);
        QCOMPARE(r.status, 200);
        const QJsonObject s = r.payload().toObject();
        QCOMPARE(s.value("currentSubscriptionStatus").toString(), QStringLiteral("successful"));
        QCOMPARE(s.value("subscriptionPlanPeriod").toString(), QStringLiteral("Term"));
        QCOMPARE(s.value("branchInformation").toObject().value("totalBranches").toInt(), 2);
        // At 100 kobo to the naira, 4500000 is 45000 naira, the amount the public plan shows for
        // two branches.
        QCOMPARE(s.value("pricing").toObject().value("totalAmount").toDouble(), 4500000.0);
        QCOMPARE(s.value("pricing").toObject().value("branchCount").toInt(), 2);
        QVERIFY(s.value("remainingTime").toObject().value("days").toInt() > 0);
    }

    void plansArePublicAndInNaira()
    {
        // No token is passed: the route has to answer without a sign-in.
        const auto r = m_sandbox.get("/subscriptions-plan/public");
        QCOMPARE(r.status, 200);
        const QJsonArray plans = r.payload().toObject().value("plans").toArray();
        // Checked before first(), which must not be called on an empty array.
        QCOMPARE(plans.size(), 2);
        const QJsonObject term = plans.first().toObject();
        QCOMPARE(term.value("period").toString(), QStringLiteral("Term"));
        QCOMPARE(term.value("pricingExamples").toObject().value("twoBranches").toObject().value("amount").toDouble(),
                 45000.0);
    }

    void accessIsForHeads_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("finance officer") << SandboxProcess::financeEmail();
        QTest::newRow("teacher") << SandboxProcess::teacherEmail();
    }
    void accessIsForHeads()
    {
        QFETCH(QString, email);
        const QString token = m_sandbox.signIn(email);
        QCOMPARE(m_sandbox.get("/subscriptions/check-status", token).status, 403);
        QCOMPARE(m_sandbox.call("POST", "/subscriptions/generate-paystack-subscription", QJsonObject{}, token).status,
                 403);
    }

    void renewalIsVerifiedOnlyOncePaid()
    {
        const int before = int(ledger().size());
        auto r = m_sandbox.call("POST", "/subscriptions/generate-paystack-subscription", QJsonObject{}, m_director);
        QCOMPARE(r.status, 201);
        const QJsonObject link = r.payload().toObject();
        const QString reference = link.value("reference").toString();
        QVERIFY(!reference.isEmpty());
        QCOMPARE(link.value("totalAmount").toDouble(), 4500000.0);
        const QString address = link.value("paymentLink").toObject().value("link").toString();
        QVERIFY2(address.startsWith("http://127.0.0.1:"), qPrintable(address));
        // The row appears as soon as the link is made, before any payment.
        QCOMPARE(int(ledger().size()), before + 1);
        QCOMPARE(statusOf(reference), QStringLiteral("pending"));

        // Verifying too early must leave the row pending, so the same reference can still succeed
        // below.
        r = m_sandbox.get("/subscriptions/verify-paystack-subscription?reference=" + reference, m_director);
        QCOMPARE(r.status, 400);
        // Comparing the QJsonValue itself also fails when the key is absent; toBool() would turn a
        // missing key into false and pass.
        QCOMPARE(r.object().value("success"), QJsonValue(false));
        QCOMPARE(statusOf(reference), QStringLiteral("pending"));

        QCOMPARE(korvex::test::markReferencePaid(m_sandbox, reference), 200);
        r = m_sandbox.get("/subscriptions/verify-paystack-subscription?reference=" + reference, m_director);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("success"), QJsonValue(true));
        QVERIFY(!r.object().value("message").toString().isEmpty());
        QCOMPARE(statusOf(reference), QStringLiteral("successful"));

        // An unknown reference gives 404, which keeps it apart from the 400 of a known but unpaid
        // one.
        r = m_sandbox.get("/subscriptions/verify-paystack-subscription?reference=SUB-NOT-A-REF", m_director);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.object().value("success"), QJsonValue(false));
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(SandboxSubscriptionTest)
#include "SandboxSubscriptionTest.moc"

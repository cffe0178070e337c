/*
 * Checks school fees from the schedule to the receipt against a sandbox service, mostly with the
 * finance token. initTestCase finds one session, term and section, from which schedule() builds
 * the request bodies. Payment checks start from transactions already in the sandbox, picked by
 * status; markReferencePaid changes the provider's side, and only a later verification is expected
 * to bring the service's own record into line. Verification uses up a pending transaction, and the
 * receipt test needs another one.
 */
#include "PaymentControl.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Fee schedules, reference checks against the simulated payment provider, and receipts.
class SandboxFeesTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_finance;
    QString m_sessionId, m_termId, m_sectionId;

    QJsonArray transactions()
    {
        return m_sandbox.get(QStringLiteral("/payment/get-all-school-fees-transaction?limit=1000"), m_finance)
            .object()
            .value("data")
            .toArray();
    }
    // The list is fetched anew on each call, so the answer can change once a payment is verified.
    // With no match the object is empty, and its reference reads as an empty string.
    QJsonObject firstWithStatus(const QString &status)
    {
        for (const QJsonValue &v : transactions())
            if (v.toObject().value("status").toString() == status)
                return v.toObject();
        return {};
    }
    // Builds the body without sending it, so the refusal rows can spoil one key first. It reads
    // the ids found by initTestCase and is of use only after that.
    QJsonObject schedule(double amount, double late, const QString &open, const QString &close) const
    {
        return QJsonObject{{"session", m_sessionId}, {"term", m_termId},   {"section", m_sectionId},
                           {"amount", amount},       {"lateFees", late},   {"openDate", open},
                           {"closeDate", close}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_finance = m_sandbox.signIn(SandboxProcess::financeEmail());
        QVERIFY(!m_finance.isEmpty());
        m_sessionId = m_sandbox.get("/session?limit=100", m_finance)
                          .object().value("sessions").toArray().first().toObject().value("_id").toString();
        m_termId = m_sandbox.get("/term?limit=100", m_finance)
                       .object().value("terms").toArray().first().toObject().value("_id").toString();
        m_sectionId = m_sandbox.get("/section?limit=100", m_finance)
                          .object().value("sections").toArray().first().toObject().value("_id").toString();
        QVERIFY(!m_sessionId.isEmpty() && !m_termId.isEmpty() && !m_sectionId.isEmpty());
    }

    void createdScheduleIsStoredWithItsLookups()
    {
        const auto r = m_sandbox.call("POST", "/schoolfees/create",
                                      schedule(97500.5, 2500, "2026-01-05", "2026-01-30"), m_finance);
        QCOMPARE(r.status, 201);
        const QString id = r.payload().toObject().value("_id").toString();
        QVERIFY(!id.isEmpty());
        QJsonObject stored;
        // The list key is spelled schoolFeess in the response; any other spelling would give an
        // empty array and leave stored empty.
        for (const QJsonValue &v :
             m_sandbox.get("/schoolfees?limit=1000", m_finance).object().value("schoolFeess").toArray())
            if (v.toObject().value("_id").toString() == id)
                stored = v.toObject();
        QCOMPARE(stored.value("amount").toDouble(), 97500.5);
        QCOMPARE(stored.value("lateFees").toDouble(), 2500.0);
        QCOMPARE(stored.value("section").toObject().value("_id").toString(), m_sectionId);
        QVERIFY(!stored.value("session").toObject().value("session").toString().isEmpty());
        // Only the start is compared, so the service may send the day alone or with a time after
        // it.
        QVERIFY(stored.value("openDate").toString().startsWith("2026-01-05"));
        QVERIFY(stored.value("closeDate").toString().startsWith("2026-01-30"));
    }

    void scheduleRefusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        const QJsonObject ok = schedule(1000, 0, "2026-02-01", "2026-02-20");
        // Works on a copy, so ok stays valid and each row carries exactly one altered key, the
        // same one that its field column names.
        auto with = [&](const char *k, const QJsonValue &v) {
            QJsonObject o = ok;
            o.insert(QString::fromLatin1(k), v);
            return o;
        };
        QTest::newRow("zero fee") << with("amount", 0) << "amount";
        QTest::newRow("negative fee") << with("amount", -500) << "amount";
        QTest::newRow("fee as words") << with("amount", "lots") << "amount";
        QTest::newRow("negative penalty") << with("lateFees", -1) << "lateFees";
        // The opening date is 2026-02-01, so this closes one day before it.
        QTest::newRow("due before opening") << with("closeDate", "2026-01-31") << "closeDate";
        QTest::newRow("unknown section") << with("section", "65f0a0ffffffffffffffffff") << "section";
        QTest::newRow("no opening date") << with("openDate", "") << "openDate";
    }
    void scheduleRefusals()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        // Only total is read, so one row per page is enough. Comparing it before and after shows
        // that a refused body left no schedule behind.
        const int before = m_sandbox.get("/schoolfees?limit=1", m_finance).object().value("total").toInt();
        const auto r = m_sandbox.call("POST", "/schoolfees/create", body, m_finance);
        QCOMPARE(r.status, 422);
        QVERIFY(r.object().value("errors").toObject().contains(field));
        QVERIFY(!r.object().value("message").toString().isEmpty());
        QCOMPARE(m_sandbox.get("/schoolfees?limit=1", m_finance).object().value("total").toInt(), before);
    }

    void scheduleWritersAreHeadsAndFinance_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::newRow("director") << SandboxProcess::directorEmail() << 201;
        QTest::newRow("admin officer") << SandboxProcess::adminOfficerEmail() << 403;
        QTest::newRow("teacher") << SandboxProcess::teacherEmail() << 403;
    }
    void scheduleWritersAreHeadsAndFinance()
    {
        QFETCH(QString, email);
        QFETCH(int, status);
        const QString token = m_sandbox.signIn(email);
        // The same valid body goes out for each role, so the status depends on the token alone.
        QCOMPARE(m_sandbox.call("POST", "/schoolfees/create", schedule(5000, 0, "2026-03-01", "2026-03-02"), token)
                     .status,
                 status);
    }

    void verificationFollowsTheProvider()
    {
        // Three answers are told apart: 200 for a paid reference, 404 for one that is unknown, and
        // 400 for one that exists but is not paid yet.
        const QString paid = firstWithStatus("successful").value("reference").toString();
        QVERIFY(!paid.isEmpty());
        auto r = m_sandbox.get("/payment/verify-paystack-payment?reference=" + paid, m_finance);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("success"), QJsonValue(true));

        r = m_sandbox.get("/payment/verify-paystack-payment?reference=NO-SUCH-REF", m_finance);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.object().value("success"), QJsonValue(false));
        QVERIFY(!r.object().value("message").toString().isEmpty());

        const QJsonObject pending = firstWithStatus("pending");
        const QString ref = pending.value("reference").toString();
        QVERIFY(!ref.isEmpty());
        r = m_sandbox.get("/payment/verify-paystack-payment?reference=" + ref, m_finance);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("success"), QJsonValue(false));

        // Pays at the provider only. The same verification that gave 400 above must now give 200,
        // so the service has to ask the provider again instead of repeating its earlier answer.
        QCOMPARE(korvex::test::markReferencePaid(m_sandbox, ref), 200);
        QCOMPARE(korvex::test::markReferencePaid(m_sandbox, "NO-SUCH-REF"), 404);
        r = m_sandbox.get("/payment/verify-paystack-payment?reference=" + ref, m_finance);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("success"), QJsonValue(true));
        QString stored;
        // Matched by the _id kept from before the payment, because a search by status would no
        // longer find this transaction among the pending ones.
        for (const QJsonValue &v : transactions())
            if (v.toObject().value("_id") == pending.value("_id"))
                stored = v.toObject().value("status").toString();
        QCOMPARE(stored, QStringLiteral("successful"));
    }

    void receiptCarriesTheSchoolAndItsServedLogo()
    {
        // Taken from the stored list, so the receipt can be compared with a reference known from
        // elsewhere.
        const QJsonObject tx = firstWithStatus("successful");
        const auto r = m_sandbox.get("/payment/receipt/" + tx.value("_id").toString(), m_finance);
        QCOMPARE(r.status, 200);
        const QJsonObject data = r.payload().toObject();
        QCOMPARE(data.value("transaction").toObject().value("reference"), tx.value("reference"));
        QVERIFY(!data.value("transaction").toObject().value("studentId").toObject().value("firstName")
                     .toString().isEmpty());
        const QJsonObject school = data.value("school").toObject();
        QCOMPARE(school.value("schoolName").toString(), QStringLiteral("Sunrise Heights Academy"));
        QVERIFY(!school.value("address").toString().isEmpty());
        const QString logo = school.value("logo").toString();
        QVERIFY2(logo.startsWith(m_sandbox.apiBaseUrl()), qPrintable(logo));
        // get takes a path, so mid cuts the base address off: with a base of 20 characters, the
        // path starts at index 20. The prefix check above makes that cut valid.
        const auto image = m_sandbox.get(logo.mid(m_sandbox.apiBaseUrl().size()));
        QCOMPARE(image.status, 200);
        QCOMPARE(image.header("Content-Type"), QByteArray("image/png"));
        // Looks at the leading bytes of the PNG signature, since a Content-Type header alone would
        // not prove that an image was sent. The escape ends before P, which is not a hex digit.
        QVERIFY(image.body.startsWith("\x89PNG"));

        QCOMPARE(m_sandbox.get("/payment/receipt/65f0a0ffffffffffffffffff", m_finance).status, 404);
        // Looked up again because the verification test has already turned one pending transaction
        // into a successful one. A receipt for an unpaid one is a conflict, 409, while an unknown
        // id gives 404.
        const QJsonObject unpaid = firstWithStatus("pending");
        QVERIFY(!unpaid.isEmpty());
        QCOMPARE(m_sandbox.get("/payment/receipt/" + unpaid.value("_id").toString(), m_finance).status, 409);
    }
};

// No GUI is started, but the application object is there for the event loops that the requests
// run.
QTEST_GUILESS_MAIN(SandboxFeesTest)
#include "SandboxFeesTest.moc"

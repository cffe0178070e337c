/*
 * Records expenses in a sandbox service, edits them and has them approved or rejected under
 * different roles, checking the status code and then the stored record. initTestCase prepares the
 * tokens and a valid form that the tests copy and alter. The tests make their own expense where
 * they need one, so a decision taken in one does not disturb another. An expense starts as
 * pending, and once it is approved later changes conflict.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The expense ledger's writes: recording, editing, and the decision that only another head may take.
class SandboxExpensesTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_finance, m_director, m_principal;
    // A complete, acceptable body. Tests change a copy of it, so a refusal can be put down to the
    // key they altered.
    QJsonObject m_form;

    // Reads the ledger again as the director instead of relying on the response to a write. An id
    // that is not found gives an empty object.
    QJsonObject stored(const QString &id)
    {
        for (const QJsonValue &v : m_sandbox.get("/expenses?limit=1000", m_director).object().value("expenses").toArray())
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }
    // Gives an empty string for any status but 201, so a non-empty id also proves that the expense
    // was accepted.
    QString record(const QString &token, const QString &reason)
    {
        QJsonObject body = m_form;
        body.insert("reason", reason);
        const auto r = m_sandbox.call("POST", "/expenses", body, token);
        return r.status == 201 ? r.payload().toObject().value("_id").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_finance = m_sandbox.signIn(SandboxProcess::financeEmail());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        m_principal = m_sandbox.signIn(SandboxProcess::principalEmail());
        QVERIFY(!m_finance.isEmpty() && !m_director.isEmpty() && !m_principal.isEmpty());
        // The form needs ids that exist in this sandbox, so the first entry of each list is looked
        // up instead of being written into the test.
        auto firstId = [&](const QString &path, const char *key) {
            return m_sandbox.get(path, m_director).object().value(QString::fromLatin1(key)).toArray().first()
                .toObject().value("_id").toString();
        };
        m_form = QJsonObject{{"section", firstId("/section?limit=100", "sections")},
                             {"term", firstId("/term?limit=100", "terms")},
                             {"session", firstId("/session?limit=100", "sessions")},
                             {"amountSpent", 18250.75},
                             {"reason", "Generator servicing"}};
    }

    void recordedExpenseIsPendingAndStored()
    {
        const QString id = record(m_finance, "  Generator servicing  ");
        QVERIFY(!id.isEmpty());
        const QJsonObject e = stored(id);
        QCOMPARE(e.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(e.value("reason").toString(), QStringLiteral("Generator servicing"));
        QCOMPARE(e.value("amountSpent").toDouble(), 18250.75);
        QVERIFY(!e.value("createdBy").toObject().value("firstName").toString().isEmpty());
        // The form sends section as a bare id, but it is read back as an object, hence the step
        // down to _id.
        QCOMPARE(e.value("section").toObject().value("_id"), m_form.value("section"));
    }

    void recordRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("zero") << "amountSpent" << QJsonValue(0);
        QTest::newRow("negative") << "amountSpent" << QJsonValue(-10);
        QTest::newRow("blank reason") << "reason" << QJsonValue("   ");
        QTest::newRow("unknown term") << "term" << QJsonValue("65f0a0ffffffffffffffffff");
    }
    void recordRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject body = m_form;
        body.insert(key, value);
        const auto r = m_sandbox.call("POST", "/expenses", body, m_finance);
        QCOMPARE(r.status, 422);
        // The errors object is keyed by field, so this shows the refusal concerns the altered key
        // and not another part of the form.
        QVERIFY(r.object().value("errors").toObject().contains(key));
    }

    void decisionsByRole_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::newRow("finance officer may not approve") << SandboxProcess::financeEmail() << 403;
        QTest::newRow("admin officer may not approve") << SandboxProcess::adminOfficerEmail() << 403;
        QTest::newRow("a head may") << SandboxProcess::principalEmail() << 200;
    }
    void decisionsByRole()
    {
        QFETCH(QString, email);
        QFETCH(int, status);
        // A fresh expense for each row: an approval in one row would otherwise turn the next
        // decision into a conflict.
        const QString id = record(m_finance, "Chalk");
        QVERIFY(!id.isEmpty());
        const auto r = m_sandbox.call("PATCH", "/expenses/approve/" + id, QJsonObject{}, m_sandbox.signIn(email));
        QCOMPARE(r.status, status);
        // A refused approval must also leave no trace, so the 403 rows expect the status to be
        // pending still.
        QCOMPARE(stored(id).value("status").toString(), status == 200 ? QStringLiteral("approved") : "pending");
    }

    void noOneDecidesOnTheirOwnExpense()
    {
        // The director may approve what finance recorded, as the next test shows, so the 403 here
        // follows from being the author.
        const QString id = record(m_director, "Director's travel");
        QVERIFY(!id.isEmpty());
        QCOMPARE(m_sandbox.call("PATCH", "/expenses/approve/" + id, QJsonObject{}, m_director).status, 403);
        QCOMPARE(m_sandbox.call("PATCH", "/expenses/reject/" + id, QJsonObject{{"note", "no"}}, m_director).status, 403);
        QCOMPARE(stored(id).value("status").toString(), QStringLiteral("pending"));
    }

    void approvalIsFinalAndEditingItConflicts()
    {
        const QString id = record(m_finance, "Borehole pump");
        auto r = m_sandbox.call("PATCH", "/expenses/approve/" + id, QJsonObject{{"note", " Fine "}}, m_director);
        QCOMPARE(r.status, 200);
        QJsonObject e = stored(id);
        QCOMPARE(e.value("status").toString(), QStringLiteral("approved"));
        QCOMPARE(e.value("note").toString(), QStringLiteral("Fine"));
        QCOMPARE(e.value("approvedBy").toObject().value("surname").toString().isEmpty(), false);

        QJsonObject body = m_form;
        // An amount of 1 is a valid value, so the 409 comes from the approved state, and the
        // stored amount must still be 18250.75.
        body.insert("amountSpent", 1);
        r = m_sandbox.call("PUT", "/expenses/" + id, body, m_finance);
        QCOMPARE(r.status, 409);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        QCOMPARE(stored(id).value("amountSpent").toDouble(), 18250.75);
        // The principal is not the author and gives a note, which leaves the earlier approval as
        // the ground for the conflict.
        QCOMPARE(m_sandbox.call("PATCH", "/expenses/reject/" + id, QJsonObject{{"note", "late"}}, m_principal).status,
                 409);
    }

    void pendingExpenseIsEditedAndRejectedWithANote()
    {
        const QString id = record(m_finance, "Sports kits");
        QJsonObject body = m_form;
        body.insert("reason", "Sports kits, under-12");
        body.insert("amountSpent", "42000");
        QCOMPARE(m_sandbox.call("PUT", "/expenses/" + id, body, m_finance).status, 200);
        QCOMPARE(stored(id).value("amountSpent").toDouble(), 42000.0);
        QCOMPARE(stored(id).value("reason").toString(), QStringLiteral("Sports kits, under-12"));

        // A blank note is refused and the expense stays pending, which is why the same call with a
        // real note succeeds next.
        QCOMPARE(m_sandbox.call("PATCH", "/expenses/reject/" + id, QJsonObject{{"note", "  "}}, m_director).status, 422);
        QCOMPARE(m_sandbox.call("PATCH", "/expenses/reject/" + id, QJsonObject{{"note", "Too dear"}}, m_director).status,
                 200);
        const QJsonObject e = stored(id);
        QCOMPARE(e.value("status").toString(), QStringLiteral("rejected"));
        QCOMPARE(e.value("note").toString(), QStringLiteral("Too dear"));
        QVERIFY(e.value("rejectedBy").isObject());
    }
};

QTEST_GUILESS_MAIN(SandboxExpensesTest)
#include "SandboxExpensesTest.moc"

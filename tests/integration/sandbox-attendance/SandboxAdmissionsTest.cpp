/*
 * Drives a sandbox service over its HTTP-style routes and checks admission cycles, the
 * applications filed under them and the refusals the service gives. The lookup helpers fetch the
 * cycle list again on every call, so a check made after a change sees what the service now holds.
 * Qt Test runs the slots in declaration order against one sandbox, and records stored by one slot
 * stay for the next. The seed check therefore has to come before the slot that adds a cycle.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Admission cycles and the review of their applications on the service.
class SandboxAdmissionsTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase() and kept for the whole run; there is no reset between slots.
    SandboxProcess m_sandbox;
    QString m_admin;
    QString m_sessionId;

    QJsonArray cycles() { return m_sandbox.get("/application?limit=100", m_admin).payload().toArray(); }
    // Returns the first cycle with this exact title. When none matches the object is empty, so
    // reading a field from it gives an empty string or 0 and the caller's comparison fails instead
    // of crashing.
    QJsonObject cycleTitled(const QString &title)
    {
        for (const QJsonValue &v : cycles()) {
            if (v.toObject().value("title").toString() == title)
                return v.toObject();
        }
        return {};
    }
    QJsonObject cycleWithStatus(const QString &status)
    {
        for (const QJsonValue &v : cycles()) {
            if (v.toObject().value("status").toString() == status)
                return v.toObject();
        }
        return {};
    }
    // The service's applicationId parameter takes the id of the cycle, not of a single
    // application. The limit of 200 leaves ample room for the 30 seeded applications.
    QJsonArray applicationsOf(const QString &cycleId)
    {
        return m_sandbox.get("/admission?limit=200&applicationId=" + cycleId, m_admin).payload().toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the other slots, so they can rely on a running
        // sandbox and a non-empty admin token.
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        QVERIFY(!m_admin.isEmpty());
        // The session list sits under "sessions" in the reply object. The first entry's id is
        // enough, since the cycles posted below only need a session the service knows.
        m_sessionId = m_sandbox.get("/session?limit=100", m_admin)
                          .object()
                          .value("sessions")
                          .toArray()
                          .first()
                          .toObject()
                          .value("_id")
                          .toString();
    }

    void seedHasEveryCycleStatusAndApplicationStatus()
    {
        QStringList statuses;
        int applications = 0;
        QSet<QString> appStatuses;
        for (const QJsonValue &v : cycles()) {
            const QJsonObject c = v.toObject();
            statuses.append(c.value("status").toString());
            // In replies the session is a nested object, although a cycle is created with the
            // plain session id.
            QVERIFY(c.value("sessionId").isObject());
            const QJsonArray apps = applicationsOf(c.value("_id").toString());
            // The counter stored on the cycle must agree with the applications really listed for
            // it.
            QCOMPARE(c.value("currentApplications").toInt(), apps.size());
            applications += int(apps.size());
            for (const QJsonValue &a : apps)
                appStatuses.insert(a.toObject().value("applicationStatus").toString());
        }
        statuses.sort();
        // Sorting first makes the check independent of list order, and a list rather than a set
        // also proves there are exactly three cycles. The extra parentheses stop the macro from
        // splitting its arguments at the commas inside the braces.
        QCOMPARE(statuses, (QStringList{"closed", "draft", "open"}));
        QCOMPARE(applications, 30);
        QCOMPARE(appStatuses, (QSet<QString>{"submitted", "under_review", "approved", "rejected", "waitlisted"}));
    }

    // Leaves "Evening Intake" behind with status open, so from here on two cycles are open.
    void openCloseReopenCycle()
    {
        const auto created = m_sandbox.call("POST", "/application",
                                            QJsonObject{{"title", "Evening Intake"},
                                                        {"description", "For late applicants"},
                                                        {"sessionId", m_sessionId},
                                                        {"applicationFee", 2500.5},
                                                        {"startDate", "2026-02-01"},
                                                        {"endDate", "2026-03-01"},
                                                        {"status", "open"}},
                                            m_admin);
        QCOMPARE(created.status, 201);
        QJsonObject stored = cycleTitled("Evening Intake");
        // The half in 2500.5 would be lost if the fee were kept as a whole number.
        QCOMPARE(stored.value("applicationFee").toDouble(), 2500.5);
        // No cap was sent, so the field must be missing from the reply rather than filled with a
        // default.
        QVERIFY(!stored.contains("maxApplications"));
        QCOMPARE(stored.value("currentApplications").toInt(), 0);
        const QString id = stored.value("_id").toString();
        QCOMPARE(m_sandbox.call("PATCH", "/application/" + id + "/close", {}, m_admin).status, 200);
        QCOMPARE(cycleTitled("Evening Intake").value("status").toString(), QStringLiteral("closed"));
        // A resent close changes nothing and is not refused.
        QCOMPARE(m_sandbox.call("PATCH", "/application/" + id + "/close", {}, m_admin).status, 200);
        QCOMPARE(m_sandbox.call("PATCH", "/application/" + id + "/reopen", {}, m_admin).status, 200);
        QCOMPARE(cycleTitled("Evening Intake").value("status").toString(), QStringLiteral("open"));
        // Only an opened cycle can be closed: the seeded draft gives 409, while the repeated close
        // above gave 200.
        const QString draft = cycleWithStatus("draft").value("_id").toString();
        QCOMPARE(m_sandbox.call("PATCH", "/application/" + draft + "/close", {}, m_admin).status, 409);
    }

    // Each row names one field and the bad value to put in it. "maxApplications" is not in the
    // base body, so that row adds a field where the others replace one.
    void cycleRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("blank title") << "title" << QJsonValue("  ");
        QTest::newRow("unknown session") << "sessionId" << QJsonValue("0123456789abcdef01234567");
        // The base body opens on 2026-02-01, so this end date falls a month earlier.
        QTest::newRow("close before open") << "endDate" << QJsonValue("2026-01-01");
        QTest::newRow("negative fee") << "applicationFee" << QJsonValue(-5);
        QTest::newRow("fractional cap") << "maxApplications" << QJsonValue(2.5);
    }
    void cycleRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QJsonObject body{{"title", "Refused"},       {"description", "x"},        {"sessionId", m_sessionId},
                         {"applicationFee", 0},      {"startDate", "2026-02-01"}, {"endDate", "2026-03-01"},
                         {"status", "open"}};
        // Everything but this field is valid, so the 422 and the entry under "errors" can only
        // come from it.
        body.insert(field, value);
        const int before = int(cycles().size());
        const auto r = m_sandbox.call("POST", "/application", body, m_admin);
        QCOMPARE(r.status, 422);
        QVERIFY(r.object().value("errors").toObject().contains(field));
        QCOMPARE(int(cycles().size()), before);
    }

    void decisions()
    {
        // Looked up by title because status "open" now also matches "Evening Intake".
        const QJsonObject open = cycleTitled("2026/2027 General Admissions");
        const QJsonArray apps = applicationsOf(open.value("_id").toString());
        QJsonObject submitted;
        // There is no break, so the last submitted application in the list is the one used.
        for (const QJsonValue &v : apps) {
            if (v.toObject().value("applicationStatus").toString() == "submitted")
                submitted = v.toObject();
        }
        QVERIFY(!submitted.isEmpty());
        const QString path = "/admission/" + submitted.value("_id").toString() + "/status";
        // Declining needs a reason.
        QCOMPARE(m_sandbox.call("PATCH", path, QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", " "}},
                                m_admin).status,
                 422);
        // "admitted" is not one of the five application statuses. Both refusals come before the
        // approval, while the application is still in its submitted state.
        QCOMPARE(m_sandbox.call("PATCH", path, QJsonObject{{"applicationStatus", "admitted"}}, m_admin).status, 422);
        QCOMPARE(m_sandbox.call("PATCH", path,
                                QJsonObject{{"applicationStatus", "approved"},
                                            {"reviewNotes", "Application approved after review"}},
                                m_admin).status,
                 200);
        for (const QJsonValue &v : applicationsOf(open.value("_id").toString())) {
            if (v.toObject().value("_id") == submitted.value("_id")) {
                QCOMPARE(v.toObject().value("applicationStatus").toString(), QStringLiteral("approved"));
                QCOMPARE(v.toObject().value("reviewNotes").toString(), QStringLiteral("Application approved after review"));
            }
        }
    }

    // The teacher may not even list cycles, while the exam officer may read them. A well-formed
    // but unknown id gives 404 when it addresses the record, unlike the unknown session in a
    // posted body, which gives 422.
    void rolesAndUnknownRecords()
    {
        const QString teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        QCOMPARE(m_sandbox.get("/application?limit=100", teacher).status, 403);
        const QString exams = m_sandbox.signIn(SandboxProcess::examOfficerEmail());
        QCOMPARE(m_sandbox.get("/application?limit=100", exams).status, 200);
        QCOMPARE(m_sandbox.get("/admission?applicationId=0123456789abcdef01234567", m_admin).status, 404);
        QCOMPARE(m_sandbox.call("PATCH", "/admission/0123456789abcdef01234567/status",
                                QJsonObject{{"applicationStatus", "approved"}}, m_admin).status,
                 404);
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The .moc include below is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(SandboxAdmissionsTest)
#include "SandboxAdmissionsTest.moc"

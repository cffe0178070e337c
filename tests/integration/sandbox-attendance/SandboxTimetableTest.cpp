/*
 * Drives the timetable routes of a sandboxed service and checks the status codes together with
 * what a later read returns. initTestCase signs in and fills the session, term and arm list that
 * query and body turn into requests, so the tests depend on it. One sandbox serves the whole
 * class, so a save made by one test is still there in the next. The tests keep apart by arm index:
 * 0 is only read, 1 takes the replacing saves, 2 the overlap rows and 3 the refusals.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using korvex::test::SandboxProcess;

// Class timetables: read by the four choices, saved as a whole list.
class SandboxTimetableTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_admin;
    QString m_session, m_term;
    // Tests pick arms by index, so the order in which the service lists them decides which
    // timetable each test touches.
    QList<QPair<QString, QString>> m_arms; // arm id, section id, in /class order

    // All four values go into one arg call, which fills the placeholders in a single pass, so a
    // percent sign inside an id is not taken for a placeholder. The index must lie inside m_arms;
    // initTestCase makes sure that 0 to 3 do.
    QString query(int arm) const
    {
        return QStringLiteral("/timetable/get?session=%1&term=%2&class=%3&section=%4")
            .arg(m_session, m_term, m_arms.at(arm).first, m_arms.at(arm).second);
    }
    // Carries the same four choices as query, so what is saved through body(n) is read back
    // through query(n).
    QJsonObject body(int arm, const QJsonArray &periods) const
    {
        return QJsonObject{{"session", m_session},
                           {"term", m_term},
                           {"class", m_arms.at(arm).first},
                           {"section", m_arms.at(arm).second},
                           {"timeSlots", periods}};
    }
    // Builds a period without an _id and checks none of its values, which lets the refusal rows
    // pass malformed days and times through it.
    static QJsonObject slot(const QString &day, const QString &start, const QString &end, const QString &subject)
    {
        return QJsonObject{{"dayOfWeek", day},
                           {"startTime", start},
                           {"endTime", end},
                           {"subject", QJsonObject{{"subjectName", subject}}}};
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so none of them runs with empty
    // ids.
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        const QJsonObject current = m_sandbox.get("/staff/last-term-session", m_admin).payload().toObject();
        m_session = current.value("sessionId").toString();
        m_term = current.value("termId").toString();
        // The answer groups arms under sections. Flattening keeps that order, so a first section
        // with two arms fills indexes 0 and 1, and index 2 belongs to the next section.
        for (const QJsonValue &g : m_sandbox.get("/class?limit=200", m_admin).payload().toArray()) {
            for (const QJsonValue &a : g.toObject().value("classes").toArray())
                m_arms.append({a.toObject().value("_id").toString(),
                               a.toObject().value("section").toObject().value("_id").toString()});
        }
        // Index 3 is the highest one used, so at least four arms are needed.
        QVERIFY(m_arms.size() > 3);
    }

    void seededWeekAndNoneYet()
    {
        const auto seeded = m_sandbox.get(query(0), m_admin);
        QCOMPARE(seeded.status, 200);
        // The payload is a list even when one arm is asked for; the timetable is its first
        // element.
        const QJsonArray periods = seeded.payload().toArray().first().toObject().value("timeSlots").toArray();
        QCOMPARE(periods.size(), 25);
        QVERIFY(!periods.first().toObject().value("_id").toString().isEmpty());
        // The second arm of the first section has no timetable yet.
        const auto none = m_sandbox.get(query(1), m_admin);
        // Holds only while nothing has been saved to arm 1, so this test has to stay ahead of
        // saveReplacesTheWholeList. Qt Test runs the slots in the order they are declared.
        QCOMPARE(none.status, 404);
        QVERIFY(!none.object().value("message").toString().isEmpty());
    }

    void saveReplacesTheWholeList()
    {
        // The 09:00 period is put before the 08:10 one on purpose. The checks below find 08:50 as
        // the end time at index 1, so the service keeps the order it was sent; sorting by start
        // time would have moved that period to index 0.
        const QJsonArray periods{slot("Monday", "09:00", "09:40", "Numeracy"),
                                 slot("Monday", "08:10", "08:50", "Literacy"),
                                 slot("Saturday", "10:00", "11:00", "Creative Arts")};
        QCOMPARE(m_sandbox.call("POST", "/timetable/manage", body(1, periods), m_admin).status, 200);
        QJsonArray stored = m_sandbox.get(query(1), m_admin).payload().toArray().first().toObject().value("timeSlots").toArray();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(2).toObject().value("dayOfWeek").toString(), QStringLiteral("Saturday"));
        QCOMPARE(stored.at(1).toObject().value("endTime").toString(), QStringLiteral("08:50"));
        // Sends back a period as it was read, with its _id, so the second save can show that a
        // known period keeps its id while the two left out disappear.
        QJsonArray fewer{stored.at(0)};
        QCOMPARE(m_sandbox.call("POST", "/timetable/manage", body(1, fewer), m_admin).status, 200);
        stored = m_sandbox.get(query(1), m_admin).payload().toArray().first().toObject().value("timeSlots").toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).toObject().value("_id"), fewer.at(0).toObject().value("_id"));
    }

    void overlapsRefused_data()
    {
        // Beside Monday 08:00–08:40: a second period, and whether the list is stored.
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<int>("status");
        // The end of a period is not part of it: a start at 08:40 fits after an end at 08:40,
        // while the 08:39 row below shares one minute and is refused.
        QTest::newRow("straight after") << slot("Monday", "08:40", "09:20", "Literacy") << 200;
        QTest::newRow("same time, another day") << slot("Tuesday", "08:00", "08:40", "Literacy") << 200;
        QTest::newRow("same time") << slot("Monday", "08:00", "08:40", "Literacy") << 422;
        QTest::newRow("starts inside") << slot("Monday", "08:39", "09:00", "Literacy") << 422;
        QTest::newRow("around it") << slot("Monday", "07:00", "09:00", "Literacy") << 422;
        QTest::newRow("inside it") << slot("Monday", "08:10", "08:20", "Literacy") << 422;
    }
    void overlapsRefused()
    {
        QFETCH(QJsonObject, second);
        QFETCH(int, status);
        const QJsonArray periods{slot("Monday", "08:00", "08:40", "Numeracy"), second};
        // Compared with later instead of a fixed status, because the accepted rows leave one
        // period on this arm. The refused rows that follow them therefore start from a stored
        // timetable, which must survive unchanged.
        const auto before = m_sandbox.get(query(2), m_admin);
        const auto reply = m_sandbox.call("POST", "/timetable/manage", body(2, periods), m_admin);
        QCOMPARE(reply.status, status);
        const auto stored = m_sandbox.get(query(2), m_admin);
        if (status == 422) {
            QVERIFY(reply.object().value("message").toString().contains(QStringLiteral("overlaps")));
            QCOMPARE(stored.status, before.status); // nothing stored
            QCOMPARE(stored.payload(), before.payload());
        } else {
            // Both periods must be there: an accepted list is stored whole, not only answered with
            // 200.
            QCOMPARE(stored.payload().toArray().first().toObject().value("timeSlots").toArray().size(), 2);
            // Cleared for the next row: a timetable of one period.
            QCOMPARE(m_sandbox.call("POST", "/timetable/manage", body(2, QJsonArray{periods.first()}), m_admin).status,
                     200);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("badSlot");
        // Names a field of the request to overwrite when the period itself is in order.
        QTest::addColumn<QString>("badKey");
        QTest::newRow("unknown day") << slot("Funday", "08:00", "08:40", "Numeracy") << "";
        QTest::newRow("bad time") << slot("Monday", "8am", "08:40", "Numeracy") << "";
        // A subject of one space counts as no subject.
        QTest::newRow("no subject") << slot("Monday", "08:00", "08:40", " ") << "";
        QTest::newRow("unknown term") << slot("Monday", "08:00", "08:40", "Numeracy") << "term";
        QTest::newRow("ends before it starts") << slot("Monday", "08:30", "08:10", "Numeracy") << "";
        // A period of no length is refused like one that runs backwards.
        QTest::newRow("ends as it starts") << slot("Monday", "08:30", "08:30", "Numeracy") << "";
    }
    void refusals()
    {
        QFETCH(QJsonObject, badSlot);
        QFETCH(QString, badKey);
        QJsonObject b = body(3, QJsonArray{badSlot});
        // insert replaces the value under an existing key, so the request stays complete and only
        // the named id is wrong.
        if (!badKey.isEmpty())
            b.insert(badKey, "0123456789abcdef01234567");
        QCOMPARE(m_sandbox.call("POST", "/timetable/manage", b, m_admin).status, 422);
        const QString teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        // This period is well formed, so the answer turns on who is asking and not on the content.
        QCOMPARE(m_sandbox.call("POST", "/timetable/manage", body(3, QJsonArray{slot("Monday", "08:00", "08:40", "X")}),
                                teacher).status,
                 403);
        // No test stores a timetable for arm 3, so a 404 after every row shows that neither the
        // bad request nor the teacher's one left anything behind.
        QCOMPARE(m_sandbox.get(query(3), m_admin).status, 404); // nothing stored
    }
};

// Runs on a core application without a GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SandboxTimetableTest)
#include "SandboxTimetableTest.moc"

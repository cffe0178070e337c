/*
 * Checks how the sandbox service loads and saves score sheets, where a sheet belongs to one
 * allocation of a subject to a class and a teacher. The setup signs in, reads the current term and
 * session, and picks one allocation of the demo teacher and one of somebody else; the tests then
 * load a sheet, post marks to it and load it again. The slots share one service and use different
 * students: the save test takes the first two, the refusals the third and fourth.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Loading and saving score sheets: who may, what is stored, and the refusals.
class SandboxScoreSheetTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_admin, m_teacher, m_exams;
    // Term and session that entry() copies into each row, so it must be filled before any entry is
    // built.
    QJsonObject m_period;
    QJsonObject m_own;   // an allocation of the demo teacher
    QJsonObject m_other; // an allocation of another teacher

    // The reply groups allocations, each group holding a "classes" array; this joins them into one
    // list. The query is appended after "limit=1000", so a filter has to begin with "&", as in
    // "&teacher=" plus an id.
    QJsonArray allocations(const QString &query)
    {
        QJsonArray flat;
        for (const QJsonValue &g :
             m_sandbox.get("/subject-class/get?limit=1000" + query, m_admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                flat.append(c);
        return flat;
    }

    QJsonObject sheet(const QString &id, const QString &token)
    {
        return m_sandbox.get("/result/get-assignment?subjectClass=" + id, token).payload().toObject();
    }

    QJsonObject scoreOf(const QJsonObject &sheet, const QString &studentId)
    {
        for (const QJsonValue &v : sheet.value("assignments").toArray())
            if (v.toObject().value("studentId").toObject().value("_id").toString() == studentId)
                return v.toObject();
        return {};
    }

    // Builds a row with all four marks for the current period. Callers remove or replace keys
    // afterwards to make partial or invalid rows.
    QJsonObject entry(const QString &regNo, double ca1, double ca2, double ca3, double exam) const
    {
        return QJsonObject{{"registrationNumber", regNo},
                           {"term", m_period.value("term")},
                           {"session", m_period.value("session")},
                           {"firstCA", ca1},
                           {"secondCA", ca2},
                           {"thirdCA", ca3},
                           {"exam", exam}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        m_exams = m_sandbox.signIn(SandboxProcess::examOfficerEmail());
        m_period = m_sandbox.get("/staff/last-term-session", m_admin).payload().toObject();
        // An empty term would spoil each row built by entry(), so the setup stops here.
        QVERIFY(!m_period.value("term").toString().isEmpty());
        // Logs in a second time with a plain request because signIn() gives the tests a token,
        // while the filter below needs the staff member's id.
        const QString teacherId =
            m_sandbox.call("POST", "/staff/login",
                           QJsonObject{{"email", SandboxProcess::teacherEmail()},
                                       {"password", m_sandbox.options().demoPassword}})
                .payload()
                .toObject()
                .value("staffMember")
                .toObject()
                .value("_id")
                .toString();
        QVERIFY(!teacherId.isEmpty());
        const QJsonArray own = allocations("&teacher=" + teacherId);
        QVERIFY(!own.isEmpty());
        m_own = own.first().toObject();
        // Takes the first allocation whose teacher is not the demo teacher; the check after the
        // loop fails if there is none.
        for (const QJsonValue &v : allocations({}))
            if (v.toObject().value("teacher").toObject().value("_id").toString() != teacherId) {
                m_other = v.toObject();
                break;
            }
        QVERIFY(!m_other.isEmpty());
    }

    void sheetListsTheArmAndItsCurrentScores()
    {
        const QJsonObject s = sheet(m_own.value("_id").toString(), m_teacher);
        const QJsonArray students = s.value("students").toArray();
        // Also guards the later tests, which index students 0 to 3 without checking the size.
        QVERIFY(students.size() > 5);
        QVERIFY(!students.first().toObject().value("registrationNumber").toString().isEmpty());
        QCOMPARE(s.value("subjectClass").toObject().value("subject").toObject().value("subjectName"),
                 m_own.value("subject").toObject().value("subjectName"));
        // The seed has the first CA of the current term for every student of every allocation.
        QCOMPARE(s.value("assignments").toArray().size(), students.size());
        QVERIFY(s.value("assignments").toArray().first().toObject().contains("firstCA"));
    }

    void saveStoresEachMarkOnce()
    {
        const QString id = m_own.value("_id").toString();
        const QJsonArray students = sheet(id, m_teacher).value("students").toArray();
        const QJsonObject first = students.at(0).toObject();
        const QJsonObject second = students.at(1).toObject();
        // The second student's row has a first CA of 12 and zeros elsewhere, before the third
        // column is dropped.
        QJsonObject partial = entry(second.value("registrationNumber").toString(), 12, 0, 0, 0);
        // Removing the key is different from sending 0: the check below expects no "thirdCA" on
        // this student afterwards.
        partial.remove("thirdCA"); // two CA columns: the third stays as stored
        const auto r = m_sandbox.call(
            "POST", "/result/add-assignment/" + id,
            QJsonObject{{"assignments", QJsonArray{entry(first.value("registrationNumber").toString(), 15.5, 18, 20, 59.5),
                                                   partial}}},
            m_teacher);
        QCOMPARE(r.status, 200);
        const QJsonObject after = sheet(id, m_teacher);
        const QJsonObject a = scoreOf(after, first.value("_id").toString());
        QCOMPARE(a.value("firstCA").toDouble(), 15.5);
        QCOMPARE(a.value("secondCA").toDouble(), 18.0);
        QCOMPARE(a.value("thirdCA").toDouble(), 20.0);
        QCOMPARE(a.value("exam").toDouble(), 59.5);
        // The total is not sent; the service adds it up: 15.5 + 18 + 20 + 59.5 = 113.
        QCOMPARE(a.value("total").toDouble(), 113.0);
        QCOMPARE(scoreOf(after, second.value("_id").toString()).value("firstCA").toDouble(), 12.0);
        QVERIFY(!scoreOf(after, second.value("_id").toString()).contains("thirdCA"));
        // The sheet already had one score per student, so an unchanged count shows that saving
        // updated those records and did not add second ones.
        QCOMPARE(after.value("assignments").toArray().size(), students.size());
    }

    // Columns are the caller, the allocation posted to, the keys that replace those of a valid
    // row, and the expected status. An empty change keeps the row valid, so the refusal must come
    // from the caller or the allocation.
    void refusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("allocation"); // own, other, unknown
        QTest::addColumn<QJsonObject>("change"); // merged into a valid entry
        QTest::addColumn<int>("status");
        QTest::newRow("unknown allocation") << "teacher" << "unknown" << QJsonObject{} << 404;
        QTest::newRow("another teacher's sheet") << "teacher" << "other" << QJsonObject{} << 403;
        QTest::newRow("finance officer") << "finance" << "own" << QJsonObject{} << 403;
        QTest::newRow("unknown registration number")
            << "teacher" << "own" << QJsonObject{{"registrationNumber", "NOPE/0000"}} << 422;
        QTest::newRow("numeric registration number")
            << "teacher" << "own" << QJsonObject{{"registrationNumber", 1234}} << 422;
        // Null stays in the object as an explicit value, whereas inserting an undefined QJsonValue
        // would remove the key.
        QTest::newRow("null term") << "teacher" << "own" << QJsonObject{{"term", QJsonValue::Null}} << 422;
        // Half a mark over: a CA of 20 was stored in saveStoresEachMarkOnce, 20.5 must be refused.
        QTest::newRow("CA above its limit") << "teacher" << "own" << QJsonObject{{"firstCA", 20.5}} << 422;
        // The exam officer gets 422 here and not 403, so the role may write to this sheet and the
        // mark itself is what is refused.
        QTest::newRow("negative exam") << "exams" << "own" << QJsonObject{{"exam", -1}} << 422;
        // The first term's portal is closed in the demo school.
        QTest::newRow("closed portal") << "exams" << "own" << QJsonObject{{"term", "First Term"}} << 403;
    }

    // Posts a good row together with the changed one and expects the status from the table, a
    // message, and an unchanged sheet.
    void refusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, allocation);
        QFETCH(QJsonObject, change);
        QFETCH(int, status);
        // Any name other than "teacher" and "exams" signs in as the finance officer.
        const QString token = who == "teacher" ? m_teacher
                              : who == "exams" ? m_exams
                                               : m_sandbox.signIn(SandboxProcess::financeEmail());
        // Anything but "own" or "other" becomes an id of zeros, for which the table expects 404.
        const QString id = allocation == "own"     ? m_own.value("_id").toString()
                           : allocation == "other" ? m_other.value("_id").toString()
                                                   : QStringLiteral("000000000000000000000000");
        // Read with the admin officer's token, so the comparison does not depend on what the
        // caller under test may see.
        const QJsonObject before = sheet(m_own.value("_id").toString(), m_admin);
        const QJsonObject student = before.value("students").toArray().at(2).toObject();
        QJsonObject e = entry(student.value("registrationNumber").toString(), 1, 2, 3, 4);
        // insert() overwrites keys already in the entry, so {"exam", -1} turns the exam mark 4
        // into -1 and leaves the rest valid.
        for (auto it = change.begin(); it != change.end(); ++it)
            e.insert(it.key(), it.value());
        // A valid row first: a refused sheet stores none of its rows.
        const QJsonObject valid = entry(before.value("students").toArray().at(3).toObject()
                                            .value("registrationNumber").toString(), 9, 9, 9, 9);
        const auto r = m_sandbox.call("POST", "/result/add-assignment/" + id,
                                      QJsonObject{{"assignments", QJsonArray{valid, e}}}, token);
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        // Compares the whole sheet. If the good row were saved before the bad one was checked, the
        // fourth student's 9s would appear here.
        QCOMPARE(sheet(m_own.value("_id").toString(), m_admin), before);
    }

    void readsAreRefusedOutsideOwnSheets()
    {
        // The same sheet is asked for twice, refused to the teacher and given to the exam officer,
        // so the difference lies in the role. An id that matches nothing gives 404 even to the
        // exam officer.
        QCOMPARE(m_sandbox.get("/result/get-assignment?subjectClass=" + m_other.value("_id").toString(), m_teacher)
                     .status,
                 403);
        QCOMPARE(m_sandbox.get("/result/get-assignment?subjectClass=" + m_other.value("_id").toString(), m_exams)
                     .status,
                 200);
        QCOMPARE(m_sandbox.get("/result/get-assignment?subjectClass=nothing", m_exams).status, 404);
    }
};

// Needs no display, as the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(SandboxScoreSheetTest)
#include "SandboxScoreSheetTest.moc"

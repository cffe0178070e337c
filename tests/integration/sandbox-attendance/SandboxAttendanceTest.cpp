/*
 * Checks how a sandbox service stores, summarises and guards daily attendance registers, as seen
 * by an admin officer and by a teacher. The setup slot picks two arms, one the teacher is form
 * master of and one not, and the later slots build their requests from those ids. Slots run in
 * declaration order on shared data: the seeded state is checked first, then today's register is
 * taken, and the refusal slots compare against that stored register. Moving the taking slot
 * earlier would break the seed checks.
 */
#include "SandboxProcess.h"

#include <QDate>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using korvex::test::SandboxProcess;

// The register, its summary and who may take which: the service side of the attendance screen.
class SandboxAttendanceTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_admin;
    QString m_teacher;
    QString m_teacherArm; // the teacher's form-master arm
    QString m_otherArm;   // an arm the teacher is not form master of

    // Gives the local date as yyyy-MM-dd, the form the service expects; the refusal rows show that
    // a date with a time part is turned down.
    static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

    SandboxProcess::Reply getRegister(const QString &arm, const QString &date, const QString &token)
    {
        return m_sandbox.get(QStringLiteral("/attendance/register?classId=%1&date=%2").arg(arm, date), token);
    }
    SandboxProcess::Reply putRegister(const QJsonObject &body, const QString &token)
    {
        return m_sandbox.call("PUT", "/attendance/register", body, token);
    }
    // Keeps the order of the given students, so index n of the result belongs to student n and
    // callers can change one entry by position.
    QJsonArray allPresent(const QJsonArray &students)
    {
        QJsonArray records;
        for (const QJsonValue &v : students)
            records.append(QJsonObject{{"studentId", v.toObject().value("studentId")}, {"status", "present"}});
        return records;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        QVERIFY(!m_admin.isEmpty() && !m_teacher.isEmpty());
        const QJsonArray mine = m_sandbox.get("/attendance/my-classes", m_teacher).payload().toArray();
        QVERIFY(!mine.isEmpty());
        // Any arm from the teacher's own list will do; the first is used throughout.
        m_teacherArm = mine.first().toObject().value("_id").toString();
        QStringList mineIds;
        for (const QJsonValue &v : mine)
            mineIds.append(v.toObject().value("_id").toString());
        for (const QJsonValue &g : m_sandbox.get("/class?limit=200", m_admin).payload().toArray()) {
            for (const QJsonValue &a : g.toObject().value("classes").toArray()) {
                // The isEmpty() test keeps the first arm found outside the teacher's list; without
                // it, later arms would overwrite the choice. mineIds has to be complete before
                // this loop starts.
                if (!mineIds.contains(a.toObject().value("_id").toString()) && m_otherArm.isEmpty())
                    m_otherArm = a.toObject().value("_id").toString();
            }
        }
        QVERIFY(!m_otherArm.isEmpty());
    }

    void myClassesAreFormMasterArmsOnly()
    {
        // The teacher teaches subjects in many arms but is form master of few: only those are offered.
        const QJsonArray mine = m_sandbox.get("/attendance/my-classes", m_teacher).payload().toArray();
        const QJsonArray history = m_sandbox.get("/teacherClass/history", m_admin).payload().toArray();
        QStringList formMaster;
        const QString teacherId = m_sandbox.get("/staff/me", m_teacher).payload().toObject().value("_id").toString();
        for (const QJsonValue &v : history) {
            const QJsonObject h = v.toObject();
            // Past assignments are in the history too, so only current ones held by this teacher
            // count.
            if (h.value("isCurrent").toBool() && h.value("teacher").toObject().value("_id").toString() == teacherId)
                formMaster.append(h.value("class").toObject().value("_id").toString());
        }
        QStringList offered;
        for (const QJsonValue &v : mine)
            offered.append(v.toObject().value("_id").toString());
        // The two replies may list arms in different orders, and the list comparison is
        // order-sensitive. Sorting both leaves only a missing, extra or duplicate arm to fail it.
        formMaster.sort();
        offered.sort();
        QCOMPARE(offered, formMaster);
    }

    void seededRegistersCoverTwoSchoolWeeks()
    {
        // With both ends included, 29 days back to today is a window of 30 calendar days.
        const QString from = QDate::currentDate().addDays(-29).toString(Qt::ISODate);
        const auto r = m_sandbox.get(
            QStringLiteral("/attendance/summary?classId=%1&from=%2&to=%3").arg(m_teacherArm, from, today()), m_admin);
        QCOMPARE(r.status, 200);
        const QJsonObject data = r.payload().toObject();
        QCOMPARE(data.value("registersTaken").toInt(), 10);
        const QJsonArray rows = data.value("students").toArray();
        QVERIFY(!rows.isEmpty());
        for (const QJsonValue &v : rows) {
            const QJsonObject row = v.toObject();
            const int days = row.value("present").toInt() + row.value("late").toInt() + row.value("absent").toInt() +
                             row.value("excused").toInt();
            // Each student has exactly one status per register, so the four counts add up to the
            // ten registers. It also rules out a division by zero below.
            QCOMPARE(days, 10);
            // Late counts as attended; absent and excused do not. With 7 present, 1 late, 1 absent
            // and 1 excused the rate is 100 * 8 / 10 = 80.
            const double expected = 100.0 * (row.value("present").toInt() + row.value("late").toInt()) / days;
            // The tolerance accepts a rate rounded to one decimal, which is off by at most 0.05.
            QVERIFY(qAbs(row.value("attendanceRate").toDouble() - expected) < 0.051);
        }
        // Today's register is left to be taken.
        QCOMPARE(getRegister(m_teacherArm, today(), m_admin).payload().toObject().value("taken").toBool(), false);
    }

    void teacherTakesOwnRegisterOnce()
    {
        const auto first = getRegister(m_teacherArm, today(), m_teacher);
        QCOMPARE(first.status, 200);
        const QJsonObject reg = first.payload().toObject();
        QCOMPARE(reg.value("date").toString(), today());
        QCOMPARE(reg.value("class").toObject().value("_id").toString(), m_teacherArm);
        const QJsonArray students = reg.value("students").toArray();
        // Guards the use of index 1 below.
        QVERIFY(students.size() > 2);
        // Before the register is taken the students are listed without a status; a missing or null
        // field also reads as an empty string.
        for (const QJsonValue &v : students)
            QVERIFY(v.toObject().value("status").toString().isEmpty());

        QJsonArray records = allPresent(students);
        // at() returns a copy, so the changed record has to be put back with replace().
        QJsonObject second = records.at(1).toObject();
        second.insert("status", "absent");
        records.replace(1, second);
        const QJsonObject body{{"classId", m_teacherArm}, {"date", today()}, {"records", records}};
        QCOMPARE(putRegister(body, m_teacher).status, 200);
        // Sent twice (a replay after a lost answer): still one register for the day.
        QCOMPARE(putRegister(body, m_teacher).status, 200);

        const QJsonObject stored = getRegister(m_teacherArm, today(), m_admin).payload().toObject();
        QCOMPARE(stored.value("taken").toBool(), true);
        const QJsonArray storedStudents = stored.value("students").toArray();
        QCOMPARE(storedStudents.size(), students.size());
        // Reading by position relies on the service listing students in the same order before and
        // after the save.
        QCOMPARE(storedStudents.at(1).toObject().value("status").toString(), QStringLiteral("absent"));
        QCOMPARE(storedStudents.at(0).toObject().value("status").toString(), QStringLiteral("present"));
        // %2 is used twice, giving a range of just today. One register, despite two PUTs, shows
        // that the second replaced the first; one absence out of one day gives a rate of 0.
        const auto summary = m_sandbox.get(
            QStringLiteral("/attendance/summary?classId=%1&from=%2&to=%2").arg(m_teacherArm, today()), m_admin);
        const QJsonObject data = summary.payload().toObject();
        QCOMPARE(data.value("registersTaken").toInt(), 1);
        QCOMPARE(data.value("students").toArray().at(1).toObject().value("absent").toInt(), 1);
        QCOMPARE(data.value("students").toArray().at(1).toObject().value("attendanceRate").toDouble(), 0.0);
    }

    // The words in "who" and "arm" are turned into a token and an id by refusals(). An empty date
    // means today.
    void refusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("arm");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("expected");
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QTest::newRow("teacher, another arm") << "teacher" << "other" << "" << "present" << 403;
        QTest::newRow("future date") << "admin" << "mine" << tomorrow << "present" << 422;
        QTest::newRow("date with a time") << "admin" << "mine" << (today() + "T00:00:00.000Z") << "present" << 422;
        QTest::newRow("unknown status") << "admin" << "mine" << "" << "sick" << 422;
        QTest::newRow("unknown arm") << "admin" << "nope" << "" << "present" << 404;
    }
    void refusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, arm);
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(int, expected);
        const QString token = who == "teacher" ? m_teacher : m_admin;
        // Any word other than "mine" or "other" becomes a well-formed id that no arm has.
        const QString armId = arm == "mine" ? m_teacherArm : arm == "other" ? m_otherArm : QStringLiteral("0123456789abcdef01234567");
        const QString day = date.isEmpty() ? today() : date;
        // The records always hold the teacher's own arm's students. For another or unknown arm the
        // expected 403 or 404 therefore has to win over the 422 that foreign students would give.
        const QJsonArray students = getRegister(m_teacherArm, today(), m_admin).payload().toObject().value("students").toArray();
        QJsonArray records = allPresent(students);
        QJsonObject first = records.at(0).toObject();
        first.insert("status", status);
        records.replace(0, first);
        // Today's register was already taken with the second student absent. The records sent here
        // mark that student present, so a bad status that was partly saved would show up in the
        // comparison.
        const auto before = getRegister(m_teacherArm, today(), m_admin).payload();
        const auto put = putRegister(QJsonObject{{"classId", armId}, {"date", day}, {"records", records}}, token);
        QCOMPARE(put.status, expected);
        QVERIFY(!put.object().value("message").toString().isEmpty());
        // Reading must be refused with the same code as writing. The "sick" row is left out
        // because its arm and date are valid and only the submitted record is wrong.
        if (expected != 422 || status != "sick")
            QCOMPARE(getRegister(armId, day, token).status, expected);
        QCOMPARE(getRegister(m_teacherArm, today(), m_admin).payload(), before); // nothing stored
    }

    void studentOfAnotherArmIsRefused()
    {
        const QJsonArray other = getRegister(m_otherArm, today(), m_admin).payload().toObject().value("students").toArray();
        QVERIFY(!other.isEmpty());
        // Sent as admin, whose access to the arm is not in question, so the refusal is about the
        // students.
        const auto put = putRegister(QJsonObject{{"classId", m_teacherArm}, {"date", today()}, {"records", allPresent(other)}},
                                     m_admin);
        QCOMPARE(put.status, 422);
    }

    // A range that runs backwards and a missing range are both 422, not an empty summary. The last
    // request has a valid one-day range, so its 403 comes from the teacher's lack of rights to
    // that arm.
    void summaryRangeRefusals()
    {
        const auto reversed = m_sandbox.get(
            QStringLiteral("/attendance/summary?classId=%1&from=%2&to=%3")
                .arg(m_teacherArm, today(), QDate::currentDate().addDays(-3).toString(Qt::ISODate)),
            m_admin);
        QCOMPARE(reversed.status, 422);
        const auto noDates = m_sandbox.get(QStringLiteral("/attendance/summary?classId=%1").arg(m_teacherArm), m_admin);
        QCOMPARE(noDates.status, 422);
        const auto otherArm = m_sandbox.get(
            QStringLiteral("/attendance/summary?classId=%1&from=%2&to=%2").arg(m_otherArm, today()), m_teacher);
        QCOMPARE(otherArm.status, 403);
    }
};

QTEST_GUILESS_MAIN(SandboxAttendanceTest)
#include "SandboxAttendanceTest.moc"

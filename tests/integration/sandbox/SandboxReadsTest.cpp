/*
 * Runs a sandbox service in its own process and checks the JSON it gives back to read requests:
 * the shape of lists, the nesting inside records, the figures on the overview and the roles that
 * are refused. The process starts once, before the first test, and later slots share it. A slot
 * gets a token by e-mail, sends a request with it and walks the reply with Qt's JSON types, where
 * a missing member becomes an empty value that a check can fail on. The slots only sign in and
 * read, so none depends on what another left behind.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using korvex::test::SandboxProcess;

// Every list the client prefetches, and the context reads, in the shape the screens read them.
class SandboxReadsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    // These tokens belong to m_sandbox; the second process in sameSeedGivesTheSameSchool signs in
    // for itself.
    QHash<QString, QString> m_tokens; // e-mail -> token

    // Signs in on first use and answers from m_tokens afterwards, so data rows with the same
    // e-mail share one sign-in. Needs m_sandbox to be running.
    QString tokenFor(const QString &email)
    {
        if (!m_tokens.contains(email))
            m_tokens.insert(email, m_sandbox.signIn(email));
        return m_tokens.value(email);
    }

    // Follows a dotted member path ("data.notifications") from the body.
    static QJsonValue at(const QJsonValue &body, const QString &path)
    {
        // With "data.notifications" v moves from the body to data and then to the list. A step
        // that is missing, or is not an object, gives an undefined value that stays undefined
        // through the remaining steps, so the caller sees isArray() fail.
        QJsonValue v = body;
        for (const QString &part : path.split('.', Qt::SkipEmptyParts))
            v = v.toObject().value(part);
        return v;
    }

    // Joins the classes arrays in order: groups of 3 and 2 classes give 5 entries, and a group
    // without classes adds nothing.
    static QJsonArray flattenGroups(const QJsonArray &groups)
    {
        QJsonArray out;
        for (const QJsonValue &g : groups)
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                out.append(c);
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so a process that does
    // not start gives a single failure.
    void initTestCase() { QVERIFY(m_sandbox.start()); }

    // Each row pairs a path with a role that may read it, so changing only the e-mail can turn the
    // expected 200 into a 403.
    void prefetchListHasItsShape_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("member"); // where the list is
        QTest::addColumn<int>("minimum");    // entries the demo school has at least
        QTest::addColumn<QString>("field");  // a field every entry carries
        const QString director = SandboxProcess::directorEmail();
        // The minimum is a floor, so the demo school can grow without breaking a row. The limit in
        // the path has to stay at or above it: a limit under 300 would cap the student list and
        // fail that row.
        QTest::newRow("sessions") << "/session?limit=100" << director << "sessions" << 2 << "session";
        QTest::newRow("terms") << "/term?limit=100" << director << "terms" << 6 << "term";
        QTest::newRow("sections") << "/section?limit=100" << director << "sections" << 4 << "name";
        // Entries here are groups, so the 4 counts groups; classGroupsFlattenToEveryArm counts the
        // arms inside them.
        QTest::newRow("class groups") << "/class?limit=200" << director << "data" << 4 << "classes";
        QTest::newRow("subjects") << "/subject?limit=200" << director << "data" << 20 << "subjectName";
        QTest::newRow("students") << "/student?limit=500" << director << "students" << 300 << "registrationNumber";
        QTest::newRow("allocations") << "/subject-class/get?limit=200" << director << "data" << 10 << "classes";
        QTest::newRow("notifications") << "/notification?limit=100" << director << "data.notifications" << 5
                                       << "notificationType";
        QTest::newRow("complaints") << "/complain/school" << director << "data" << 3 << "complainType";
        QTest::newRow("exam settings") << "/exam-settings" << director << "data" << 1 << "ca";
        QTest::newRow("my classes") << "/attendance/my-classes" << SandboxProcess::teacherEmail() << "data" << 1
                                    << "code";
        QTest::newRow("staff") << "/staff?limit=300" << director << "staffMembers" << 15 << "staffType";
        QTest::newRow("results") << "/result/results?limit=200" << SandboxProcess::examOfficerEmail() << "data" << 3
                                 << "classes";
        // The member is matched letter for letter, so schoolFeess has to stay exactly as the reply
        // spells it.
        QTest::newRow("fee schedules") << "/schoolfees?limit=100" << SandboxProcess::financeEmail() << "schoolFeess"
                                       << 8 << "amount";
        QTest::newRow("transactions") << "/payment/get-all-school-fees-transaction?limit=200"
                                      << SandboxProcess::financeEmail() << "data" << 200 << "reference";
        QTest::newRow("expenses") << "/expenses?limit=200" << director << "expenses" << 20 << "amountSpent";
        QTest::newRow("inventory") << "/inventory?limit=500" << director << "data.items" << 10 << "itemName";
        QTest::newRow("calendar") << "/calendar" << SandboxProcess::nonAcademicEmail() << "data" << 10 << "category";
    }
    void prefetchListHasItsShape()
    {
        QFETCH(QString, path);
        QFETCH(QString, email);
        QFETCH(QString, member);
        QFETCH(int, minimum);
        QFETCH(QString, field);
        const auto r = m_sandbox.get(path, tokenFor(email));
        QCOMPARE(r.status, 200);
        const QJsonValue list = at(r.json, member);
        // Checked before the size, because toArray() gives an empty array for anything else and a
        // wrong member name would look like a list that is too short.
        QVERIFY2(list.isArray(), qPrintable(member));
        QVERIFY2(list.toArray().size() >= minimum, qPrintable(QString::number(list.toArray().size())));
        // Each row asks for at least one entry, so this loop cannot pass by never running.
        for (const QJsonValue &entry : list.toArray()) {
            QVERIFY2(entry.toObject().contains(field), qPrintable(field));
            // An entry is either a record with an _id or a group with a classes array, as in the
            // class groups, allocations and results rows; a group needs no id of its own.
            QVERIFY(entry.toObject().contains("_id") || entry.toObject().contains("classes"));
        }
    }

    void limitCapsTheList()
    {
        // A second page of 25 is full only if there are at least 50 students, so this checks
        // paging along with the cap.
        const auto r =
            m_sandbox.get(QStringLiteral("/student?limit=25&page=2"), tokenFor(SandboxProcess::directorEmail()));
        QCOMPARE(r.object().value("students").toArray().size(), 25);
        // total counts the students across the pages, so it stays at 300 or more while the list
        // holds 25.
        QVERIFY(r.object().value("total").toInt() >= 300);
    }

    void settingsAreRecords()
    {
        const auto r = m_sandbox.get(QStringLiteral("/school-settings"), tokenFor(SandboxProcess::teacherEmail()));
        QCOMPARE(r.status, 200);
        const QJsonObject s = r.payload().toObject();
        QCOMPARE(s.value("noOfCa").toInt(), 3);
        QCOMPARE(s.value("gradeBands").toArray().size(), 6);
    }

    void studentRecordsNestClassSectionAndGuardian()
    {
        const auto r = m_sandbox.get(QStringLiteral("/student?limit=500"), tokenFor(SandboxProcess::directorEmail()));
        QSet<QString> regNos, statuses;
        for (const QJsonValue &v : r.object().value("students").toArray()) {
            const QJsonObject s = v.toObject();
            QVERIFY(!s.value("firstName").toString().isEmpty());
            QVERIFY(!s.value("lastName").toString().isEmpty());
            // The class has to arrive as a nested object: a bare id string would become an empty
            // object in toObject() and fail. The same goes for section and nextOfKin.
            QVERIFY(s.value("class").toObject().contains("code"));
            QVERIFY(!s.value("section").toObject().value("name").toString().isEmpty());
            QVERIFY(!s.value("nextOfKin").toObject().value("fullName").toString().isEmpty());
            QVERIFY(QStringList({"male", "female"}).contains(s.value("gender").toString()));
            regNos.insert(s.value("registrationNumber").toString());
            statuses.insert(s.value("status").toString());
        }
        // A set drops repeats, so equal sizes mean that no two students share a registration
        // number; 300 students with one pair alike would give 299.
        QCOMPARE(regNos.size(), r.object().value("students").toArray().size());
        // Each of the three statuses has to occur and no other may. This also fails on an empty
        // list, which the loop and the size check would let through.
        QCOMPARE(statuses, QSet<QString>({"active", "inactive", "graduated"}));
    }

    void classGroupsFlattenToEveryArm()
    {
        const QString token = tokenFor(SandboxProcess::directorEmail());
        const QJsonArray groups =
            m_sandbox.get(QStringLiteral("/class?limit=200"), token).object().value("data").toArray();
        const QJsonArray arms = flattenGroups(groups);
        QVERIFY(arms.size() >= 20);
        for (const QJsonValue &a : arms) {
            QVERIFY(!a.toObject().value("code").toString().isEmpty());
            // Flattening drops the group, so an arm has to name its section itself.
            QVERIFY(!a.toObject().value("section").toObject().value("_id").toString().isEmpty());
        }
        const QJsonArray sections =
            m_sandbox.get(QStringLiteral("/section?limit=100"), token).object().value("sections").toArray();
        QStringList names;
        for (const QJsonValue &s : sections)
            names.append(s.toObject().value("name").toString());
        // List comparison respects order, so the sections have to arrive in this sequence and a
        // fifth one would fail.
        QCOMPARE(names, QStringList({"Nursery", "Primary", "Junior Secondary", "Senior Secondary"}));
    }

    void resultsNestSectionClassAndResult()
    {
        const auto r =
            m_sandbox.get(QStringLiteral("/result/results?limit=200"), tokenFor(SandboxProcess::teacherEmail()));
        // Takes the first entry at each level: data, classes, results. first() on an empty
        // QJsonArray gives an undefined value and toObject() makes an empty object of it, so an
        // empty level ends in a failed check below and not in a crash.
        const QJsonObject first = r.object()
                                      .value("data")
                                      .toArray()
                                      .first()
                                      .toObject()
                                      .value("classes")
                                      .toArray()
                                      .first()
                                      .toObject()
                                      .value("results")
                                      .toArray()
                                      .first()
                                      .toObject();
        QVERIFY(!first.value("resultReference").toString().isEmpty());
        QVERIFY(!first.value("studentInfo").toObject().value("registrationNumber").toString().isEmpty());
        QVERIFY(first.value("academicInfo").toObject().contains("average"));
        QCOMPARE(first.value("academicInfo").toObject().value("rankingMethod").toString(), QStringLiteral("position"));
        QVERIFY(!first.value("subjects").toArray().isEmpty());
    }

    void transactionsCarryStudentAndSchedule()
    {
        const auto r = m_sandbox.get(QStringLiteral("/payment/get-all-school-fees-transaction?limit=200"),
                                     tokenFor(SandboxProcess::financeEmail()));
        // Despite their names, studentId and schoolFeesId have to hold whole objects, with the
        // class, session, term and section nested inside them.
        const QJsonObject t = r.object().value("data").toArray().first().toObject();
        QVERIFY(!t.value("studentId").toObject().value("registrationNumber").toString().isEmpty());
        QVERIFY(t.value("studentId").toObject().value("class").toObject().contains("code"));
        const QJsonObject fee = t.value("schoolFeesId").toObject();
        QVERIFY(!fee.value("session").toObject().value("session").toString().isEmpty());
        QVERIFY(!fee.value("term").toObject().value("term").toString().isEmpty());
        QVERIFY(!fee.value("section").toObject().value("name").toString().isEmpty());
    }

    void overviewIsComputedFromTheData()
    {
        const QString token = tokenFor(SandboxProcess::directorEmail());
        // The expected figures are counted from the list, so they follow the demo data. The limit
        // has to be at least the number of students, or the count falls short of the service's
        // own.
        const auto students =
            m_sandbox.get(QStringLiteral("/student?limit=1000"), token).object().value("students").toArray();
        int enrolled = 0, active = 0;
        for (const QJsonValue &v : students) {
            // A bool adds as 0 or 1. Inactive students count as enrolled and graduated ones do
            // not: 300 students with 20 graduated and 30 inactive give enrolled 280 and active
            // 250.
            enrolled += v.toObject().value("status").toString() != "graduated";
            active += v.toObject().value("status").toString() == "active";
        }
        const auto r = m_sandbox.get(QStringLiteral("/schools/dashboard/overview"), token);
        QCOMPARE(r.status, 200);
        const QJsonObject summary = r.payload().toObject().value("summary").toObject();
        QCOMPARE(summary.value("totalStudents").toInt(), enrolled);
        QCOMPARE(summary.value("activeStudents").toInt(), active);
        QVERIFY(summary.value("totalStaffs").toInt() >= summary.value("activeStaffs").toInt());
        QVERIFY(summary.value("totalFeesGenerated").toDouble() > 0);
        QVERIFY(summary.value("totalExpenses").toDouble() > 0);
        const QJsonObject analytics = r.payload().toObject().value("analytics").toObject();
        int perClass = 0;
        for (const QJsonValue &c : analytics.value("classDistribution").toArray()) {
            QVERIFY(!c.toObject().value("classCode").toString().isEmpty());
            perClass += c.toObject().value("totalStudents").toInt();
        }
        // The classes have to add up to the enrolled figure, so a graduated student counted in a
        // class, or an enrolled one left out, shows up here.
        QCOMPARE(perClass, enrolled);
        for (const char *key : {"genderDistribution", "feesByTerm", "expensesByTerm", "topStudentsByTerm"})
            QVERIFY2(!analytics.value(key).toArray().isEmpty(), key);
    }

    void contextReads()
    {
        const QString token = tokenFor(SandboxProcess::principalEmail());
        const auto school = m_sandbox.get(QStringLiteral("/schools/director/school"), token).payload().toObject();
        for (const char *key : {"_id", "schoolName", "address", "phoneNumber", "email", "motto"})
            QVERIFY2(!school.value(key).toString().isEmpty(), key);
        const auto period = m_sandbox.get(QStringLiteral("/staff/last-term-session"), token).payload().toObject();
        // Fixed by the demo data; it holds because no slot in this class activates another session
        // or term.
        QCOMPARE(period.value("session").toString(), QStringLiteral("2025/2026"));
        QCOMPARE(period.value("term").toString(), QStringLiteral("Second Term"));
        const auto me = m_sandbox.get(QStringLiteral("/staff/me"), token).object();
        QCOMPARE(me.value("staffMember").toObject().value("email").toString(), SandboxProcess::principalEmail());
        // Sent without a token, so this path has to answer callers who have not signed in.
        QCOMPARE(m_sandbox.get(QStringLiteral("/test")).status, 200);
    }

    // Other slots read each of these paths successfully under another role, so the 403 comes from
    // the role and not from a wrong path.
    void rolesThatMayNotRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("email");
        QTest::newRow("teacher, overview") << "/schools/dashboard/overview" << SandboxProcess::teacherEmail();
        QTest::newRow("non-academic, overview") << "/schools/dashboard/overview" << SandboxProcess::nonAcademicEmail();
        QTest::newRow("teacher, staff") << "/staff?limit=300" << SandboxProcess::teacherEmail();
        QTest::newRow("teacher, fees") << "/schoolfees?limit=100" << SandboxProcess::teacherEmail();
        QTest::newRow("finance, school profile") << "/schools/director/school" << SandboxProcess::financeEmail();
        QTest::newRow("non-academic, results") << "/result/results?limit=200" << SandboxProcess::nonAcademicEmail();
    }
    void rolesThatMayNotRead()
    {
        QFETCH(QString, path);
        QFETCH(QString, email);
        const auto r = m_sandbox.get(path, tokenFor(email));
        QCOMPARE(r.status, 403);
        QVERIFY(!r.object().value("message").toString().isEmpty());
    }

    // The main director gets 300 or more students from this path. The branch director may read it
    // too, so the answer is 200 with an empty list and not a 403.
    void branchSchoolSeesOnlyItsOwnRecords()
    {
        const auto r =
            m_sandbox.get(QStringLiteral("/student?limit=500"), tokenFor(SandboxProcess::branchDirectorEmail()));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("students").toArray().size(), 0);
    }

    void sameSeedGivesTheSameSchool()
    {
        SandboxProcess twin;
        QVERIFY(twin.start());
        const QString a = tokenFor(SandboxProcess::directorEmail());
        // tokenFor() signs in to m_sandbox, so the twin has to be asked directly.
        const QString b = twin.signIn(SandboxProcess::directorEmail());
        // Compares raw bytes, so ids and the order of records have to match as well as the values.
        // A slot that wrote students, classes, results or expenses to m_sandbox earlier would make
        // the two differ.
        for (const QString &path : {QStringLiteral("/student?limit=500"), QStringLiteral("/class?limit=200"),
                                    QStringLiteral("/result/results?limit=200"), QStringLiteral("/expenses?limit=200")})
            QVERIFY2(m_sandbox.get(path, a).body == twin.get(path, b).body, qPrintable(path));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include follows
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(SandboxReadsTest)
#include "SandboxReadsTest.moc"

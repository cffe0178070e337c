/*
 * Sends writes to one sandbox process and checks both the answer and what a later read shows:
 * enrolment, edits, bulk admission, promotion, graduation, sessions, terms, sections and classes.
 * initTestCase signs in the admin officer and keeps a snapshot of the class arms, from which the
 * slots take the ids they send. Qt Test runs the slots in declaration order and their writes pile
 * up in the same process, so a new slot has to use registration numbers and class names that are
 * still free. For the same reason student counts are compared with a count taken just before the
 * write.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The students family's writes, and the academic frame they rely on, with the service's refusals.
class SandboxStudentsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    // Token of the admin officer, set in initTestCase and used by post() when no other is given.
    QString m_admin;
    QJsonArray m_arms; // flattened /class

    // An empty token means the admin officer. The fallback is chosen in the body because a default
    // argument cannot name a member such as m_admin.
    SandboxProcess::Reply post(const QString &path, const QJsonValue &body, const QString &token = {})
    {
        return m_sandbox.call("POST", path, body, token.isEmpty() ? m_admin : token);
    }

    // Finds an arm by code and subclass joined with a space, as in "JSS1 A". Trimming lets an arm
    // without a subclass match on its code alone. An unknown label gives an empty object. The
    // search covers the snapshot from initTestCase, so an arm created by a later slot is not found
    // here.
    QJsonObject arm(const QString &label) const
    {
        for (const QJsonValue &v : m_arms) {
            const QJsonObject a = v.toObject();
            if ((a.value("code").toString() + ' ' + a.value("subclass").toString()).trimmed() == label)
                return a;
        }
        return {};
    }

    // Returns students of any status, so a caller that wants the active ones has to filter. The
    // limit is set high so that the size of the result can serve as a head count for the class.
    QJsonArray studentsOf(const QString &classId)
    {
        return m_sandbox.get("/student?limit=1000&classId=" + classId, m_admin).object().value("students").toArray();
    }

    // Reads the student afresh, so a check after a write sees what the service kept and not just
    // what it answered.
    QJsonObject studentById(const QString &id) { return m_sandbox.get("/student/" + id, m_admin).payload().toObject(); }

    // Builds a form that the service accepts, so a test can spoil one field and know what caused
    // the refusal. The spaces around the first name are deliberate:
    // enrolAnswersTemporaryCredentials expects them to be gone from the reply. Class and section
    // ids come from the same arm so that they agree. The guardian is sent as flat nextOfKin
    // fields, while replies nest it under nextOfKin.
    QJsonObject enrolment(const QString &regNo, const QJsonObject &cls) const
    {
        return QJsonObject{{"firstName", " Chidinma "},
                           {"lastName", "Okoro"},
                           {"middleName", ""},
                           {"gender", "female"},
                           {"registrationNumber", regNo},
                           {"class", cls.value("_id")},
                           {"section", cls.value("section").toObject().value("_id")},
                           {"address", "4 Isaac John Street"},
                           {"city", "Ikeja"},
                           {"state", "Lagos"},
                           {"nextOfKinFullname", "Ngozi Okoro"},
                           {"nextOfKinPhoneNumber", "08031234567"},
                           {"nextOfKinRelationship", "Mother"}};
    }

    // Asks for a single student because only the total beside the list is needed, and that does
    // not shrink with the limit.
    int total() { return m_sandbox.get(QStringLiteral("/student?limit=1"), m_admin).object().value("total").toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        QVERIFY(!m_admin.isEmpty());
        // Flattens the groups into single arms once, since the slots look arms up by label and not
        // by group.
        for (const QJsonValue &g :
             m_sandbox.get(QStringLiteral("/class?limit=200"), m_admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                m_arms.append(c);
        // Stops the run early if the list is empty or the labels no longer match, before other
        // slots send requests with missing ids.
        QVERIFY(!arm("JSS1 A").isEmpty());
    }

    void enrolAnswersTemporaryCredentials()
    {
        // Taken before the write, so the later check shows that exactly one student was added,
        // whatever the demo school holds.
        const int before = total();
        // This number stays taken for the rest of the run, and the duplicate row in enrolRefusals
        // relies on that.
        const auto r = post(QStringLiteral("/student/create"), enrolment("SHA/2026/9001", arm("JSS1 A")));
        QCOMPARE(r.status, 201);
        const QJsonObject body = r.object();
        QVERIFY(body.value("temporaryPassword").toString().size() >= 8);
        QVERIFY(body.contains("emailSent"));
        const QJsonObject student = body.value("student").toObject();
        QCOMPARE(student.value("registrationNumber").toString(), QStringLiteral("SHA/2026/9001"));
        // The form sent " Chidinma " with spaces, so this shows that the service trims the name.
        QCOMPARE(student.value("firstName").toString(), QStringLiteral("Chidinma"));
        // The form sent only the class id; the reply has to turn it into the class object.
        QCOMPARE(student.value("class").toObject().value("code").toString(), QStringLiteral("JSS1"));
        QCOMPARE(student.value("nextOfKin").toObject().value("fullName").toString(), QStringLiteral("Ngozi Okoro"));
        QCOMPARE(total(), before + 1);
        // The password is handed out, never stored where a read could show it.
        QVERIFY(!m_sandbox.get("/student/" + student.value("_id").toString(), m_admin)
                     .body.contains(body.value("temporaryPassword").toString().toUtf8()));
    }

    // Each row names one field, the value to put in it and the status expected: 422 for a value
    // that is not acceptable, 409 for a clash with a stored record.
    void enrolRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("blank first name") << "firstName" << QJsonValue("  ") << 422;
        QTest::newRow("no guardian") << "nextOfKinFullname" << QJsonValue("") << 422;
        QTest::newRow("bad gender") << "gender" << QJsonValue("other") << 422;
        // Has the form of an id but belongs to no class, so the lookup is tested and not just the
        // format.
        QTest::newRow("unknown class") << "class" << QJsonValue("ffffffffffffffffffffffff") << 422;
        // enrolment() sends no e-mail, so this row adds a field where the others replace one.
        QTest::newRow("bad e-mail") << "email" << QJsonValue("not-an-address") << 422;
        // The stored number is SHA/2026/9001, so the lower-case form also shows that the
        // comparison ignores case. Run without enrolAnswersTemporaryCredentials before it, this
        // row has nothing to clash with.
        QTest::newRow("duplicate reg. number") << "registrationNumber" << QJsonValue("sha/2026/9001") << 409;
    }
    void enrolRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        QJsonObject body = enrolment("SHA/2026/9002", arm("JSS1 A"));
        // insert() overwrites an existing key, so the body differs from a valid one in this field
        // alone.
        body.insert(field, value);
        const int before = total();
        const auto r = post(QStringLiteral("/student/create"), body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        // A 422 names the offending field under errors, keyed as the form sent it. The 409 row is
        // held only to its message.
        if (status == 422)
            QVERIFY(r.object().value("errors").toObject().contains(field));
        // A refused enrolment must leave no student behind.
        QCOMPARE(total(), before);
    }

    void teacherMayNotEnrol()
    {
        // The form is valid and its number unused, so the role is the one reason left for the
        // refusal.
        const auto r = post(QStringLiteral("/student/create"), enrolment("SHA/2026/9003", arm("JSS1 A")),
                            m_sandbox.signIn(SandboxProcess::teacherEmail()));
        QCOMPARE(r.status, 403);
        QVERIFY(!r.object().value("message").toString().isEmpty());
    }

    void editStatusAndReset()
    {
        // Kept as the record before the edit; the registration number is compared with it
        // afterwards.
        const QJsonObject s = studentsOf(arm("JSS2 A").value("_id").toString()).first().toObject();
        const QString id = s.value("_id").toString();
        // Moves the student from JSS2 A to JSS2 B and leaves the registration number out of the
        // body, which must not clear it.
        const auto edit = m_sandbox.call("PUT", "/student/update/" + id,
                                         QJsonObject{{"firstName", "Tobi"},
                                                     {"lastName", s.value("lastName")},
                                                     {"middleName", ""},
                                                     {"gender", "male"},
                                                     {"class", arm("JSS2 B").value("_id")},
                                                     {"nextOfKinFullname", "Kunle Ade"},
                                                     {"nextOfKinPhoneNumber", "08030000000"},
                                                     {"nextOfKinRelationship", "Uncle"}},
                                         m_admin);
        QCOMPARE(edit.status, 200);
        const QJsonObject after = studentById(id);
        QCOMPARE(after.value("firstName").toString(), QStringLiteral("Tobi"));
        QCOMPARE(after.value("class").toObject().value("subclass").toString(), QStringLiteral("B"));
        QCOMPARE(after.value("nextOfKin").toObject().value("relationship").toString(), QStringLiteral("Uncle"));
        QCOMPARE(after.value("registrationNumber"), s.value("registrationNumber"));

        // The wanted status travels in the query, so the same path deactivates and reactivates.
        // The student is switched back to active before the refusals are tried.
        QCOMPARE(
            m_sandbox.call("PATCH", "/student/deactivate/" + id + "?status=inactive", QJsonObject(), m_admin).status,
            200);
        QCOMPARE(studentById(id).value("status").toString(), QStringLiteral("inactive"));
        QCOMPARE(m_sandbox.call("PATCH", "/student/deactivate/" + id + "?status=active", QJsonObject(), m_admin).status,
                 200);
        QCOMPARE(studentById(id).value("status").toString(), QStringLiteral("active"));
        // Only known statuses are taken; "expelled" is refused as a bad value.
        QCOMPARE(
            m_sandbox.call("PATCH", "/student/deactivate/" + id + "?status=expelled", QJsonObject(), m_admin).status,
            422);
        // A body with a single field still has that field checked, so a blank last name gives 422.
        QCOMPARE(m_sandbox.call("PUT", "/student/update/" + id, QJsonObject{{"lastName", ""}}, m_admin).status, 422);
        // An unknown id in the path is a 404, whereas an unknown class id inside an enrolment form
        // is a 422.
        QCOMPARE(m_sandbox
                     .call("PUT", QStringLiteral("/student/update/ffffffffffffffffffffffff"),
                           QJsonObject{{"firstName", "X"}}, m_admin)
                     .status,
                 404);

        // The reply has to carry the new password together with the student it belongs to.
        const auto reset = m_sandbox.call("POST", "/student/" + id + "/reset-password", {}, m_admin);
        QCOMPARE(reset.status, 200);
        QVERIFY(!reset.object().value("temporaryPassword").toString().isEmpty());
        QCOMPARE(reset.object().value("student").toObject().value("registrationNumber"), s.value("registrationNumber"));
    }

    void bulkAdmissionIsAllOrNothing()
    {
        // Bulk rows name the class by code and section name, where a single enrolment sends ids.
        auto row = [](const QString &first, const QString &regNo, const QString &code, const QString &section) {
            return QJsonObject{{"firstName", first},
                               {"lastName", "Bello"},
                               {"middleName", ""},
                               {"gender", "male"},
                               {"registrationNumber", regNo},
                               {"address", "2 Awolowo Way"},
                               {"city", "Ikeja"},
                               {"state", "Lagos"},
                               {"classCode", code},
                               {"sectionName", section},
                               {"nextOfKinFullname", "Musa Bello"},
                               {"nextOfKinPhoneNumber", "08020000000"},
                               {"nextOfKinRelationship", "Parent"}};
        };
        const int before = total();
        // Row 1 is good, row 2 names a class that does not exist and row 3 repeats the number of
        // row 1. One good row among the bad ones is what makes the all-or-nothing check
        // meaningful.
        const QJsonArray bad = {row("Ahmed", "SHA/2026/8001", "JSS3", "Junior Secondary"),
                                row("Sadiq", "SHA/2026/8002", "JSS9", "Junior Secondary"),
                                row("Umar", "SHA/2026/8001", "JSS3", "Junior Secondary")};
        const auto refused = post(QStringLiteral("/student/bulk-create"), bad);
        QCOMPARE(refused.status, 422);
        QVERIFY(!refused.object().value("message").toString().isEmpty());
        const QJsonArray errors = refused.object().value("errors").toArray();
        // Rows are numbered from 1, and the repeat is blamed on row 3 and not on row 1, which used
        // the number first. That leaves two errors for three rows.
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.at(0).toString().contains("Row 2"));
        QVERIFY(errors.at(1).toString().contains("Row 3"));
        // Row 1 must not have been admitted by itself.
        QCOMPARE(total(), before);

        // Uses 8001 again, which works only if the refused batch stored nothing. The second row
        // writes "jss 3" and "junior secondary" to show that case and the space in the code do not
        // matter.
        const QJsonArray good = {row("Ahmed", "SHA/2026/8001", "JSS3", "Junior Secondary"),
                                 row("Sadiq", "SHA/2026/8002", "jss 3", "junior secondary")};
        const auto admitted = post(QStringLiteral("/student/bulk-create"), good);
        QCOMPARE(admitted.status, 201);
        QCOMPARE(admitted.object().value("createdCount").toInt(), 2);
        const QJsonArray credentials = admitted.object().value("credentials").toArray();
        QCOMPARE(credentials.size(), 2);
        // Credentials come back in the order of the rows sent, so the first entry belongs to
        // Ahmed.
        QCOMPARE(credentials.at(0).toObject().value("registrationNumber").toString(), QStringLiteral("SHA/2026/8001"));
        QVERIFY(!credentials.at(1).toObject().value("temporaryPassword").toString().isEmpty());
        QVERIFY(!credentials.at(1).toObject().value("name").toString().isEmpty());
        QCOMPARE(total(), before + 2);
        // An empty batch is refused and not treated as a success with nothing created.
        QCOMPARE(post(QStringLiteral("/student/bulk-create"), QJsonArray()).status, 422);
    }

    void graduateAndPromote()
    {
        const QString from = arm("SSS1 Science").value("_id").toString();
        const QString to = arm("SSS2 Science").value("_id").toString();
        // Promotion is expected to count active students only, so the others in the class are left
        // out of the expected figure.
        QJsonArray active;
        for (const QJsonValue &v : studentsOf(from))
            if (v.toObject().value("status").toString() == "active")
                active.append(v);
        // One student stays behind and another graduates later, so with three at least one more is
        // simply promoted.
        QVERIFY(active.size() >= 3);
        // Counts any status, as does the read after the promotion, so the difference is the number
        // that moved.
        const int targetBefore = int(studentsOf(to).size());
        const QString kept = active.at(0).toObject().value("_id").toString();
        const auto promoted =
            post(QStringLiteral("/student/promote"),
                 QJsonObject{{"fromClassId", from}, {"toClassId", to}, {"excludedStudents", QJsonArray{kept}}});
        QCOMPARE(promoted.status, 200);
        // With 10 active students and 12 already in the target class, one exclusion gives 9
        // promoted and a target of 21.
        QCOMPARE(promoted.payload().toObject().value("promotedCount").toInt(), active.size() - 1);
        QCOMPARE(studentsOf(to).size(), targetBefore + active.size() - 1);
        // The excluded student has to remain in the old class.
        QCOMPARE(studentById(kept).value("class").toObject().value("_id").toString(), from);
        // Promoting a class into itself is refused.
        QCOMPARE(
            post(QStringLiteral("/student/promote"), QJsonObject{{"fromClassId", from}, {"toClassId", from}}).status,
            422);

        // Index 1 because index 0 is the student held back; this one has already moved to SSS2
        // Science.
        const QString leaver = active.at(1).toObject().value("_id").toString();
        QCOMPARE(post(QStringLiteral("/student/graduate"), QJsonObject{{"studentIds", QJsonArray{leaver}}}).status,
                 200);
        QCOMPARE(studentById(leaver).value("status").toString(), QStringLiteral("graduated"));
        // Pairs a real student with an unknown id. The whole request has to fail, and the read
        // after it shows that the real student was not graduated on the way.
        const auto unknown = post(QStringLiteral("/student/graduate"),
                                  QJsonObject{{"studentIds", QJsonArray{kept, "ffffffffffffffffffffffff"}}});
        QCOMPARE(unknown.status, 422);
        QCOMPARE(studentById(kept).value("status").toString(), QStringLiteral("active"));
    }

    void sessionAndTermActivation()
    {
        // The calls that change sessions, terms and sections go out as the director, so each
        // post() passes this token and does not fall back to the admin officer.
        const QString director = m_sandbox.signIn(SandboxProcess::directorEmail());
        auto list = [&](const QString &path, const QString &key) {
            return m_sandbox.get(path, director).object().value(key).toArray();
        };
        // Collects the chosen field of the active entries only. Comparing the result with a list
        // of one id checks both which entry is active and that it is the only one.
        auto activeOf = [&](const QJsonArray &items, const QString &field) {
            QStringList out;
            for (const QJsonValue &v : items)
                if (v.toObject().value("status").toString() == "active")
                    out.append(v.toObject().value(field).toString());
            return out;
        };
        // Differs from the accepted request below only in the dash, so the form of the session
        // name is what gets it refused.
        QCOMPARE(post(QStringLiteral("/session/create"),
                      QJsonObject{{"session", "2026-2027"},
                                  {"openDate", "2026-09-07T00:00:00.000Z"},
                                  {"closeDate", "2027-07-23T00:00:00.000Z"}},
                      director)
                     .status,
                 422);
        const auto created = post(QStringLiteral("/session/create"),
                                  QJsonObject{{"session", "2026/2027"},
                                              {"openDate", "2026-09-07T00:00:00.000Z"},
                                              {"closeDate", "2027-07-23T00:00:00.000Z"}},
                                  director);
        QCOMPARE(created.status, 201);
        // The same body again: the name is now taken, so the answer changes from 201 to 409.
        QCOMPARE(post(QStringLiteral("/session/create"),
                      QJsonObject{{"session", "2026/2027"},
                                  {"openDate", "2026-09-07T00:00:00.000Z"},
                                  {"closeDate", "2027-07-23T00:00:00.000Z"}},
                      director)
                     .status,
                 409);
        const QString sessionId = created.payload().toObject().value("_id").toString();
        // The term names its session by text and not by id, so the session has to be created
        // first.
        const auto term = post(
            QStringLiteral("/term"),
            QJsonObject{
                {"term", "1st"}, {"session", "2026/2027"}, {"openDate", "2026-09-07"}, {"closeDate", "2026-12-11"}},
            director);
        QCOMPARE(term.status, 201);
        QCOMPARE(post(QStringLiteral("/term"),
                      QJsonObject{{"term", "1st"},
                                  {"session", "2026/2027"},
                                  {"openDate", "2026-09-07"},
                                  {"closeDate", "2026-12-11"}},
                      director)
                     .status,
                 409);
        QCOMPARE(post(QStringLiteral("/term"),
                      QJsonObject{{"term", "4th"}, {"session", "1999/2000"}, {"openDate", "x"}, {"closeDate", "y"}},
                      director)
                     .status,
                 422);

        // Activating the new session's term makes that session the active one; one of each stays active.
        const QString termId = term.payload().toObject().value("_id").toString();
        QCOMPARE(
            m_sandbox.call("PATCH", "/term/" + termId + "?status=active", QJsonObject{{"status", "active"}}, director)
                .status,
            200);
        QCOMPARE(activeOf(list("/term?limit=100", "terms"), "_id"), QStringList{termId});
        QCOMPARE(activeOf(list("/session?limit=100", "sessions"), "_id"), QStringList{sessionId});
        // The current period has to follow the activation, although only the term was switched.
        QCOMPARE(m_sandbox.get(QStringLiteral("/staff/last-term-session"), director)
                     .payload()
                     .toObject()
                     .value("session")
                     .toString(),
                 QStringLiteral("2026/2027"));

        // Going back to the old session retires the term that belongs to the new one.
        const QJsonArray sessions = list("/session?limit=100", "sessions");
        // Takes the first entry as the old session, which relies on the list not starting with the
        // one just created.
        const QString old = sessions.first().toObject().value("_id").toString();
        QCOMPARE(
            m_sandbox.call("PATCH", "/session/deactivate/" + old + "?status=active", QJsonObject(), director).status,
            200);
        QCOMPARE(activeOf(list("/session?limit=100", "sessions"), "_id"), QStringList{old});
        // Going back does not activate a term of the old session, so none is active afterwards and
        // later slots run in that state.
        QVERIFY(activeOf(list("/term?limit=100", "terms"), "_id").isEmpty());

        QCOMPARE(post(QStringLiteral("/section/create"), QJsonObject{{"name", "Creche"}}, director).status, 201);
        // Same name in lower case: section names clash regardless of case.
        QCOMPARE(post(QStringLiteral("/section/create"), QJsonObject{{"name", "creche"}}, director).status, 409);
        QCOMPARE(post(QStringLiteral("/section/create"), QJsonObject{{"name", " "}}, director).status, 422);
    }

    void classArmsAndFormMasters()
    {
        const QString sectionId = arm("JSS1 A").value("section").toObject().value("_id").toString();
        // Adds arm C to JSS1. It has no students, which the delete at the end of its life depends
        // on.
        const auto created =
            post(QStringLiteral("/class"), QJsonObject{{"sectionId", sectionId}, {"code", "JSS1"}, {"subclass", "C"}});
        QCOMPARE(created.status, 201);
        // Code and subclass are both in lower case, so the clash is found regardless of case.
        QCOMPARE(
            post(QStringLiteral("/class"), QJsonObject{{"sectionId", sectionId}, {"code", "jss1"}, {"subclass", "c"}})
                .status,
            409);
        // The two entries are identical, so the clash lies inside the request and not with a
        // stored class. Here the section goes by name, where the single create takes its id.
        const auto bulk = post(
            QStringLiteral("/class/bulk"),
            QJsonObject{
                {"classes",
                 QJsonArray{QJsonObject{{"section", "Junior Secondary"}, {"code", "JSS2"}, {"subclass", "Gold"}},
                            QJsonObject{{"section", "Junior Secondary"}, {"code", "JSS2"}, {"subclass", "Gold"}}}}});
        QCOMPARE(bulk.status, 409);
        QVERIFY(!bulk.object().value("errors").toArray().isEmpty());
        const QString newId = created.payload().toObject().value("_id").toString();
        // Renames arm C to Diamond under the same id, so newId stays valid for the delete.
        QCOMPARE(m_sandbox
                     .call("PUT", "/class/" + newId,
                           QJsonObject{{"section", "Junior Secondary"}, {"code", "JSS1"}, {"subclass", "Diamond"}},
                           m_admin)
                     .status,
                 200);
        // An arm that still holds students is not deleted; an empty one is.
        QCOMPARE(m_sandbox.call("DELETE", "/class/" + arm("JSS1 B").value("_id").toString(), {}, m_admin).status, 409);
        QCOMPARE(m_sandbox.call("DELETE", "/class/" + newId, {}, m_admin).status, 200);

        // Limited to teachers, so that the person assigned is one who can be a form master.
        const QJsonArray teachers = m_sandbox.get(QStringLiteral("/staff?staffType=teacher&limit=200"), m_admin)
                                        .object()
                                        .value("staffMembers")
                                        .toArray();
        const QJsonArray sessions =
            m_sandbox.get(QStringLiteral("/session?limit=100"), m_admin).object().value("sessions").toArray();
        const QJsonArray terms =
            m_sandbox.get(QStringLiteral("/term?limit=100"), m_admin).object().value("terms").toArray();
        // Looked up in the snapshot, which still holds this arm because this slot deletes only the
        // one it created.
        const QJsonObject target = arm("JSS3 B");
        const QJsonObject teacher = teachers.last().toObject();
        // The first term and session in their lists are used whether or not they are active.
        QCOMPARE(post(QStringLiteral("/teacherClass/assign"),
                      QJsonObject{{"classId", target.value("_id")},
                                  {"teacherId", teacher.value("_id")},
                                  {"termId", terms.first().toObject().value("_id")},
                                  {"sessionId", sessions.first().toObject().value("_id")}})
                     .status,
                 201);
        QString current;
        // Scans the history for current entries of the target arm. A second match fails at once,
        // since current is already filled; with no match it stays empty and the comparison after
        // the loop fails.
        for (const QJsonValue &v :
             m_sandbox.get(QStringLiteral("/teacherClass/history"), m_admin).payload().toArray()) {
            const QJsonObject e = v.toObject();
            if (e.value("isCurrent").toBool() && e.value("class").toObject().value("_id") == target.value("_id")) {
                QVERIFY2(current.isEmpty(), "one current form master per arm");
                current = e.value("teacher").toObject().value("_id").toString();
            }
        }
        QCOMPARE(current, teacher.value("_id").toString());
    }
};

// Needs no display, as the tests only exchange JSON with the sandbox.
QTEST_GUILESS_MAIN(SandboxStudentsTest)
#include "SandboxStudentsTest.moc"

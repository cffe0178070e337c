/*
 * Exercises the writes that build a school's curriculum in the sandbox service: adding, editing,
 * switching off and bulk-adding subjects, then allocating a subject to a class arm and a teacher.
 * Each test sends a request and reads the lists back through the helpers, comparing either the
 * stored record or the number of subjects. All slots share one running service and add to its
 * data, so counts are taken relative to a value read at the start of a test, and new subjects use
 * names the other tests do not store.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The curriculum and allocation writes, who may make them and what the service refuses.
class SandboxSubjectsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_admin;
    QString m_teacher;

    // Fetches afresh on each call, so a count taken after a request reflects it. The count checks
    // rely on the whole list fitting within the limit of 1000.
    QJsonArray subjects() { return m_sandbox.get("/subject?limit=1000", m_admin).object().value("data").toArray(); }

    // Name and section are both needed because a subject name can occur in several sections, as
    // "Fine Art" does in allocationNamesTheArm. The match is exact, so a name stored with stray
    // spaces would not be found and an empty object comes back.
    QJsonObject subjectNamed(const QString &name, const QString &section)
    {
        for (const QJsonValue &v : subjects()) {
            const QJsonObject s = v.toObject();
            if (s.value("subjectName").toString() == name &&
                s.value("section").toObject().value("name").toString() == section)
                return s;
        }
        return {};
    }

    // Flattens the grouped reply into a single list of allocations. An extra filter must start
    // with "&", since it is appended to an existing query.
    QJsonArray allocations(const QString &query = {})
    {
        QJsonArray flat;
        for (const QJsonValue &g :
             m_sandbox.get("/subject-class/get?limit=1000" + query, m_admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                flat.append(c);
        return flat;
    }

    // Looks up one arm by level code and subclass, for example "JSS1" and "B"; the code alone
    // would match several arms. Returns an empty object if there is none, which callers must
    // check.
    QJsonObject arm(const QString &code, const QString &subclass)
    {
        for (const QJsonValue &g : m_sandbox.get("/class?limit=200", m_admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (c.toObject().value("code") == code && c.toObject().value("subclass") == subclass)
                    return c.toObject();
        return {};
    }

    // Supplies the ids of the current session and term, which the allocation request takes in
    // place of their names.
    QJsonObject period()
    {
        const QJsonObject p = m_sandbox.get("/staff/last-term-session", m_admin).payload().toObject();
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        // Without both tokens the role checks would mean nothing, so a failure here stops the
        // remaining slots.
        QVERIFY(!m_admin.isEmpty());
        QVERIFY(!m_teacher.isEmpty());
    }

    // Collects the class ids used by the allocations and checks the class list against them in
    // both directions.
    void seedAllocatesEveryArmOfEveryLevel()
    {
        const QJsonArray all = allocations();
        // A set, because an arm with several subjects appears in several allocations and must
        // count once.
        QSet<QString> arms;
        for (const QJsonValue &v : all)
            arms.insert(v.toObject().value("class").toObject().value("_id").toString());
        int armCount = 0;
        for (const QJsonValue &g : m_sandbox.get("/class?limit=200", m_admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray()) {
                ++armCount;
                // The message names the code and subclass, so a failure tells which arm has no
                // allocation.
                QVERIFY2(arms.contains(c.toObject().value("_id").toString()),
                         qPrintable(c.toObject().value("code").toString() + " " +
                                    c.toObject().value("subclass").toString()));
            }
        // With each arm already found in the set, equal sizes mean no allocation points to a class
        // outside the list. An allocation without a class id would add an empty string and make
        // the set one larger.
        QCOMPARE(arms.size(), armCount);
    }

    void addEditAndSwitchSubject()
    {
        // The name is sent with spaces around it and no code; the lookup below succeeds only if
        // the service trimmed it.
        auto r = m_sandbox.call("POST", "/subject",
                                QJsonObject{{"subjectName", "  Further Mathematics "}, {"section", "Senior Secondary"}},
                                m_admin);
        QCOMPARE(r.status, 201);
        QJsonObject stored = subjectNamed("Further Mathematics", "Senior Secondary");
        QVERIFY(!stored.isEmpty());
        // A code that was not given must be absent, not stored as an empty string.
        QVERIFY(!stored.contains("subjectCode"));
        QCOMPARE(stored.value("status").toString(), QStringLiteral("active"));
        // The id stays the handle for the following steps, since the edit changes the name that
        // subjectNamed() searches by.
        const QString id = stored.value("_id").toString();

        r = m_sandbox.call("PUT", "/subject/update/" + id,
                           QJsonObject{{"subjectName", "Further Maths"},
                                       {"subjectCode", "FMTH"},
                                       {"section", "Senior Secondary"}},
                           m_admin);
        QCOMPARE(r.status, 200);
        // Finding the subject under its new name proves the rename; the code, absent until now,
        // must have been added by the same request.
        stored = subjectNamed("Further Maths", "Senior Secondary");
        QCOMPARE(stored.value("subjectCode").toString(), QStringLiteral("FMTH"));

        // The new status travels in the query string and the body is empty.
        r = m_sandbox.call("PATCH", "/subject/" + id + "/deactivate?status=inactive", QJsonObject{}, m_admin);
        QCOMPARE(r.status, 200);
        QCOMPARE(subjectNamed("Further Maths", "Senior Secondary").value("status").toString(),
                 QStringLiteral("inactive"));
    }

    // Each row is one complete request with the role that sends it and the status expected.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("asTeacher");
        QTest::addColumn<int>("status");
        // A valid body reused where the refusal has to come from something else, namely the role
        // or an unknown id.
        const QJsonObject good{{"subjectName", "Music"}, {"section", "Primary"}};
        QTest::newRow("teacher adds") << QByteArray("POST") << "/subject" << good << true << 403;
        QTest::newRow("blank name") << QByteArray("POST") << "/subject"
                                    << QJsonObject{{"subjectName", "  "}, {"section", "Primary"}} << false << 422;
        QTest::newRow("unknown section") << QByteArray("POST") << "/subject"
                                         << QJsonObject{{"subjectName", "Music"}, {"section", "College"}} << false
                                         << 422;
        // Lower case on purpose: "mathematics" must clash with the "Mathematics" already in
        // Primary, so the comparison of names ignores case.
        QTest::newRow("duplicate in section")
            << QByteArray("POST") << "/subject" << QJsonObject{{"subjectName", "mathematics"}, {"section", "Primary"}}
            << false << 409;
        QTest::newRow("unknown subject edit") << QByteArray("PUT") << "/subject/update/000000000000000000000000"
                                              << good << false << 404;
        QTest::newRow("status of unknown subject") << QByteArray("PATCH") << "/subject/000000000000000000000000/deactivate?status=x"
                                    << QJsonObject{} << false << 404;
        // The body is empty, yet 403 is expected and not 422, so the role has to be checked before
        // the content.
        QTest::newRow("teacher allocates") << QByteArray("POST") << "/subject-class/create" << QJsonObject{} << true
                                           << 403;
        // A list without rows is an error, not a successful request that created nothing.
        QTest::newRow("empty bulk") << QByteArray("POST") << "/subject/bulk"
                                    << QJsonObject{{"subjects", QJsonArray()}} << false << 422;
    }

    // Each refusal must carry a message for the user and leave the number of subjects as it was.
    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, asTeacher);
        QFETCH(int, status);
        const int before = int(subjects().size());
        const auto r = m_sandbox.call(method, path, body, asTeacher ? m_teacher : m_admin);
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        QCOMPARE(int(subjects().size()), before);
    }

    // Sends two bulk requests: one with a bad row, which must store nothing, and one with an
    // existing subject, which must be passed over without failing the rest.
    void bulkChecksEveryRowFirstAndSkipsExisting()
    {
        const int before = int(subjects().size());
        // The good row stands before the bad one, so a service that saved rows as it went would
        // already have stored Agriculture when it reached the unknown section.
        auto r = m_sandbox.call("POST", "/subject/bulk",
                                QJsonObject{{"subjects", QJsonArray{QJsonObject{{"subjectName", "Agriculture"},
                                                                                {"section", "Junior Secondary"}},
                                                                    QJsonObject{{"subjectName", "Drama"},
                                                                                {"section", "Nowhere"}}}}},
                                m_admin);
        QCOMPARE(r.status, 422);
        QCOMPARE(int(subjects().size()), before);

        r = m_sandbox.call(
            "POST", "/subject/bulk",
            QJsonObject{{"subjects", QJsonArray{QJsonObject{{"subjectName", "Agriculture"},
                                                            {"subjectCode", "AGR"},
                                                            {"section", "Junior Secondary"}},
                                                QJsonObject{{"subjectName", "Mathematics"}, {"section", "Primary"}}}}},
            m_admin);
        QCOMPARE(r.status, 201);
        // Creating one also confirms that the refused request left no Agriculture behind, as it
        // would then have been skipped. Mathematics in Primary exists already and is the one
        // skipped.
        QCOMPARE(r.object().value("createdCount").toInt(), 1);
        QCOMPARE(r.object().value("skippedCount").toInt(), 1);
        // Still measured from the count before both requests: 0 from the refused one plus 1 from
        // this one.
        QCOMPARE(int(subjects().size()), before + 1);
        QCOMPARE(subjectNamed("Agriculture", "Junior Secondary").value("subjectCode").toString(),
                 QStringLiteral("AGR"));
    }

    // Two arms of a level share their code; the arm's id decides, and a subject name found in several
    // sections is taken from the arm's own section.
    void allocationNamesTheArm()
    {
        const QJsonObject jss1b = arm("JSS1", "B");
        // arm() gives an empty object when nothing matches, and the request would then go out
        // without a class id.
        QVERIFY(!jss1b.isEmpty());
        const QJsonObject p = period();
        const QString sessionId = p.value("sessionId").toString();
        const QString termId = p.value("termId").toString();
        // The same name is added to Primary and to Junior Secondary, so the name alone no longer
        // tells which subject is meant.
        QCOMPARE(m_sandbox
                     .call("POST", "/subject", QJsonObject{{"subjectName", "Fine Art"}, {"section", "Primary"}},
                           m_admin)
                     .status,
                 201);
        QCOMPARE(m_sandbox
                     .call("POST", "/subject",
                           QJsonObject{{"subjectName", "Fine Art"}, {"section", "Junior Secondary"}}, m_admin)
                     .status,
                 201);
        // "JSS1" is shared by several arms, so "classId" is what picks B. The address has spaces
        // and capitals to show that the teacher is matched regardless of both.
        const QJsonObject body{{"classCode", "JSS1"},
                               {"classId", jss1b.value("_id")},
                               {"subjectName", "Fine Art"},
                               {"teacherEmail", " Teacher@SunriseHeights.example "},
                               {"session", sessionId},
                               {"term", termId}};
        auto r = m_sandbox.call("POST", "/subject-class/create", body, m_admin);
        QCOMPARE(r.status, 201);
        // Guards the loop: with no Fine Art allocation its checks would not run and the test would
        // pass without having looked at anything.
        bool found = false;
        for (const QJsonValue &v : allocations()) {
            const QJsonObject a = v.toObject();
            if (a.value("subject").toObject().value("subjectName") != QStringLiteral("Fine Art"))
                continue;
            found = true;
            // Holds for each Fine Art allocation because this test created the subject and
            // allocated it once.
            QCOMPARE(a.value("class").toObject().value("_id"), jss1b.value("_id"));
            QCOMPARE(a.value("teacher").toObject().value("firstName").toString(), QStringLiteral("Emeka"));
            const QString subjectId = a.value("subject").toObject().value("_id").toString();
            // The expected id is that of the Junior Secondary subject; picking the Primary one of
            // the same name would fail here.
            QCOMPARE(subjectId, subjectNamed("Fine Art", "Junior Secondary").value("_id").toString());
        }
        QVERIFY(found);

        // Repeating the identical request must conflict, not create a second allocation.
        r = m_sandbox.call("POST", "/subject-class/create", body, m_admin);
        QCOMPARE(r.status, 409);
        QJsonObject unknownTeacher = body;
        // An unknown teacher is reported as invalid input with 422, unlike an unknown subject id
        // in a path, which gives 404.
        unknownTeacher.insert("teacherEmail", "nobody@example.org");
        QCOMPARE(m_sandbox.call("POST", "/subject-class/create", unknownTeacher, m_admin).status, 422);
    }
};

// Provides main() with a QCoreApplication; the .moc include after it is needed because the
// Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(SandboxSubjectsTest)
#include "SandboxSubjectsTest.moc"

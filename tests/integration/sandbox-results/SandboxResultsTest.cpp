/*
 * Has the service generate term results, reads them back and works out totals, averages and
 * positions again from the returned scores. initTestCase settles the session, two terms and one
 * arm: the first term already has results, while the current one gets them from the first test,
 * which needs it empty. The tests share one sandbox and run in declaration order, so generated
 * results, comments and the ranking setting carry over from one to the next. resultsOf gathers the
 * results for the checks and verifyRanking tests the positions in them.
 */
#include "SandboxProcess.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QTest>

#include <cmath>

using korvex::test::SandboxProcess;

// Generating results from saved scores, regenerating, the comments route and the results list's paging.
class SandboxResultsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    // Sign-in tokens, one for each role. The token passed with a call decides whose rights the
    // service applies.
    QString m_director, m_teacher, m_exams;
    QString m_sessionId, m_firstTermId, m_currentTermId, m_armId;

    // Every result of one arm and term, read to the last page.
    QJsonArray resultsOf(const QString &termId, const QString &armId, int limit = 1000)
    {
        // Starts at page 1 and asks at least once. The last page is known only from the answer, so
        // the test for it sits at the end of the loop; an answer without pagination reads as 0
        // pages and stops after the first.
        QJsonArray out;
        for (int page = 1;; ++page) {
            const auto r = m_sandbox.get(
                QStringLiteral("/result/results?limit=%1&page=%2&term=%3").arg(limit).arg(page).arg(termId), m_director);
            // Results sit three levels deep, under section and class. The arm is matched on each
            // result's own classInfo, so an arm whose results are spread over several pages is
            // still collected whole.
            for (const QJsonValue &section : r.object().value("data").toArray())
                for (const QJsonValue &group : section.toObject().value("classes").toArray())
                    for (const QJsonValue &res : group.toObject().value("results").toArray())
                        if (res.toObject().value("classInfo").toObject().value("_id").toString() == armId)
                            out.append(res);
            if (page >= r.object().value("pagination").toObject().value("totalPages").toInt())
                break;
        }
        return out;
    }

    // Always asks for m_armId in m_sessionId; only the term and the caller vary. The whole reply
    // is returned so that callers can check a refusal as well as a success.
    SandboxProcess::Reply generate(const QString &termId, const QString &token)
    {
        return m_sandbox.call("POST", "/result/generate-result",
                              QJsonObject{{"session", m_sessionId}, {"term", termId}, {"classId", m_armId}}, token);
    }

    // Every position is one more than the number of students who scored strictly better.
    static void verifyRanking(const QJsonArray &results, const QString &key)
    {
        // With no results the loop would check nothing and the ranking would seem right.
        QVERIFY(!results.isEmpty());
        // Scores are compared as whole hundredths, so a tiny floating-point difference cannot
        // split a tie. Totals of 90, 85, 85 and 70 have 0, 1, 1 and 3 better scores and so need
        // positions 1, 2, 2 and 4. The key chooses whether totals or averages are ranked.
        for (const QJsonValue &a : results) {
            const QJsonObject ai = a.toObject().value("academicInfo").toObject();
            int better = 0;
            for (const QJsonValue &b : results)
                if (std::llround(b.toObject().value("academicInfo").toObject().value(key).toDouble() * 100) >
                    std::llround(ai.value(key).toDouble() * 100))
                    ++better;
            // A failed QCOMPARE returns from this helper only, and the calling test goes on unless
            // it asks whether it has failed.
            QCOMPARE(ai.value("position").toInt(), better + 1);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        m_exams = m_sandbox.signIn(SandboxProcess::examOfficerEmail());
        const QJsonObject period = m_sandbox.get("/staff/last-term-session", m_director).payload().toObject();
        m_sessionId = period.value("sessionId").toString();
        m_currentTermId = period.value("termId").toString();
        // Looks for a term of the same session, matched by the session's name, whose own name
        // starts with 1 and which is not the current term. If the current term is itself the
        // first, nothing matches and the check below stops the run.
        for (const QJsonValue &t : m_sandbox.get("/term?limit=100", m_director).object().value("terms").toArray())
            if (t.toObject().value("_id").toString() != m_currentTermId &&
                t.toObject().value("session").toString() == period.value("session").toString() &&
                t.toObject().value("term").toString().startsWith("1"))
                m_firstTermId = t.toObject().value("_id").toString();
        QVERIFY(!m_firstTermId.isEmpty());
        // An arm that has results of the first term.
        const auto list = m_sandbox.get("/result/results?limit=1000&term=" + m_firstTermId, m_director).object();
        // Indexing past missing data gives an undefined value, which reads as an empty string, so
        // an answer without results ends at the check below.
        m_armId = list.value("data")[0]["classes"][0]["class"]["_id"].toString();
        QVERIFY(!m_armId.isEmpty());
    }

    void generatesTheCurrentTermFromSavedScores()
    {
        // Without this the results counted further down could be older ones and not those
        // generated here.
        QVERIFY(resultsOf(m_currentTermId, m_armId).isEmpty());
        const auto r = generate(m_currentTermId, m_exams);
        QCOMPARE(r.status, 200);
        const QJsonArray results = resultsOf(m_currentTermId, m_armId);
        // The number the service says it generated must be the number that can be listed for the
        // arm.
        QCOMPARE(results.size(), r.payload().toObject().value("generated").toInt());
        for (const QJsonValue &v : results) {
            const QJsonObject res = v.toObject();
            const QJsonObject info = res.value("academicInfo").toObject();
            double total = 0;
            const QJsonArray subjects = res.value("subjects").toArray();
            QVERIFY(!subjects.isEmpty());
            for (const QJsonValue &s : subjects) {
                const QJsonObject line = s.toObject();
                // QCOMPARE on doubles allows for rounding noise, so the sum of the four parts need
                // not match to the last bit.
                QCOMPARE(line.value("total").toDouble(), line.value("firstCA").toDouble() +
                                                             line.value("secondCA").toDouble() +
                                                             line.value("thirdCA").toDouble() +
                                                             line.value("exam").toDouble());
                QVERIFY(!line.value("grade").toString().isEmpty());
                total += line.value("total").toDouble();
            }
            QCOMPARE(info.value("totalMarks").toDouble(), total);
            // The average is kept to two decimals: a total of 200 over 3 subjects is 66.666...,
            // times 100 rounds to 6667, which gives 66.67.
            QCOMPARE(info.value("average").toDouble(), std::round(total / subjects.size() * 100) / 100);
            QCOMPARE(info.value("rankingMethod").toString(), QString("position"));
            // The class size stored in each result is the number of results generated for the arm.
            QCOMPARE(res.value("classInfo").toObject().value("totalStudents").toInt(), int(results.size()));
        }
        verifyRanking(results, "totalMarks");
    }

    void regenerationKeepsIdsReferencesAndComments()
    {
        const QJsonArray before = resultsOf(m_firstTermId, m_armId);
        // The comment goes on the result at index 1, so one result is not enough.
        QVERIFY(before.size() >= 2);
        const QString id = before.at(1).toObject().value("resultId").toString();
        // The feedback is sent with spaces around it and expected without them below, so the check
        // covers trimming on save as well as survival of the new generation.
        QCOMPARE(m_sandbox
                     .call("PATCH", "/result/" + id + "/primary-details",
                           QJsonObject{{"teacherFeedback", "  Steady work all term.  "},
                                       {"headTeacherComment", "A fine result."}},
                           m_director)
                     .status,
                 200);
        // Generates over results that exist already, which has to update them in place.
        QCOMPARE(generate(m_firstTermId, m_director).status, 200);
        const QJsonArray after = resultsOf(m_firstTermId, m_armId);
        QCOMPARE(after.size(), before.size());
        QHash<QString, QString> refs;
        // References are kept by result id, so the comparison does not depend on the order in
        // which results are listed afterwards.
        for (const QJsonValue &v : before)
            refs.insert(v["resultId"].toString(), v["resultReference"].toString());
        for (const QJsonValue &v : after) {
            // Checked before the reference, because looking up an unknown id would give an empty
            // string and hide the real cause.
            QVERIFY2(refs.contains(v["resultId"].toString()), "a regenerated result got a new id");
            QCOMPARE(v["resultReference"].toString(), refs.value(v["resultId"].toString()));
            if (v["resultId"].toString() == id) {
                QCOMPARE(v["teacherFeedback"].toString(), QString("Steady work all term."));
                QCOMPARE(v["headTeacherComment"].toString(), QString("A fine result."));
            }
        }
        verifyRanking(after, "totalMarks");
    }

    void rankingByAverageWhenTheSchoolSaysSo()
    {
        // Sent with a capital letter but reported in lower case by the results below, so the
        // spelling of the setting does not reach them unchanged.
        QCOMPARE(m_sandbox.call("POST", "/school-settings", QJsonObject{{"rankingMethod", "Average"}}, m_director).status,
                 200);
        // The current term is generated again so that its results are made under the new setting.
        QCOMPARE(generate(m_currentTermId, m_director).status, 200);
        const QJsonArray results = resultsOf(m_currentTermId, m_armId);
        for (const QJsonValue &v : results)
            QCOMPARE(v["academicInfo"]["rankingMethod"].toString(), QString("average"));
        // Positions must now follow the averages. Students with different numbers of subjects can
        // rank differently by average than by total.
        verifyRanking(results, "average");
        // Puts the setting back, so anything generated after this test ranks by position again.
        QCOMPARE(m_sandbox.call("POST", "/school-settings", QJsonObject{{"rankingMethod", "position"}}, m_director).status,
                 200);
    }

    // The demonstration school's first-term results, in every arm, place equal totals together and skip
    // the places after them, as generated results do; the seed holds such ties.
    void seededResultsFollowTheTieRule()
    {
        const auto list = m_sandbox.get("/result/results?limit=1000&term=" + m_firstTermId, m_director).object();
        QHash<QString, QJsonArray> byArm;
        for (const QJsonValue &section : list.value("data").toArray())
            for (const QJsonValue &group : section.toObject().value("classes").toArray()) {
                const QString arm = group["class"]["_id"].toString();
                // An arm can turn up in more than one group, and resultsOf already reads every
                // page, so each arm is fetched once.
                if (!byArm.contains(arm))
                    byArm.insert(arm, resultsOf(m_firstTermId, arm));
            }
        // A single arm would not show that the rule holds across the school.
        QVERIFY(byArm.size() > 1);
        int sharedPlaces = 0;
        for (auto it = byArm.cbegin(); it != byArm.cend(); ++it) {
            verifyRanking(it.value(), "totalMarks");
            // Failures inside verifyRanking do not stop this test, so it asks for them here and
            // adds the arm's id to the report.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("arm " + it.key()));
            // Starts afresh for each arm, since first place in two arms is not a tie. Places 1, 2,
            // 2 and 4 add one to sharedPlaces.
            QSet<int> seen;
            for (const QJsonValue &v : it.value()) {
                QCOMPARE(v["academicInfo"]["rankingMethod"].toString(), QString("position"));
                if (const int place = v["academicInfo"]["position"].toInt(); seen.contains(place))
                    ++sharedPlaces;
                else
                    seen.insert(place);
            }
        }
        QVERIFY2(sharedPlaces > 0, "the seed holds no tie to show the rule");
    }

    void classSizeCountsEveryPage()
    {
        const int size = int(resultsOf(m_firstTermId, m_armId).size());
        // The small limit makes the service cut the list into more pages. A class size counted
        // from a single page would then fall short of the arm's full size, which each result must
        // still state.
        const QJsonArray paged = resultsOf(m_firstTermId, m_armId, 3);
        QCOMPARE(int(paged.size()), size);
        for (const QJsonValue &v : paged)
            QCOMPARE(v["classInfo"]["totalStudents"].toInt(), size);
    }

    // Rows differ in who asks, what is asked and the expected status: 403 where the role may not
    // do it, 422 where the content is not accepted.
    void refusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("what"); // "generate" or a comments body key
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("teacher generates") << "teacher" << QByteArray("POST") << "generate" << QJsonObject() << 403;
        // This row sends only a session, leaving out both the term and the class.
        QTest::newRow("generate without class")
            << "exams" << QByteArray("POST") << "generate-empty" << QJsonObject() << 422;
        // The same role may write teacherFeedback, as the last test shows, so the right depends on
        // the field and not only on the route.
        QTest::newRow("teacher writes head comment")
            << "teacher" << QByteArray("PATCH") << "comments" << QJsonObject{{"headTeacherComment", "x"}} << 403;
        QTest::newRow("comment too long") << "director" << QByteArray("PATCH") << "comments"
                                          << QJsonObject{{"teacherFeedback", QString(501, 'a')}} << 422;
        QTest::newRow("comment not text")
            << "director" << QByteArray("PATCH") << "comments" << QJsonObject{{"teacherFeedback", 5}} << 422;
        QTest::newRow("nothing to save") << "director" << QByteArray("PATCH") << "comments" << QJsonObject() << 422;
    }
    void refusals()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, what);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Any name other than teacher and exams falls to the director.
        const QString token = who == "teacher" ? m_teacher : who == "exams" ? m_exams : m_director;
        const QJsonObject target = resultsOf(m_firstTermId, m_armId).at(0).toObject();
        // These rows go through the generate helper, so their method and body columns are not
        // used.
        if (what == "generate") {
            QCOMPARE(generate(m_firstTermId, token).status, status);
        } else if (what == "generate-empty") {
            QCOMPARE(m_sandbox.call(method, "/result/generate-result", QJsonObject{{"session", m_sessionId}}, token).status,
                     status);
        } else {
            // The first result is the target both before and after, so the comparison relies on
            // the list keeping its order. It is made against the values read beforehand because
            // earlier tests may have left comments there.
            QCOMPARE(m_sandbox.call(method, "/result/" + target["resultId"].toString() + "/primary-details", body, token)
                         .status,
                     status);
            // Nothing refused was stored.
            const QJsonObject now = resultsOf(m_firstTermId, m_armId).at(0).toObject();
            QCOMPARE(now["teacherFeedback"], target["teacherFeedback"]);
            QCOMPARE(now["headTeacherComment"], target["headTeacherComment"]);
        }
    }

    void teacherWritesTheClassTeachersComment()
    {
        const QString id = resultsOf(m_firstTermId, m_armId).at(0)["resultId"].toString();
        QCOMPARE(m_sandbox.call("PATCH", "/result/" + id + "/primary-details",
                                QJsonObject{{"teacherFeedback", "Reads widely."}}, m_teacher)
                     .status,
                 200);
        // Read through a new request, so the comment is seen as stored and not merely as echoed in
        // the reply.
        QCOMPARE(resultsOf(m_firstTermId, m_armId).at(0)["teacherFeedback"].toString(), QString("Reads widely."));
        // The role and the field were both accepted just above, so the 404 comes from the id.
        QCOMPARE(m_sandbox.call("PATCH", "/result/nope/primary-details", QJsonObject{{"teacherFeedback", "x"}}, m_teacher)
                     .status,
                 404);
    }
};

QTEST_GUILESS_MAIN(SandboxResultsTest)
#include "SandboxResultsTest.moc"

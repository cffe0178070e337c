/*
 * Checks the exam settings and school settings routes of a sandbox server by writing through one
 * call and reading the stored state back through another. initTestCase signs in three roles and
 * finds two terms, one that already has exam settings and one that has none, and the later
 * functions build their requests from these. The server keeps its state between functions, so a
 * function that adds an exam setting also deletes it, and the refusal tests compare with a
 * snapshot taken just before the call. The data functions supply rows naming a role, a request and
 * the expected status.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Exam portal windows and the school's settings: what is stored and what is refused.
class SandboxExamSettingsTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_director, m_exams, m_teacher;
    // The used term already has exam settings when the tests start and the free one has none. The
    // refusal rows depend on both staying that way.
    QString m_sessionId, m_freeTermId, m_usedTermId;

    QJsonArray examSettings()
    {
        return m_sandbox.get("/exam-settings", m_director).object().value("data").toArray();
    }
    // The const return type makes [] on the result pick the read-only overload; the other one
    // would insert a missing key as null.
    const QJsonObject examSetting(const QString &id)
    {
        for (const QJsonValue &v : examSettings())
            if (v["_id"].toString() == id)
                return v.toObject();
        // An empty object stands for "no such setting"; the check after the delete relies on it.
        return {};
    }
    const QJsonObject settings() { return m_sandbox.get("/school-settings", m_director).payload().toObject(); }
    // The texts are passed on without parsing, so a row can also send a date that cannot be read.
    static QJsonObject window(const char *open, const char *close)
    {
        return QJsonObject{{"openDate", QString::fromLatin1(open)}, {"closeDate", QString::fromLatin1(close)}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        m_exams = m_sandbox.signIn(SandboxProcess::examOfficerEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        const QJsonObject period = m_sandbox.get("/staff/last-term-session", m_director).payload().toObject();
        m_sessionId = period.value("sessionId").toString();
        m_usedTermId = period.value("termId").toString();
        // A term of the current session without exam settings yet.
        QStringList used;
        for (const QJsonValue &e : examSettings())
            used.append(e["term"]["_id"].toString());
        // The session is matched by its text, not by sessionId. There is no break, so the last
        // free term found is kept; which one it is does not matter to the tests.
        for (const QJsonValue &t : m_sandbox.get("/term?limit=100", m_director).object().value("terms").toArray())
            if (!used.contains(t["_id"].toString()) && t["session"].toString() == period.value("session").toString())
                m_freeTermId = t["_id"].toString();
        // The duplicate row of examRefusals needs the current term to have settings already, or
        // its 409 would have no cause.
        QVERIFY(used.contains(m_usedTermId));
        QVERIFY(!m_freeTermId.isEmpty());
    }

    void createToggleEditDelete()
    {
        // The exam window opens at 08:00 with an offset of +01:00, which is 07:00 UTC. The stored
        // value is expected in that form, with milliseconds and a Z.
        const auto created = m_sandbox.call("POST", "/exam-settings",
                                            QJsonObject{{"term", m_freeTermId},
                                                        {"session", m_sessionId},
                                                        {"ca", window("2026-01-05T13:30:00.000Z", "2026-01-19T13:30:00.000Z")},
                                                        {"exam", window("2026-01-26T08:00:00+01:00", "2026-02-02T17:00:00Z")}},
                                            m_exams);
        QCOMPARE(created.status, 201);
        const QString id = created.payload()["_id"].toString();
        QJsonObject stored = examSetting(id);
        // A const view of stored: reading through it cannot insert keys, and since it is a
        // reference it shows the new content when stored is assigned again after the edit.
        const QJsonObject &cs = stored;
        QCOMPARE(cs["ca"]["openDate"].toString(), QString("2026-01-05T13:30:00.000Z"));
        QCOMPARE(cs["exam"]["openDate"].toString(), QString("2026-01-26T07:00:00.000Z")); // kept in UTC
        QCOMPARE(cs["ca"]["isOpen"].toBool(), false);
        QCOMPARE(cs["term"]["_id"].toString(), m_freeTermId);

        // Opens the CA portal only. The reply and the stored setting are both checked, and the
        // exam portal must still be closed afterwards.
        const auto toggled = m_sandbox.call("PATCH", "/exam-settings/" + id + "/ca-portal", {}, m_exams);
        QCOMPARE(toggled.status, 200);
        QCOMPARE(toggled.payload()["ca"]["isOpen"].toBool(), true);
        QCOMPARE(examSetting(id)["ca"]["isOpen"].toBool(), true);
        QCOMPARE(examSetting(id)["exam"]["isOpen"].toBool(), false);
        QCOMPARE(m_sandbox.call("PATCH", "/exam-settings/" + id + "/exam-portal", {}, m_director).status, 200);
        QCOMPARE(examSetting(id)["exam"]["isOpen"].toBool(), true);

        // Sends the close date alone. The open date from the creation and the open state from the
        // toggle must survive, so the edit has to merge into the stored window and not replace it.
        QCOMPARE(m_sandbox
                     .call("PUT", "/exam-settings/" + id,
                           QJsonObject{{"ca", QJsonObject{{"closeDate", "2026-01-20T09:00:00.000Z"}}}}, m_exams)
                     .status,
                 200);
        stored = examSetting(id);
        QCOMPARE(cs["ca"]["openDate"].toString(), QString("2026-01-05T13:30:00.000Z"));
        QCOMPARE(cs["ca"]["closeDate"].toString(), QString("2026-01-20T09:00:00.000Z"));
        QCOMPARE(cs["ca"]["isOpen"].toBool(), true);

        // Besides testing the route, this makes the term free again for the rows of examRefusals,
        // which run later.
        QCOMPARE(m_sandbox.call("DELETE", "/exam-settings/" + id, {}, m_director).status, 200);
        QVERIFY(examSetting(id).isEmpty());
        // A second delete finds nothing and must say so with 404, not repeat the success.
        QCOMPARE(m_sandbox.call("DELETE", "/exam-settings/" + id, {}, m_director).status, 404);
    }

    void examRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("term"); // "used" or "free"
        QTest::addColumn<QJsonObject>("ca");
        QTest::addColumn<int>("status");
        // A valid window of one day, for the rows where something other than the dates must cause
        // the refusal.
        const QJsonObject fine = window("2026-01-05T08:00:00.000Z", "2026-01-06T08:00:00.000Z");
        QTest::newRow("duplicate term") << "exams" << "used" << fine << 409;
        QTest::newRow("closes before it opens")
            << "exams" << "free" << window("2026-01-06T08:00:00.000Z", "2026-01-05T08:00:00.000Z") << 422;
        QTest::newRow("unreadable date") << "exams" << "free" << window("5 January", "2026-01-06T08:00:00.000Z")
                                         << 422;
        // The term is free and the window valid, so the role is what is left to refuse.
        QTest::newRow("teacher") << "teacher" << "free" << fine << 403;
    }
    void examRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, term);
        QFETCH(QJsonObject, ca);
        QFETCH(int, status);
        // The count is taken before the request and compared after it, so a request that is
        // refused but still stored fails the test.
        const int before = int(examSettings().size());
        // Any term text but "used" means the free term, and any role but "teacher" means the exam
        // officer, so a misspelt row would quietly run as one of these.
        const auto r = m_sandbox.call("POST", "/exam-settings",
                                      QJsonObject{{"term", term == "used" ? m_usedTermId : m_freeTermId},
                                                  {"session", m_sessionId},
                                                  {"ca", ca}},
                                      who == "teacher" ? m_teacher : m_exams);
        QCOMPARE(r.status, status);
        QCOMPARE(int(examSettings().size()), before);
    }

    void editRefusedWhenTheWindowWouldCloseFirst()
    {
        // at(0) needs at least one setting; initTestCase has made sure of that by finding the used
        // term in the list. The body holds no open date, so the new close date has to be checked
        // against the stored one.
        const QJsonObject e = examSettings().at(0).toObject();
        const auto r = m_sandbox.call("PUT", "/exam-settings/" + e["_id"].toString(),
                                      QJsonObject{{"exam", QJsonObject{{"closeDate", "2000-01-01T00:00:00.000Z"}}}},
                                      m_director);
        QCOMPARE(r.status, 422);
        // The whole exam object is compared, so a change to its open date or state would show as
        // well.
        QCOMPARE(examSetting(e["_id"].toString())["exam"], e["exam"]);
    }

    void savesGeneralSettingsAndScale()
    {
        // The bands are sent untidy and out of order: spaces around "b", a small "a", 75 as text
        // and a space after "Good". Stored, they must read A from 75, B from 50 and F from 0,
        // which means trimmed, in capitals, as numbers and with the highest minimum first.
        const QJsonArray bands{QJsonObject{{"grade", " b "}, {"minScore", 50}, {"remark", "Good "}},
                               QJsonObject{{"grade", "a"}, {"minScore", "75"}, {"remark", "Excellent"}},
                               QJsonObject{{"grade", "F"}, {"minScore", 0}, {"remark", "Fail"}}};
        const auto r = m_sandbox.call("POST", "/school-settings",
                                      QJsonObject{{"noOfCa", 2},
                                                  {"hasBranches", false},
                                                  {"numberOfBranches", 4},
                                                  {"rankingMethod", "average"},
                                                  {"gradeBands", bands}},
                                      m_director);
        QCOMPARE(r.status, 200);
        const QJsonObject s = settings();
        QCOMPARE(s["noOfCa"].toInt(), 2);
        // hasBranches is false while numberOfBranches is 4: both are kept as sent and neither is
        // worked out from the other.
        QCOMPARE(s["hasBranches"].toBool(), false);
        QCOMPARE(s["numberOfBranches"].toInt(), 4);
        QCOMPARE(s["rankingMethod"].toString(), QString("average"));
        const QJsonArray stored = s["gradeBands"].toArray();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0]["grade"].toString(), QString("A"));
        QCOMPARE(stored[0]["minScore"].toDouble(), 75.0);
        QCOMPARE(stored[1]["grade"].toString(), QString("B"));
        QCOMPARE(stored[1]["remark"].toString(), QString("Good"));
        // The scale alone can be reset to the standard one, leaving the rest.
        QCOMPARE(m_sandbox.call("POST", "/school-settings", QJsonObject{{"gradeBands", QJsonValue::Null}}, m_director)
                     .status,
                 200);
        // toArray() gives an empty array for null and for a missing key too, so the check holds
        // whichever way the reset is stored.
        QVERIFY(settings()["gradeBands"].toArray().isEmpty());
        QCOMPARE(settings()["numberOfBranches"].toInt(), 4);
    }

    void settingsRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // twoBands(10) gives A from 70 and F from 10, which leaves the marks from 0 to 9 without a
        // grade.
        const auto twoBands = [](double low) {
            return QJsonArray{QJsonObject{{"grade", "A"}, {"minScore", 70}}, QJsonObject{{"grade", "F"}, {"minScore", low}}};
        };
        QTest::newRow("four CA columns") << "director" << QJsonObject{{"noOfCa", 4}} << 422;
        QTest::newRow("one CA column") << "director" << QJsonObject{{"noOfCa", 1}} << 422;
        QTest::newRow("no branches") << "director" << QJsonObject{{"numberOfBranches", 0}} << 422;
        QTest::newRow("unknown ranking") << "director" << QJsonObject{{"rankingMethod", "merit"}} << 422;
        QTest::newRow("lowest band above 0") << "director" << QJsonObject{{"gradeBands", twoBands(10)}} << 422;
        // The F band starts at 0 as it should, so the 101 is what must be refused.
        QTest::newRow("minimum above 100")
            << "director"
            << QJsonObject{{"gradeBands", QJsonArray{QJsonObject{{"grade", "A"}, {"minScore", 101}},
                                                     QJsonObject{{"grade", "F"}, {"minScore", 0}}}}}
            << 422;
        // This one band starts at 0 and covers all marks, so the refusal must come from the number
        // of bands.
        QTest::newRow("one band only")
            << "director" << QJsonObject{{"gradeBands", QJsonArray{QJsonObject{{"grade", "F"}, {"minScore", 0}}}}}
            << 422;
        QTest::newRow("grade too long")
            << "director"
            << QJsonObject{{"gradeBands", QJsonArray{QJsonObject{{"grade", "ABCD"}, {"minScore", 50}},
                                                     QJsonObject{{"grade", "F"}, {"minScore", 0}}}}}
            << 422;
        QTest::newRow("exam officer") << "exams" << QJsonObject{{"noOfCa", 3}} << 403;
    }
    void settingsRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Compared with a snapshot and not with fixed values, because savesGeneralSettingsAndScale
        // has already changed the settings by the time these rows run.
        const QJsonObject before = settings();
        QCOMPARE(m_sandbox.call("POST", "/school-settings", body, who == "exams" ? m_exams : m_director).status, status);
        QJsonObject after = settings();
        // Comparing the full object also catches a body that was refused but partly saved.
        QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(SandboxExamSettingsTest)
#include "SandboxExamSettingsTest.moc"

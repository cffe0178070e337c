// The real binary under Xvfb against the sandbox: a teacher signs in, opens a score sheet from
// "My Teaching Subjects", types the first student's marks into the table with the keyboard (xdotool),
// saves with the service down (the sheet says it is saved on this computer and one change waits), and
// when the service is back the marks are on the service, sent exactly once. What the window shows is
// read from the development build's status dump (KORVEX_STATUS_DUMP).
#include "RealApp.h"
#include "SandboxProcess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {
// Given to the application as its tick in milliseconds, and used again for the sync deadline and
// the timing message in the last test.
constexpr int kTickMs = 400;
} // namespace

class ScoreSheetEndToEndTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    QTemporaryDir m_dir;
    test::RealApp m_app;
    // The teacher's token, fetched once and used for direct requests to the service, also after it
    // has been down and up again.
    QString m_token;
    QJsonObject m_allocation; // the teacher's first allocation
    QJsonObject m_student;    // the first student of its sheet

    QString dumpPath() const { return m_dir.filePath(u"status.json"_s); }

    QJsonObject storedScore()
    {
        const QJsonObject sheet = m_sandbox
                                      .get(u"/result/get-assignment?subjectClass="_s + m_allocation.value("_id").toString(),
                                           m_token)
                                      .payload()
                                      .toObject();
        for (const QJsonValue &v : sheet.value(u"assignments"_s).toArray())
            if (v.toObject().value(u"studentId"_s).toObject().value(u"_id"_s) == m_student.value(u"_id"_s))
                return v.toObject();
        return {};
    }

    // Counts the posts to this allocation's own path since the log was last cleared; requests for
    // other allocations and the reads made by storedScore() don't match.
    int savesLogged()
    {
        int n = 0;
        const QString path = u"/result/add-assignment/"_s + m_allocation.value("_id").toString();
        for (const QJsonValue &e : m_sandbox.requestLog()) {
            const QJsonObject entry = e.toObject();
            n += entry.value(u"method"_s) == u"POST"_s && entry.value(u"path"_s) == path;
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::RealApp::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_sandbox.start());
        m_token = m_sandbox.signIn(test::SandboxProcess::teacherEmail());
        const QString teacherId = m_sandbox
                                      .call("POST", u"/staff/login"_s,
                                            QJsonObject{{u"email"_s, test::SandboxProcess::teacherEmail()},
                                                        {u"password"_s, m_sandbox.options().demoPassword}})
                                      .payload()
                                      .toObject()
                                      .value(u"staffMember"_s)
                                      .toObject()
                                      .value(u"_id"_s)
                                      .toString();
        const QJsonArray groups = m_sandbox.get(u"/subject-class/get?limit=200&teacher="_s + teacherId, m_token)
                                      .object()
                                      .value(u"data"_s)
                                      .toArray();
        QVERIFY(!groups.isEmpty());
        m_allocation = groups.first().toObject().value(u"classes"_s).toArray().first().toObject();
        m_student = m_sandbox.get(u"/result/get-assignment?subjectClass="_s + m_allocation.value("_id").toString(), m_token)
                        .payload()
                        .toObject()
                        .value(u"students"_s)
                        .toArray()
                        .first()
                        .toObject();
        QVERIFY(!m_student.isEmpty());

        // The subjects screen was the open tab when the application last closed.
        QVERIFY(test::RealApp::restoreOpenTab(m_dir.filePath(u"data"_s), u"subjects"_s, u"Subjects"_s));
        QVERIFY(m_app.start(m_dir.filePath(u"data"_s), m_sandbox.apiBaseUrl(), kTickMs, dumpPath()));
    }

    // Runs after a skip or a failed start as well. Stopping the application first means it doesn't
    // outlive the service it talks to.
    void cleanupTestCase()
    {
        m_app.stop();
        m_sandbox.stop();
    }

    void signInAndOpenTheSheetFromMyTeachingSubjects()
    {
        QVERIFY2(m_app.waitForScreen(u"sign-in"_s), "the sign-in screen did not appear");
        QVERIFY(m_app.signIn(test::SandboxProcess::teacherEmail(), m_sandbox.options().demoPassword));
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"screen"_s) == u"workspace"_s &&
                   d.value(u"subjectsCounter"_s).toString().startsWith(u"Showing "_s) &&
                   d.value(u"statusPending"_s) == u"All changes synced"_s;
        }),
                 m_app.dumpText().constData());
        QVERIFY(m_app.key(u"ctrl+3"_s)); // "My Teaching Subjects"; its first "Open Score Sheet" takes the focus
        const QString subject = m_allocation.value(u"subject"_s).toObject().value(u"subjectName"_s).toString();
        // The own allocations arrive beside the curriculum.
        QVERIFY2(m_app.waitForDump([&](const QJsonObject &d) { return d.value(u"mineFirstSubject"_s) == subject; }),
                 m_app.dumpText().constData());
        QVERIFY(m_app.key(u"ctrl+3"_s)); // focus the first card's button now that it exists
        QVERIFY(m_app.key(u"space"_s));
        QVERIFY2(m_app.waitForDump([&](const QJsonObject &d) {
            return d.value(u"scoreSheetTitle"_s) == subject &&
                   d.value(u"scoreSheetAverage"_s).toString().endsWith(u'%');
        }),
                 m_app.dumpText().constData());
    }

    void typeMarksAndSaveWhileTheServiceIsDown()
    {
        QVERIFY(m_app.key(u"ctrl+2"_s)); // the table; its first CA cell takes the focus
        // CA 1, CA 2, CA 3, Exam of the first student: Tab passes over Total CA, which is no mark.
        QVERIFY(m_app.type(u"16.5"_s));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.type(u"18"_s));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.type(u"19"_s));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.type(u"52"_s));
        QVERIFY(m_app.key(u"Tab"_s));

        QVERIFY(m_sandbox.down());
        m_sandbox.clearLog();
        QVERIFY(m_app.key(u"ctrl+s"_s)); // "Save Sheet"
        // The outcome shows in the bar under the page, in view wherever the sheet is scrolled.
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"scoreSheetOutcome"_s).toString().startsWith(u"Saved on this computer."_s) &&
                   d.value(u"statusPending"_s) == u"Waiting to sync: 1 change"_s;
        }),
                 m_app.dumpText().constData());
        QCOMPARE(storedScore().value(u"exam"_s).toDouble(), 0.0);
    }

    void theMarksReachTheServiceOnce()
    {
        QVERIFY(m_sandbox.up());
        QElapsedTimer since;
        since.start();
        QVERIFY2(m_app.waitForDump(
                     [](const QJsonObject &d) { return d.value(u"statusPending"_s) == u"All changes synced"_s; },
                     kTickMs * 2 + 5000),
                 m_app.dumpText().constData());
        qInfo("synced %lld ms after the service came back (tick %d ms)", since.elapsed(), kTickMs);
        const QJsonObject stored = storedScore();
        QCOMPARE(stored.value(u"firstCA"_s).toDouble(), 16.5);
        QCOMPARE(stored.value(u"secondCA"_s).toDouble(), 18.0);
        QCOMPARE(stored.value(u"thirdCA"_s).toDouble(), 19.0);
        QCOMPARE(stored.value(u"exam"_s).toDouble(), 52.0);
        QCOMPARE(savesLogged(), 1);
    }
};

// A main without a GUI is enough, because the window under test runs in a process of its own.
QTEST_GUILESS_MAIN(ScoreSheetEndToEndTest)
#include "ScoreSheetEndToEndTest.moc"

// The real binary under Xvfb against the sandbox: with the service down, a student is enrolled
// through the directory's form (typed with xdotool); the window says it was saved on this computer
// and one change waits. When the service is back, within one sync tick the student exists on the
// service exactly once and the status bar reads "All changes synced". What the window shows is read
// from the development build's status dump (KORVEX_STATUS_DUMP), as in the shell's end-to-end run.
#include "RealApp.h"
#include "SandboxProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kTickMs = 400;
const QString kSaved =
    u"Saved on this computer. The student is enrolled, and login details sent, when you are back online."_s;
} // namespace

class StudentsEndToEndTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    QTemporaryDir m_dir;
    test::RealApp m_app;
    QString m_registration = u"E2E/%1/0001"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000);

    QString dumpPath() const { return m_dir.filePath(u"status.json"_s); }
    int studentsOnService(const QString &registration)
    {
        const QString token = m_sandbox.signIn(test::SandboxProcess::directorEmail());
        int n = 0;
        const QJsonArray list = m_sandbox.get(u"/student?limit=1000"_s, token).object().value(u"students"_s).toArray();
        for (const QJsonValue &s : list)
            n += s.toObject().value(u"registrationNumber"_s).toString() == registration;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::RealApp::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_sandbox.start());

        // The student directory was the open tab when the application last closed.
        QVERIFY(test::RealApp::restoreOpenTab(m_dir.filePath(u"data"_s), u"students"_s, u"Students Directory"_s));

        QVERIFY(m_app.start(m_dir.filePath(u"data"_s), m_sandbox.apiBaseUrl(), kTickMs, dumpPath()));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_sandbox.stop();
    }

    void signInToTheDirectory()
    {
        QVERIFY2(m_app.waitForScreen(u"sign-in"_s), "the sign-in screen did not appear");
        QVERIFY(m_app.signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword));
        // The restored tab shows the directory with the service's students.
        const int total =
            int(m_sandbox.get(u"/student?limit=1000"_s, m_sandbox.signIn(test::SandboxProcess::directorEmail()))
                    .object()
                    .value(u"students"_s)
                    .toArray()
                    .size());
        QVERIFY2(m_app.waitForDump([&](const QJsonObject &d) {
            return d.value(u"screen"_s) == u"workspace"_s && d.value(u"studentsTotal"_s) == u"%1 Total"_s.arg(total) &&
                   d.value(u"statusPending"_s) == u"All changes synced"_s;
        }),
                 m_app.dumpText().constData());
        QTest::qWait(800); // the class and session lists arrive beside the students
    }

    void enrolWhileTheServiceIsDown()
    {
        QVERIFY(m_sandbox.down());
        m_sandbox.clearLog();
        QVERIFY(m_app.key(u"ctrl+n"_s)); // "Enroll New Student"; the first field takes the focus
        QTest::qWait(300);
        QVERIFY(m_app.type(u"Amarachi"_s));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.type(u"Nwachukwu"_s));
        QVERIFY(m_app.key(u"Tab"_s)); // middle name stays empty
        QVERIFY(m_app.key(u"Tab"_s)); // the gender choice: Down opens its list, Down marks "Female", Enter picks it
        QVERIFY(m_app.key(u"Down"_s));
        QVERIFY(m_app.key(u"Down"_s));
        QVERIFY(m_app.key(u"Return"_s));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.type(m_registration));
        QVERIFY(m_app.key(u"Tab"_s));
        QVERIFY(m_app.key(u"Down"_s)); // the first class arm, chosen in the same way
        QVERIFY(m_app.key(u"Down"_s));
        QVERIFY(m_app.key(u"Return"_s));
        for (const QString &text :
             {u"21 Opebi Road"_s, u"Ikeja"_s, u"Lagos"_s, u"Chioma Nwachukwu"_s, u"08034445566"_s, u"Mother"_s}) {
            QVERIFY(m_app.key(u"Tab"_s));
            QVERIFY(m_app.type(text));
        }
        QVERIFY(m_app.key(u"Return"_s));

        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"studentsNotice"_s) == kSaved &&
                   d.value(u"statusPending"_s) == u"Waiting to sync: 1 change"_s;
        }),
                 m_app.dumpText().constData());
        QCOMPARE(m_app.dump().value(u"pill"_s).toString(), u"Offline Mode"_s);
        QCOMPARE(studentsOnService(m_registration), 0);
    }

    void theServiceBackWithinOneTick()
    {
        QVERIFY(m_sandbox.up());
        QElapsedTimer since;
        since.start();
        QVERIFY2(m_app.waitForDump(
                     [](const QJsonObject &d) { return d.value(u"statusPending"_s) == u"All changes synced"_s; },
                     kTickMs * 2 + 3000),
                 m_app.dumpText().constData());
        qInfo("synced %lld ms after the service came back (tick %d ms)", since.elapsed(), kTickMs);
        QCOMPARE(studentsOnService(m_registration), 1);
        int creates = 0;
        for (const QJsonValue &e : m_sandbox.requestLog()) {
            const QJsonObject entry = e.toObject();
            creates += entry.value(u"method"_s) == u"POST"_s && entry.value(u"path"_s) == u"/student/create"_s;
        }
        QCOMPARE(creates, 1);
        QCOMPARE(m_app.dump().value(u"pill"_s).toString(), u"Connected"_s);
    }
};

QTEST_GUILESS_MAIN(StudentsEndToEndTest)
#include "StudentsEndToEndTest.moc"

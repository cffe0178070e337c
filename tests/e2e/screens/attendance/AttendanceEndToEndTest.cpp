// The real binary under Xvfb against the sandbox: a teacher opens the register of their class with
// the keyboard, the service goes down, the teacher marks every student with P and A and saves with
// Enter; the window says the register is saved on this computer and one change waits. When the
// service is back, within one sync tick the register is on the service, saved once, with the marks
// typed. What the window shows is read from the development build's status dump.
#include "RealApp.h"
#include "SandboxProcess.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {
// Handed to the application as its tick in milliseconds; the last test also works out its sync
// deadline from it.
constexpr int kTickMs = 400;
const QString kSaved = u"Saved on this computer. It will sync when you are back online."_s;
} // namespace

class AttendanceEndToEndTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    QTemporaryDir m_dir;
    test::RealApp m_app;
    QString m_arm;
    int m_students = 0;

    QString dumpPath() const { return m_dir.filePath(u"status.json"_s); }
    QJsonObject registerOnService()
    {
        const QString token = m_sandbox.signIn(test::SandboxProcess::adminOfficerEmail());
        return m_sandbox
            .get(u"/attendance/register?classId=%1&date=%2"_s.arg(m_arm, QDate::currentDate().toString(Qt::ISODate)),
                 token)
            .payload()
            .toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::RealApp::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_sandbox.start());
        const QString teacher = m_sandbox.signIn(test::SandboxProcess::teacherEmail());
        // The class choice lists the teacher's arms in this order; Down picks the first.
        m_arm = m_sandbox.get(u"/attendance/my-classes"_s, teacher)
                    .payload()
                    .toArray()
                    .first()
                    .toObject()
                    .value(u"_id"_s)
                    .toString();
        QVERIFY(!m_arm.isEmpty());
        m_students = int(registerOnService().value(u"students"_s).toArray().size());
        QVERIFY(m_students > 3);

        // The register was the open tab when the application last closed.
        QVERIFY(test::RealApp::restoreOpenTab(m_dir.filePath(u"data"_s), u"attendance"_s, u"Attendance"_s));
        QVERIFY(m_app.start(m_dir.filePath(u"data"_s), m_sandbox.apiBaseUrl(), kTickMs, dumpPath()));
    }

    // Qt Test calls this even when initTestCase failed or skipped, so both stops can be reached
    // with nothing started. The application goes first, while its service is still there.
    void cleanupTestCase()
    {
        m_app.stop();
        m_sandbox.stop();
    }

    void signInAndOpenTheRegister()
    {
        QVERIFY2(m_app.waitForScreen(u"sign-in"_s), "the sign-in screen did not appear");
        QVERIFY(m_app.signIn(test::SandboxProcess::teacherEmail(), m_sandbox.options().demoPassword));
        QVERIFY2(m_app.waitForDump([&](const QJsonObject &d) {
            return d.value(u"screen"_s) == u"workspace"_s && d.value(u"statusPending"_s) == u"All changes synced"_s;
        }),
                 m_app.dumpText().constData());
        // The teacher's arms are in and the class choice has the keyboard.
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) { return d.value(u"attendancePage"_s) == u"Select a class"_s; }),
                 m_app.dumpText().constData());
        // Down opens the list with the first class marked, Enter chooses it.
        QVERIFY(m_app.key(u"Down"_s));
        QVERIFY(m_app.key(u"Return"_s));
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
                     return d.value(u"attendanceStatusLine"_s)
                         .toString()
                         .startsWith(u"Register not taken yet for this day. · 0 present"_s);
                 }),
                 m_app.dumpText().constData());
    }

    void takeTheRegisterWhileTheServiceIsDown()
    {
        QVERIFY(m_sandbox.down());
        m_sandbox.clearLog();
        // The register has the keyboard: the second student is absent, everyone else present.
        QVERIFY(m_app.type(u"pa"_s + QString(m_students - 2, u'p')));
        const QString expected =
            u"Register not taken yet for this day. · %1 present · 0 late · 1 absent · 0 excused"_s.arg(m_students - 1);
        QVERIFY2(
            m_app.waitForDump([&](const QJsonObject &d) { return d.value(u"attendanceStatusLine"_s) == expected; }),
            m_app.dumpText().constData());
        QVERIFY(m_app.key(u"Return"_s));
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"attendanceNotice"_s) == kSaved &&
                   d.value(u"statusPending"_s) == u"Waiting to sync: 1 change"_s;
        }),
                 m_app.dumpText().constData());
        QCOMPARE(m_app.dump().value(u"pill"_s).toString(), u"Offline Mode"_s);
        QVERIFY(m_app.dump()
                    .value(u"attendanceStatusLine"_s)
                    .toString()
                    .startsWith(u"Register already taken for this day."_s));
    }

    void theRegisterReachesTheServiceOnce()
    {
        QVERIFY(m_sandbox.up());
        QVERIFY2(m_app.waitForDump(
                     [](const QJsonObject &d) { return d.value(u"statusPending"_s) == u"All changes synced"_s; },
                     kTickMs * 2 + 3000),
                 m_app.dumpText().constData());
        int puts = 0;
        for (const QJsonValue &e : m_sandbox.requestLog()) {
            const QJsonObject entry = e.toObject();
            puts += entry.value(u"method"_s) == u"PUT"_s && entry.value(u"path"_s) == u"/attendance/register"_s;
        }
        QCOMPARE(puts, 1);
        const QJsonObject reg = registerOnService();
        QVERIFY(reg.value(u"taken"_s).toBool());
        const QJsonArray students = reg.value(u"students"_s).toArray();
        QCOMPARE(students.size(), m_students);
        for (int i = 0; i < students.size(); ++i)
            QCOMPARE(students.at(i).toObject().value(u"status"_s).toString(), i == 1 ? u"absent"_s : u"present"_s);
        QCOMPARE(m_app.dump().value(u"pill"_s).toString(), u"Connected"_s);
    }
};

// The test process needs no GUI of its own, as the window belongs to the separate application that
// RealApp drives.
QTEST_GUILESS_MAIN(AttendanceEndToEndTest)
#include "AttendanceEndToEndTest.moc"

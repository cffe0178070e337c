// The real binary under Xvfb against the sandbox: the director signs in through the form (typed with
// xdotool), the dashboard and the top bar show the sandbox's school, and the pill and the status bar
// follow the service going away and coming back. What the window shows is read from the development
// build's status dump (KORVEX_STATUS_DUMP), which the application rewrites whenever those texts change.
#include "RealApp.h"
#include "SandboxProcess.h"

#include "kit/FormatNaira.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

class ShellEndToEndTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    QTemporaryDir m_dir;
    test::RealApp m_app;

    QString dumpPath() const { return m_dir.filePath(u"status.json"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::RealApp::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_sandbox.start());

        QVERIFY(m_app.start(m_dir.filePath(u"data"_s), m_sandbox.apiBaseUrl(), 400, dumpPath()));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_sandbox.stop();
    }

    void signInThroughTheForm()
    {
        QVERIFY2(m_app.waitForScreen(u"sign-in"_s), "the sign-in screen did not appear");
        // Spaces typed before the e-mail, which the form drops.
        QVERIFY(m_app.signIn(u"  "_s + test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword, 15));
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) { return d.value(u"screen"_s) == u"workspace"_s; }),
                 m_app.dumpText().constData());
    }

    void dashboardShowsTheSandboxSchool()
    {
        const QString token = m_sandbox.signIn(test::SandboxProcess::directorEmail());
        const QJsonObject overview = m_sandbox.get(u"/schools/dashboard/overview"_s, token).payload().toObject();
        const QJsonObject summary = overview.value(u"summary"_s).toObject();
        QVERIFY(summary.value(u"totalStudents"_s).toInt() > 0);
        const QString students = QLocale().toString(summary.value(u"totalStudents"_s).toInteger());
        const QString fees = formatNaira(summary.value(u"totalFeesGenerated"_s));
        const bool shown = m_app.waitForDump([&](const QJsonObject &d) {
            const QJsonObject cards = d.value(u"dashboard"_s).toObject();
            return d.value(u"topSchool"_s) == u"Sunrise Heights Academy"_s &&
                   cards.value(u"students"_s).toObject().value(u"figure"_s) == students &&
                   cards.value(u"schoolfees"_s).toObject().value(u"figure"_s) == fees &&
                   d.value(u"statusLastSync"_s).toString() != u"Last Sync: Not yet synced"_s;
        });
        QVERIFY2(shown, m_app.dumpText().constData());
        QCOMPARE(m_app.dump().value(u"pill"_s).toString(), u"Connected"_s);
        QCOMPARE(m_app.dump().value(u"statusConnection"_s).toString(), u"Connected"_s);
        // The e-mail went to the service without the spaces typed before it.
        QStringList sent;
        for (const QJsonValue &entry : m_sandbox.requestLog()) {
            const QJsonObject e = entry.toObject();
            if (e.value(u"path"_s).toString().endsWith(u"/staff/login"_s))
                sent.append(e.value(u"body"_s).toObject().value(u"email"_s).toString());
        }
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first(), test::SandboxProcess::directorEmail());
    }

    void followsTheServiceGoingAndComing()
    {
        QVERIFY(m_sandbox.down());
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"pill"_s) == u"Offline Mode"_s && d.value(u"statusConnection"_s) == u"Offline Mode"_s;
        }),
                 m_app.dumpText().constData());
        QVERIFY(m_sandbox.up());
        QVERIFY2(m_app.waitForDump([](const QJsonObject &d) {
            return d.value(u"pill"_s) == u"Connected"_s && d.value(u"statusConnection"_s) == u"Connected"_s;
        }),
                 m_app.dumpText().constData());
    }
};

QTEST_GUILESS_MAIN(ShellEndToEndTest)
#include "ShellEndToEndTest.moc"

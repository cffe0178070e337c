// The real binary under Xvfb against the sandbox: the director signs in through the form (typed with
// xdotool), the dashboard and the top bar show the sandbox's school, and the pill and the status bar
// follow the service going away and coming back. What the window shows is read from the development
// build's status dump (KORVEX_STATUS_DUMP), which the application rewrites whenever those texts change.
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
    QProcess m_app;
    QString m_display;

    QString dumpPath() const { return m_dir.filePath(u"status.json"_s); }
    QJsonObject dump() const
    {
        QFile file(dumpPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    bool waitForDump(const std::function<bool(const QJsonObject &)> &condition, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return condition(dump()); }, ms);
    }
    bool xdotool(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        p.setProcessEnvironment(env);
        p.start(u"xdotool"_s, args);
        if (!p.waitForFinished(15000))
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_display = qEnvironmentVariable("KORVEX_E2E_DISPLAY");
        if (m_display.isEmpty())
            QSKIP("no X display for end-to-end runs (run under scripts/with-test-session)");
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("xdotool is missing (scripts/setup installs it)");
        QVERIFY(m_sandbox.start());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"KORVEX_DATA_DIR"_s, m_dir.filePath(u"data"_s));
        env.insert(u"KORVEX_API_BASE_URL"_s, m_sandbox.apiBaseUrl());
        env.insert(u"KORVEX_SYNC_TICK_MS"_s, u"400"_s);
        env.insert(u"KORVEX_STATUS_DUMP"_s, dumpPath());
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(qEnvironmentVariable("KORVEX_BIN"), {});
        QVERIFY(m_app.waitForStarted(10000));
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000))
                m_app.kill();
        }
        m_sandbox.stop();
    }

    void signInThroughTheForm()
    {
        QVERIFY2(waitForDump([](const QJsonObject &d) { return d.value(u"screen"_s) == u"sign-in"_s; }),
                 "the sign-in screen did not appear");
        QString window;
        QVERIFY(xdotool({u"search"_s, u"--sync"_s, u"--name"_s, u"Korvex - School Management System"_s}, &window));
        window = window.section(u'\n', 0, 0);
        QVERIFY(!window.isEmpty());
        QVERIFY(xdotool({u"windowfocus"_s, u"--sync"_s, window}));
        // The e-mail field has the focus when the screen appears; Tab moves to the password.
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"15"_s, u"  "_s + test::SandboxProcess::directorEmail()}));
        QVERIFY(xdotool({u"key"_s, u"Tab"_s}));
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"15"_s, m_sandbox.options().demoPassword}));
        QVERIFY(xdotool({u"key"_s, u"Return"_s}));
        QVERIFY2(waitForDump([](const QJsonObject &d) { return d.value(u"screen"_s) == u"workspace"_s; }),
                 qPrintable(QJsonDocument(dump()).toJson()));
    }

    void dashboardShowsTheSandboxSchool()
    {
        const QString token = m_sandbox.signIn(test::SandboxProcess::directorEmail());
        const QJsonObject overview = m_sandbox.get(u"/schools/dashboard/overview"_s, token).payload().toObject();
        const QJsonObject summary = overview.value(u"summary"_s).toObject();
        QVERIFY(summary.value(u"totalStudents"_s).toInt() > 0);
        const QString students = QLocale().toString(summary.value(u"totalStudents"_s).toInteger());
        const QString fees = formatNaira(summary.value(u"totalFeesGenerated"_s));
        const bool shown = waitForDump([&](const QJsonObject &d) {
            const QJsonObject cards = d.value(u"dashboard"_s).toObject();
            return d.value(u"topSchool"_s) == u"Sunrise Heights Academy"_s &&
                   cards.value(u"students"_s).toObject().value(u"figure"_s) == students &&
                   cards.value(u"schoolfees"_s).toObject().value(u"figure"_s) == fees &&
                   d.value(u"statusLastSync"_s).toString() != u"Last Sync: Not yet synced"_s;
        });
        QVERIFY2(shown, qPrintable(QJsonDocument(dump()).toJson()));
        QCOMPARE(dump().value(u"pill"_s).toString(), u"Connected"_s);
        QCOMPARE(dump().value(u"statusConnection"_s).toString(), u"Connected"_s);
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
        QVERIFY2(waitForDump([](const QJsonObject &d) {
                     return d.value(u"pill"_s) == u"Offline Mode"_s &&
                            d.value(u"statusConnection"_s) == u"Offline Mode"_s;
                 }),
                 qPrintable(QJsonDocument(dump()).toJson()));
        QVERIFY(m_sandbox.up());
        QVERIFY2(waitForDump([](const QJsonObject &d) {
                     return d.value(u"pill"_s) == u"Connected"_s && d.value(u"statusConnection"_s) == u"Connected"_s;
                 }),
                 qPrintable(QJsonDocument(dump()).toJson()));
    }
};

QTEST_GUILESS_MAIN(ShellEndToEndTest)
#include "ShellEndToEndTest.moc"

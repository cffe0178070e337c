/*
 * Runs the application as a separate process on an X display, types into it as a person would, and
 * reads its state back from a JSON file it writes. start() sets the dump path and the environment,
 * and the waits then poll that file until a condition holds. Input travels the other way, through
 * short-lived xdotool processes on the same display. start() has to come first: before it there is
 * no dump to read and no window to type into.
 */
#include "RealApp.h"

#include "data/LocalStorage.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace korvex::test {

RealApp::~RealApp()
{
    stop();
}

QString RealApp::unavailableReason()
{
    if (qEnvironmentVariable("KORVEX_E2E_DISPLAY").isEmpty())
        return u"no X display for end-to-end runs (run under scripts/with-test-session)"_s;
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        return u"xdotool is missing (scripts/setup installs it)"_s;
    return {};
}

bool RealApp::start(const QString &dataDir, const QString &apiBaseUrl, int syncTickMs, const QString &dumpPath,
                    const QStringList &arguments)
{
    m_dumpPath = dumpPath;
    // A run on a fresh data directory is a first run on a new computer: no session saved by an
    // earlier run (of this test or another) may be restored from the shared test keychain.
    if (!QFileInfo::exists(dataDir + u"/local-storage.sqlite"_s) &&
        !QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty())
        QProcess::execute(u"secret-tool"_s, {u"clear"_s, u"server"_s,
                                             qEnvironmentVariable("KORVEX_KEYCHAIN_SERVICE", u"com.korvex.desktop"_s)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    // xdotool can only drive X windows, so the xcb platform is forced even where Qt would pick
    // Wayland.
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"KORVEX_DATA_DIR"_s, dataDir);
    env.insert(u"KORVEX_API_BASE_URL"_s, apiBaseUrl);
    env.insert(u"KORVEX_SYNC_TICK_MS"_s, QString::number(syncTickMs));
    env.insert(u"KORVEX_STATUS_DUMP"_s, dumpPath);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The application ends with a test that crashes, rather than holding the test's output open.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_process.start(qEnvironmentVariable("KORVEX_BIN"), arguments);
    // True means only that the process was launched; its window may come later, so wait for a
    // screen before typing. An empty KORVEX_BIN ends here as false.
    return m_process.waitForStarted(10000);
}

// Asks the process to quit and kills it if it is still there after ten seconds. It does nothing
// when the process has already ended, so the destructor can follow an earlier stop() or kill().
void RealApp::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

void RealApp::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool RealApp::waitForExit(int ms, int *exitCode)
{
    // waitForFinished() returns false for a process that has already ended, so the state is tested
    // first.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return false;
    // The code is stored for a crash too, but left alone on a timeout. A process that exits with
    // code 3 gives true and 3, so true does not mean success.
    if (exitCode)
        *exitCode = m_process.exitCode();
    return m_process.exitStatus() == QProcess::NormalExit;
}

QJsonObject RealApp::dump() const
{
    // A file that is missing, or caught half written, gives an empty object, so a polled condition
    // must read absent keys as "not yet".
    QFile file(m_dumpPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray RealApp::dumpText() const
{
    return QJsonDocument(dump()).toJson();
}

bool RealApp::waitForScreen(const QString &screen, int ms) const
{
    return waitForDump([&](const QJsonObject &d) { return d.value(u"screen"_s) == screen; }, ms);
}

bool RealApp::signIn(const QString &email, const QString &password, int delayMs) const
{
    // The chain stops at the first step that fails. True means the keys were sent, not that the
    // sign-in was accepted; only the dump can show that.
    return focusMainWindow() && type(email, delayMs) && key(u"Tab"_s) && type(password, delayMs) && key(u"Return"_s);
}

bool RealApp::restoreOpenTab(const QString &dataDir, const QString &id, const QString &title)
{
    if (!QDir().mkpath(dataDir))
        return false;
    // start() looks for this same path: once the file exists, the data directory no longer counts
    // as fresh and the session in the keychain is kept.
    LocalStorage storage(dataDir + u"/local-storage.sqlite"_s);
    const QJsonObject tabs{
        {u"state"_s, QJsonObject{{u"activeTabId"_s, id},
                                 {u"openTabs"_s,
                                  QJsonArray{QJsonObject{{u"id"_s, u"dashboard"_s},
                                                         {u"title"_s, u"School Dashboard"_s},
                                                         {u"closable"_s, false}},
                                             QJsonObject{{u"id"_s, id}, {u"title"_s, title}, {u"closable"_s, true}}}},
                                 {u"isSidebarExpanded"_s, true}}},
        {u"version"_s, 0}};
    return storage.setItem(u"korvex-desktop-store"_s,
                           QString::fromUtf8(QJsonDocument(tabs).toJson(QJsonDocument::Compact)));
}

bool RealApp::waitForDump(const std::function<bool(const QJsonObject &)> &condition, int ms) const
{
    return QTest::qWaitFor([&] { return condition(dump()); }, ms);
}

bool RealApp::xdotool(const QStringList &args, QString *out) const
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

bool RealApp::type(const QString &text, int delayMs) const
{
    return xdotool({u"type"_s, u"--delay"_s, QString::number(delayMs), text});
}

bool RealApp::key(const QString &name) const
{
    return xdotool({u"key"_s, name});
}

bool RealApp::focusMainWindow() const
{
    QString windows;
    if (!xdotool({u"search"_s, u"--sync"_s, u"--name"_s, u"Korvex - School Management System"_s}, &windows))
        return false;
    // The search prints one window id per line; of 41943047 and 41943052 the first is taken.
    const QString window = windows.section(u'\n', 0, 0);
    return !window.isEmpty() && xdotool({u"windowfocus"_s, u"--sync"_s, window});
}

} // namespace korvex::test

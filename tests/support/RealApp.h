#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvex::test {

// The real korvex binary on the end-to-end X display, pointed at a sandbox. What its window shows is
// read from the development build's status dump (KORVEX_STATUS_DUMP), which the application rewrites
// whenever the visible status texts change; keys reach it through xdotool.
class RealApp {
public:
    ~RealApp();

    // Empty when end-to-end runs can go ahead here; otherwise why not (for QSKIP).
    static QString unavailableReason();

    // Starts $KORVEX_BIN with its data in dataDir, the status dump in dumpPath and these arguments.
    bool start(const QString &dataDir, const QString &apiBaseUrl, int syncTickMs, const QString &dumpPath,
               const QStringList &arguments = {});
    void stop();
    // Ends the process at once (SIGKILL), as a crash or a power cut would, and waits for it.
    void kill();
    // Waits for the process to end by itself; false if it still runs after ms or crashed. The exit
    // status goes to exitCode.
    bool waitForExit(int ms, int *exitCode = nullptr);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QJsonObject dump() const;
    // The dump as indented text, for a failure's message.
    QByteArray dumpText() const;
    bool waitForDump(const std::function<bool(const QJsonObject &)> &condition, int ms = 20000) const;
    // Waits until the window shows the named screen ("sign-in", "workspace").
    bool waitForScreen(const QString &screen, int ms = 20000) const;

    // Types into the sign-in form as a user would: the e-mail (the field has the focus when the
    // screen appears), Tab, the password, Return.
    bool signIn(const QString &email, const QString &password, int delayMs = 12) const;
    // Makes dataDir hold what a closed application leaves behind with this tab open and active
    // beside the dashboard, so that the next start opens on it.
    static bool restoreOpenTab(const QString &dataDir, const QString &id, const QString &title);

    bool xdotool(const QStringList &args, QString *out = nullptr) const;
    bool type(const QString &text, int delayMs = 12) const;
    bool key(const QString &name) const;
    // Gives the main window the keyboard focus.
    bool focusMainWindow() const;

private:
    QProcess m_process;
    QString m_display = qEnvironmentVariable("KORVEX_E2E_DISPLAY");
    QString m_dumpPath;
};

} // namespace korvex::test

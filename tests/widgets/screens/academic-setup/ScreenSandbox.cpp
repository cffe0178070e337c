/*
 * Brings up a sandbox service with a signed-in client for widget tests, and offers waiting helpers
 * for work that finishes on the event loop. start() has to succeed before context() is called,
 * because most pointers handed out there belong to objects that start() creates. Requests are read
 * back from the service's own log, which start() empties after the login so that tests see their
 * own traffic.
 */
#include "ScreenSandbox.h"

#include "data/SessionStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace korvex::test {

bool ScreenSandbox::start(const QString &email)
{
    if (!sandbox.start())
        return false;
    DataLayer::Options options;
    options.dataDir = dir.path();
    options.baseUrl = sandbox.apiBaseUrl();
    // Short timeouts: a stopped service refuses connections at once, so nothing here waits on them.
    options.apiTimeoutMs = 5000;
    options.plainTimeoutMs = 5000;
    data = std::make_unique<DataLayer>(nullptr, options, &monitor);
    tabs = std::make_unique<TabStore>(nullptr);
    SyncService::Dependencies deps;
    deps.apiClient = data->apiClient();
    deps.plainClient = data->plainClient();
    deps.mutationQueue = data->mutationQueue();
    deps.sessionStore = data->sessionStore();
    deps.schoolStore = data->schoolStore();
    deps.networkMonitor = &monitor;
    constexpr int kHour = 3600 * 1000;
    sync = std::make_unique<SyncService>(deps, kHour, kHour);
    shellSync = std::make_unique<ShellSync>(sync.get());
    const LoginResult login = awaitTask(data->sessionStore()->login(email, sandbox.options().demoPassword));
    if (!login.ok())
        return false;
    // Requests that follow the login are let through first; clearing the log too early would leave
    // them in it.
    settle();
    return sandbox.clearLog() && data->sessionStore()->isAuthenticated();
}

ScreenContext ScreenSandbox::context()
{
    ScreenContext c;
    c.data = data.get();
    c.session = data->sessionStore();
    c.school = data->schoolStore();
    c.queue = data->mutationQueue();
    c.api = data->apiClient();
    c.plain = data->plainClient();
    c.cache = data->offlineCache();
    c.network = &monitor;
    c.tabs = tabs.get();
    c.sync = shellSync.get();
    return c;
}

QJsonArray ScreenSandbox::requests(const QString &method, const QString &path) const
{
    QJsonArray out;
    for (const QJsonValue &v : sandbox.requestLog()) {
        const QJsonObject entry = v.toObject();
        if (entry.value(QLatin1String("method")).toString() == method &&
            entry.value(QLatin1String("path")).toString() == path)
            out.append(entry);
    }
    return out;
}

void ScreenSandbox::settle()
{
    // No log has -1 entries, so the first round cannot match and at least two counts are needed,
    // about 120 ms. Counts of 3, 5, 5 return in the third round; a log that keeps growing ends the
    // wait after 50 rounds, about 3 s, without an error.
    qsizetype seen = -1;
    for (int round = 0; round < 50; ++round) {
        QTest::qWait(60);
        const qsizetype now = sandbox.requestLog().size();
        if (now == seen)
            return;
        seen = now;
    }
}

bool waitFor(QObject *sender, const char *signal, int timeoutMs)
{
    // The spy starts listening here, so a signal emitted before the call is missed.
    QSignalSpy spy(sender, signal);
    return spy.wait(timeoutMs);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

QMessageBox *openMessageBox(QWidget *under)
{
    // The search starts at the window because the box may be parented to another widget in it.
    for (QMessageBox *box : under->window()->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace korvex::test

/*
 * Brings up a sandbox service, signs a client in to it and hands screens pointers to that client's
 * parts. The clients, queue and stores belong to one DataLayer, and the sync service is built on
 * the same ones, so a screen and the test beside it see the same state. start() has to get as far
 * as creating data before context(), token(), reset() or replayQueue() is called, because they
 * dereference it unchecked.
 */
#include "SignedInSandbox.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QApplication>
#include <QJsonObject>
#include <QMessageBox>

namespace korvex::test {

bool SignedInSandbox::start(const QString &email, const SandboxProcess::Options &service)
{
    if (!sandbox.start(service))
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
    // Both intervals come to 3,600,000 ms, so neither timer fires within a test of ordinary
    // length.
    constexpr int kHour = 3600 * 1000;
    sync = std::make_unique<SyncService>(deps, kHour, kHour);
    shellSync = std::make_unique<ShellSync>(sync.get());
    const LoginResult login = awaitTask(data->sessionStore()->login(email, sandbox.options().demoPassword));
    if (!login.ok())
        return false;
    // Requests set off by the sign-in must land before the log is cleared, or requests() would
    // count them as the test's own.
    settle();
    return sandbox.clearLog() && data->sessionStore()->isAuthenticated();
}

ScreenContext SignedInSandbox::context()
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

QString SignedInSandbox::token() const
{
    return data->sessionStore()->accessToken().value_or(QString());
}

void SignedInSandbox::useCurrentPeriod()
{
    data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
}

bool SignedInSandbox::reset()
{
    // Both results are taken before they are combined, so a failed control reset still leaves the
    // service check and the queue clearing done.
    const bool controls = sandbox.resetControls();
    const bool up = sandbox.up();
    data->mutationQueue()->clearQueue();
    return controls && up;
}

void SignedInSandbox::replayQueue()
{
    awaitDone(data->mutationQueue()->processQueue());
}

QJsonArray SignedInSandbox::requests(const QString &method, const QString &path) const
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

QMessageBox *openMessageBox(QWidget *under)
{
    // The search begins at the window, so a box parented to a sibling of the given widget is found
    // too.
    for (QMessageBox *box : under->window()->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace korvex::test

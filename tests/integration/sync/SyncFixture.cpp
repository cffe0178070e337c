/*
 * Builds a sync client around the real data layer and gives tests the steps to sign in, queue
 * writes and read the request log. The constructor lends the sync service raw pointers into the
 * data layer, so the two must be destroyed in a fixed order. queueWrites stops the sandbox, runs
 * the writes so that they stay pending, then starts it again.
 */
#include "SyncFixture.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace korvex::test {

using namespace Qt::Literals::StringLiterals;

SyncClient::SyncClient(const SandboxProcess &sandbox, int tickMs, int periodicMs)
{
    DataLayer::Options options;
    options.dataDir = dir.path();
    options.baseUrl = sandbox.apiBaseUrl();
    data = std::make_unique<DataLayer>(nullptr, options, &monitor);
    SyncService::Dependencies deps;
    deps.apiClient = data->apiClient();
    deps.plainClient = data->plainClient();
    deps.mutationQueue = data->mutationQueue();
    deps.sessionStore = data->sessionStore();
    deps.schoolStore = data->schoolStore();
    deps.networkMonitor = &monitor;
    sync = std::make_unique<SyncService>(deps, tickMs, periodicMs);
}

SyncClient::~SyncClient()
{
    // The sync service holds pointers into the data layer, so it goes first; the other order would
    // leave it with dangling pointers.
    sync.reset();
    data.reset();
}

bool SyncClient::signIn(SandboxProcess &sandbox, const QString &email)
{
    const LoginResult result = awaitTask(data->sessionStore()->login(email, sandbox.options().demoPassword));
    if (!result.ok())
        return false;
    sandbox.settle(80);
    return data->sessionStore()->isAuthenticated();
}

QString queuedWritePath()
{
    return u"/calendar/create"_s;
}

bool SyncClient::queueWrites(SandboxProcess &sandbox, int count)
{
    if (!sandbox.down())
        return false;
    bool allPending = true;
    for (int i = 0; i < count; ++i) {
        MutationDescriptor write;
        write.feature = u"general"_s;
        write.operation = u"CREATE"_s;
        write.method = u"POST"_s;
        write.path = queuedWritePath();
        // i + 1 fills a single digit: three writes get 2026-05-01 to 2026-05-03, and a count above
        // 9 would no longer give a date.
        write.payload =
            QJsonObject{{u"title"_s, u"Queued event %1"_s.arg(i + 1)}, {u"date"_s, u"2026-05-0%1"_s.arg(i + 1)}};
        const RunResult result = awaitTask(data->mutationQueue()->run(write));
        allPending = allPending && result.ok() && result.outcome().pending;
    }
    // up() stands before allPending so that a write that was not queued does not leave the sandbox
    // down.
    return sandbox.up() && allPending;
}

QStringList requestLines(const QJsonArray &log)
{
    QStringList lines;
    for (const QJsonValue &v : log) {
        const QJsonObject entry = v.toObject();
        QString line = entry.value(u"method"_s).toString() + u" "_s + entry.value(u"path"_s).toString();
        const QString query = entry.value(u"query"_s).toString();
        if (!query.isEmpty())
            line += u"?"_s + query;
        lines << line;
    }
    return lines;
}

} // namespace korvex::test

/*
 * Wraps the sync service's push and sync-down in coroutines that emit a signal before and after
 * each pass. The start methods run the same coroutines without a caller awaiting them. With no
 * service left, the signals still come in pairs and a sync-down reports false.
 */
#include "ShellSync.h"

#include "data/SyncService.h"

namespace korvex {

ShellSync::ShellSync(SyncService *service, QObject *parent) : QObject(parent), m_service(service)
{
}

QCoro::Task<void> ShellSync::pushPendingChanges()
{
    // The shell may be torn down while the push waits on the network.
    QPointer<ShellSync> self(this);
    Q_EMIT pushStarted();
    if (QPointer<SyncService> service = m_service)
        co_await service->pushPendingChanges();
    if (self)
        Q_EMIT self->pushFinished();
}

QCoro::Task<bool> ShellSync::syncDown()
{
    QPointer<ShellSync> self(this);
    Q_EMIT syncDownStarted();
    bool completed = false;
    if (QPointer<SyncService> service = m_service)
        completed = co_await service->syncDown();
    if (self)
        Q_EMIT self->syncDownFinished(completed);
    co_return completed;
}

QCoro::Task<bool> ShellSync::pushThenSyncDown()
{
    QPointer<ShellSync> self(this);
    // The push returns no result, so the sync-down follows without checking how it went, unless
    // this object is gone by then.
    co_await pushPendingChanges();
    if (!self)
        co_return false;
    co_return co_await self->syncDown();
}

void ShellSync::startPush()
{
    QCoro::connect(pushPendingChanges(), this, [] {});
}

void ShellSync::startSyncDown()
{
    QCoro::connect(syncDown(), this, [](bool) {});
}

void ShellSync::startPushThenSyncDown()
{
    QCoro::connect(pushThenSyncDown(), this, [](bool) {});
}

} // namespace korvex

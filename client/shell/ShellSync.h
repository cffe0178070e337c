#pragma once

#include "data/SyncService.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace korvex {

// The shell's road to the sync service, shared by the root, the top bar, the palette, the tab action
// bar, the dashboard and the status bar. Its signals let views and tests see a pass start and end.
class ShellSync : public QObject {
    Q_OBJECT
public:
    explicit ShellSync(SyncService *service, QObject *parent = nullptr);

    SyncService *service() const { return m_service; }

    QCoro::Task<void> pushPendingChanges();
    QCoro::Task<bool> syncDown();
    // Push, and when that has finished, one sync-down pass: what every manual sync does.
    QCoro::Task<bool> pushThenSyncDown();

    // Start one of these without waiting for it. Results are the service's to log.
    void startPush();
    void startSyncDown();
    void startPushThenSyncDown();

Q_SIGNALS:
    void pushStarted();
    void pushFinished();
    void syncDownStarted();
    void syncDownFinished(bool completed);

private:
    QPointer<SyncService> m_service;
};

} // namespace korvex

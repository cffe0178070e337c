#pragma once

#include "SandboxProcess.h"
#include "TestSupport.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/SyncService.h"

#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvex::test {

// One client of the sandbox: its own data directory, a network flag the test sets, the real data
// layer over loopback HTTP and a sync service whose timers only run when a test starts them.
class SyncClient {
public:
    explicit SyncClient(const SandboxProcess &sandbox, int tickMs = 3600000, int periodicMs = 3600000);
    ~SyncClient();

    // Signs in and waits until the requests sign-in starts in the background have been answered,
    // so that they do not show up in a test's request log.
    bool signIn(SandboxProcess &sandbox, const QString &email);
    // Queues writes while the service is down (they get no answer); the service is up again after.
    bool queueWrites(SandboxProcess &sandbox, int count);

    ManualNetworkMonitor monitor{true};
    QTemporaryDir dir;
    std::unique_ptr<DataLayer> data;
    std::unique_ptr<SyncService> sync;
};

// Request log lines as "METHOD /path?query".
QStringList requestLines(const QJsonArray &log);
// The path a queued test write goes to.
QString queuedWritePath();

} // namespace korvex::test

#pragma once

#include "SandboxProcess.h"
#include "TestSupport.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/SyncService.h"
#include "shell/ScreenContext.h"
#include "shell/ShellSync.h"
#include "shell/TabStore.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

class QMessageBox;
class QWidget;

namespace korvex::test {

// The sandbox service with the seeded demonstration school, a client of it signed in as one of its
// staff, and the context a screen is handed.
class SignedInSandbox {
public:
    // Starts the service and signs in as the given staff member (the director by default; each role
    // has its address on SandboxProcess).
    bool start(const QString &email = SandboxProcess::directorEmail(),
               const SandboxProcess::Options &service = SandboxProcess::Options());
    ScreenContext context();
    // The signed-in client's access token, for checking what the service stored.
    QString token() const;
    // The academic period the sign-in sync would have set: the demonstration school's active session and term.
    void useCurrentPeriod();

    // Back to how a test starts: the service up with no delays, failures or drops pending, and
    // nothing queued on this client.
    bool reset();
    // Sends what this client's queue holds, as the sync service would when the service is back.
    void replayQueue();

    // The requests with this method and path (below /api/v1) since the log was last cleared.
    QJsonArray requests(const QString &method, const QString &path) const;
    // Waits until the service has seen no new request for a short while.
    void settle() { sandbox.settle(); }

    SandboxProcess sandbox;
    ManualNetworkMonitor monitor{true};
    QTemporaryDir dir;
    std::unique_ptr<DataLayer> data;
    std::unique_ptr<TabStore> tabs;
    // The sync service of this client, its timers far apart: tests run its tick themselves.
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<ShellSync> shellSync;
};

// The open message box under a widget's window, or null.
QMessageBox *openMessageBox(QWidget *under);

} // namespace korvex::test

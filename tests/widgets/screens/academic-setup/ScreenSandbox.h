#pragma once

#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/SyncService.h"
#include "shell/ScreenContext.h"
#include "shell/ShellSync.h"
#include "shell/TabStore.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace korvex::test {

// The sandbox service with a signed-in client of it, and the context a screen is handed.
class ScreenSandbox {
public:
    // Starts the service and signs in as the given staff member (the director by default).
    bool start(const QString &email = SandboxProcess::directorEmail());
    ScreenContext context();

    // The requests with this method and path (below /api/v1) since the log was last cleared.
    QJsonArray requests(const QString &method, const QString &path) const;
    // Waits until the service has seen no new request for a short while.
    void settle();

    SandboxProcess sandbox;
    ManualNetworkMonitor monitor{true};
    QTemporaryDir dir;
    std::unique_ptr<DataLayer> data;
    std::unique_ptr<TabStore> tabs;
    // The sync service of this client, its timers far apart: tests run its tick themselves.
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<ShellSync> shellSync;
};

// Runs a task to its end on a local event loop (tests only).
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    QObject context;
    QCoro::connect(std::move(task), &context, [&](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

// Waits for a signal of sender (or up to timeoutMs); true when it came.
bool waitFor(QObject *sender, const char *signal, int timeoutMs = 10000);
// Waits until the condition holds (or up to timeoutMs).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
// The open message box under a widget's window, or null.
QMessageBox *openMessageBox(QWidget *under);

} // namespace korvex::test

#pragma once

#include "ScriptedTransport.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvex::test {

// A data layer over a scripted transport in a fresh directory; reopen() builds a new one over the
// same files, as a restart of the application would.
struct DataFixture {
    QTemporaryDir dir;
    ScriptedTransport transport;
    ManualNetworkMonitor monitor{true};
    std::unique_ptr<DataLayer> layer;

    DataFixture() { reopen(); }
    void reopen()
    {
        layer.reset();
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = QStringLiteral("https://service.test/api/v1");
        o.transport = &transport;
        layer = std::make_unique<DataLayer>(nullptr, o, &monitor);
    }
};

template <typename T> QCoro::Task<void> driveTask(QCoro::Task<T> task, std::optional<T> *out, QEventLoop *loop)
{
    out->emplace(co_await std::move(task));
    loop->quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, bool *done, QEventLoop *loop)
{
    co_await std::move(task);
    *done = true;
    loop->quit();
}

// Runs a task to its end on a local event loop (tests only; results need no default constructor).
template <typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    QEventLoop loop;
    auto driver = driveTask(std::move(task), &out, &loop);
    if (!out)
        loop.exec();
    return std::move(*out);
}

inline void finish(QCoro::Task<void> task)
{
    bool done = false;
    QEventLoop loop;
    auto driver = driveVoid(std::move(task), &done, &loop);
    if (!done)
        loop.exec();
}

} // namespace korvex::test

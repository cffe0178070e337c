#pragma once

#include "host/Host.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace korvex::test {

// A host whose update answers are set by the test; it counts what the manager asks of it. With
// holdInstall set, an install plays its events and then waits until releaseInstall() is called,
// so a test can look at the state in the middle of a download.
class ScriptedHost : public Host {
public:
    UpdateCheckResult checkAnswer;
    QList<UpdateProgress> events;
    QString installError;
    bool holdInstall = false;
    int checks = 0;
    int installs = 0;
    int restarts = 0;
    UpdateHandle installedHandle;

    ScriptedHost() { m_release.setSingleShot(true); }
    void releaseInstall() { m_release.start(0); }

    QCoro::Task<UpdateCheckResult> checkForUpdate() override
    {
        ++checks;
        co_return UpdateCheckResult(checkAnswer); // a copy: GCC 12 moves from members named in co_return
    }

    QCoro::Task<QString> downloadAndInstall(UpdateHandle handle,
                                            std::function<void(const UpdateProgress &)> onProgress) override
    {
        ++installs;
        installedHandle = handle;
        for (const UpdateProgress &event : events)
            onProgress(event);
        if (holdInstall)
            co_await qCoro(&m_release, &QTimer::timeout);
        co_return QString(installError);
    }

    bool restart() override
    {
        ++restarts;
        return restartLaunches;
    }
    bool restartLaunches = true;

private:
    QTimer m_release;
};

inline UpdateHandle release(const QString &body = QStringLiteral("Notes\nMore"),
                            const QString &date = QStringLiteral("2025-03-01"))
{
    return UpdateHandle{
        QStringLiteral("1.2.0"), date, body, QStringLiteral("1.1.0"), QStringLiteral("https://example.invalid/pkg.zip"),
        QStringLiteral("sig")};
}

inline UpdateProgress started(qint64 length)
{
    return {UpdateProgress::Started, length, 0};
}
inline UpdateProgress chunk(qint64 length)
{
    return {UpdateProgress::Progress, 0, length};
}
inline UpdateProgress finished()
{
    return {UpdateProgress::Finished, 0, 0};
}

} // namespace korvex::test

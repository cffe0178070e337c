/*
 * Finds, downloads and installs application updates through the host and keeps their progress in
 * one state object, calling notify after changes. checkForUpdates has to find an update first,
 * because it stores the handle that startUpdate installs. While the host downloads, its events
 * reach applyProgress through a callback, and an error text it returns ends in fail. Both
 * coroutines hold a QPointer to the manager, so they stop quietly if it is destroyed while the
 * host works.
 */
#include "UpdateManager.h"

#include "NetworkMonitor.h"

#include <QDate>
#include <QLocale>
#include <QtDebug>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

UpdateManager::UpdateManager(Host *host, NetworkMonitor *monitor, QObject *parent)
    : QObject(parent), m_host(host), m_monitor(monitor)
{
}

QString UpdateManager::statusName(Status status)
{
    switch (status) {
    case Status::Idle:
        return u"idle"_s;
    case Status::Checking:
        return u"checking"_s;
    case Status::Available:
        return u"available"_s;
    case Status::NotAvailable:
        return u"not-available"_s;
    case Status::Downloading:
        return u"downloading"_s;
    case Status::Downloaded:
        return u"downloaded"_s;
    case Status::Error:
        return u"error"_s;
    }
    return {};
}

// Divides by 1024 until the value fits, stopping at GB, and shows a decimal only when it is not
// zero: 1536 gives "1.5 KB", 2048 gives "2 KB".
QString UpdateManager::formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return u"0 B"_s;
    static const char *const kUnits[] = {"B", "KB", "MB", "GB"};
    int unit = 0;
    double value = double(bytes);
    while (unit < 3 && value >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    const double rounded = std::round(value * 10.0) / 10.0;
    return QString::number(rounded, 'f', rounded == std::floor(rounded) ? 0 : 1) + u' ' + QLatin1String(kUnits[unit]);
}

void UpdateManager::setModalOpen(bool open)
{
    if (m_state.isModalOpen == open)
        return;
    m_state.isModalOpen = open;
    notify();
}

// Returns true only when an update was found. A silent check stays out of the user's way: being
// offline then changes no state, and an update is recorded without opening the modal.
QCoro::Task<bool> UpdateManager::checkForUpdates(bool silent)
{
    if (m_monitor && !m_monitor->isOnline()) {
        if (!silent) {
            m_state.status = Status::Error;
            m_state.errorMessage = u"No internet connection. Please check your network connectivity."_s;
            notify();
        }
        co_return false;
    }
    m_state.status = Status::Checking;
    m_state.errorMessage.reset();
    notify();

    Host *host = m_host.data();
    if (!host) {
        qInfo().noquote() << u"[Korvex Updater] Running without the desktop host; updates are not available."_s;
        m_state.status = Status::NotAvailable;
        m_state.lastCheckedAt = QDateTime::currentDateTime();
        notify();
        co_return false;
    }

    QPointer<UpdateManager> self(this);
    const UpdateCheckResult result = co_await host->checkForUpdate();
    if (!self)
        co_return false;

    m_state.lastCheckedAt = QDateTime::currentDateTime();
    if (!result.error.isEmpty()) {
        qWarning().noquote() << u"[Korvex Updater] Check error:"_s << result.error;
        m_state.status = Status::Error;
        m_state.errorMessage = result.error;
        notify();
        co_return false;
    }
    if (!result.update) {
        m_state.status = Status::NotAvailable;
        m_state.updateInfo.reset();
        // Dropping the old handle makes a later startUpdate refuse instead of installing an update
        // that is no longer offered.
        m_state.updateRef.reset();
        m_state.errorMessage.reset();
        notify();
        co_return false;
    }
    const UpdateHandle &update = *result.update;
    UpdateInfo info;
    info.version = update.version;
    info.body =
        update.body.isEmpty()
            ? u"Korvex Desktop v%1 is now available with new features and stability improvements."_s.arg(update.version)
            : update.body;
    info.date = update.date.isEmpty() ? QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) : update.date;
    m_state.status = Status::Available;
    m_state.updateInfo = info;
    m_state.updateRef = update;
    m_state.errorMessage.reset();
    m_state.isModalOpen = !silent;
    notify();
    co_return true;
}

// runningTotal belongs to one startUpdate call. With 1000 bytes announced and chunks of 250 and
// 255 it reaches 505, and 50.5 percent is rounded to 51. Without a positive length the percentage
// stays 0 during the download, while downloadedBytes still grows.
void UpdateManager::applyProgress(const UpdateProgress &event, qint64 &runningTotal)
{
    switch (event.kind) {
    case UpdateProgress::Started:
        m_state.totalBytes = std::max<qint64>(0, event.contentLength);
        break;
    case UpdateProgress::Progress:
        runningTotal += std::max<qint64>(0, event.chunkLength);
        m_state.downloadedBytes = runningTotal;
        // The cap at 100 covers a download larger than its announced length.
        m_state.downloadProgress =
            m_state.totalBytes > 0
                ? int(std::min<double>(100.0,
                                       std::floor(100.0 * double(runningTotal) / double(m_state.totalBytes) + 0.5)))
                : 0;
        break;
    case UpdateProgress::Finished:
        m_state.status = Status::Downloaded;
        m_state.downloadProgress = 100;
        break;
    }
    notify();
}

void UpdateManager::fail(const QString &message)
{
    // The log gets the message as received; an empty one is replaced only in the state.
    qCritical().noquote() << u"[Korvex Updater] Installation failed:"_s << message;
    m_state.status = Status::Error;
    m_state.errorMessage = message.isEmpty() ? u"Failed to install update package."_s : message;
    notify();
}

QCoro::Task<void> UpdateManager::startUpdate()
{
    if (!m_state.updateRef) {
        m_state.status = Status::Error;
        m_state.errorMessage = u"No update package handle available."_s;
        notify();
        co_return;
    }
    m_state.status = Status::Downloading;
    // Figures from an earlier attempt are cleared, so a retry starts at zero.
    m_state.downloadProgress = 0;
    m_state.downloadedBytes = 0;
    m_state.totalBytes = 0;
    m_state.errorMessage.reset();
    m_state.isModalOpen = true;
    notify();

    Host *host = m_host.data();
    if (!host) {
        fail(u"The desktop host is not available."_s);
        co_return;
    }
    QPointer<UpdateManager> self(this);
    // Shared with the callback, so the counter lives as long as the host keeps the callback, even
    // past this coroutine.
    auto runningTotal = std::make_shared<qint64>(0);
    // A copy, because a check that runs during the download can replace or reset updateRef.
    const UpdateHandle handle = *m_state.updateRef;
    // Named before the co_await: GCC 12 mishandles temporaries with destructors inside it.
    std::function<void(const UpdateProgress &)> onProgress = [self, runningTotal](const UpdateProgress &event) {
        if (self)
            self->applyProgress(event, *runningTotal);
    };
    const QString error = co_await host->downloadAndInstall(handle, onProgress);
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        fail(error);
        co_return;
    }
    // Set here too, so the state is right even if the host sent no Finished event. The restart
    // comes last, and the host is tested again because it may have gone during the download.
    m_state.status = Status::Downloaded;
    m_state.downloadProgress = 100;
    notify();
    // Quitting without a new instance would leave the user with no application at all.
    if (m_host && !m_host->restart())
        fail(u"The update was installed, but Korvex could not start again. Please start Korvex yourself."_s);
}

} // namespace korvex

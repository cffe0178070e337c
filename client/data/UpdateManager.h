#pragma once

#include "host/Host.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace korvex {

class NetworkMonitor;

// The interface side of self-update: asks the host whether a newer release exists, keeps that check
// and a download in one observable state, drives the update dialog, and restarts into the new
// release once the host has installed it. Not persisted: every start begins at idle.
class UpdateManager : public QObject {
    Q_OBJECT
public:
    enum class Status { Idle, Checking, Available, NotAvailable, Downloading, Downloaded, Error };

    struct UpdateInfo {
        QString version;
        QString body;
        QString date;
    };

    struct State {
        Status status = Status::Idle;
        std::optional<UpdateInfo> updateInfo;
        std::optional<UpdateHandle> updateRef; // what the host needs to download and install the release
        int downloadProgress = 0;              // whole percent 0-100
        qint64 downloadedBytes = 0;
        qint64 totalBytes = 0; // announced size, 0 when not announced
        std::optional<QString> errorMessage;
        bool isModalOpen = false;
        std::optional<QDateTime> lastCheckedAt;
    };

    // Either may be null: without a host the client runs "without the desktop host"; without a
    // monitor the network counts as present.
    UpdateManager(Host *host, NetworkMonitor *monitor, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // True when an update is available. A silent check never opens the dialog and, without a
    // network, changes nothing.
    QCoro::Task<bool> checkForUpdates(bool silent = false);
    // Ends by restarting the application, or in the error state.
    QCoro::Task<void> startUpdate();
    void setModalOpen(bool open);

    // "0 B", "1.5 KB", "2 MB": steps of 1,024, at most one decimal, trailing zero dropped.
    static QString formatBytes(qint64 bytes);
    // "idle", "checking", "available", "not-available", "downloading", "downloaded", "error".
    static QString statusName(Status status);

Q_SIGNALS:
    void changed();

private:
    void applyProgress(const UpdateProgress &event, qint64 &runningTotal);
    void fail(const QString &message);
    void notify() { Q_EMIT changed(); }

    QPointer<Host> m_host;
    QPointer<NetworkMonitor> m_monitor;
    State m_state;
};

} // namespace korvex

#pragma once

#include "Json.h"

#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace korvex {

class ApiClient;
class DataChanges;
class MutationQueue;
class NetworkMonitor;
class SchoolStore;
class SessionStore;

// One list the sync-down pass asks for so that its answer lands in the offline cache. The path and
// parameters are exactly those the screens request, because the cache is keyed by both.
struct PrefetchEntry {
    QString path;
    OrderedRecord params;
    std::optional<QStringList> roles; // none: every role
};

// What one push of the offline queue achieved: entries the service accepted and entries it refused.
struct PushResult {
    int success = 0;
    int failed = 0;
};

// Keeps the school's picture fresh and decides when the client is offline: a connectivity tick (at
// start, on a timer and on the operating system's "online" event), the operating system's "offline"
// event, a periodic sync-down pass, and the push of queued writes when the connection is back.
// Everything runs on the GUI thread; only overlapping ticks are excluded.
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 30000;
    static constexpr int kPeriodicIntervalMs = 300000;
    static constexpr int kProbeTimeoutMs = 6000;
    static constexpr int kPrefetchBatchSize = 4;
    // A push of queued writes that got none of them through (the service answers the probe but not
    // the writes: a proxy, a redirect, a refused token) is tried again after 1, 2, 4, ... ticks, at
    // most this many; a push that gets one through, or the connection coming back, starts over.
    static constexpr int kMaxPushBackoffTicks = 16;
    static inline const QString kProbePath = QStringLiteral("/test");

    struct Dependencies {
        ApiClient *apiClient = nullptr;   // every sync-down request and the queue's replay
        ApiClient *plainClient = nullptr; // the probe, without interceptors
        MutationQueue *mutationQueue = nullptr;
        SessionStore *sessionStore = nullptr;
        SchoolStore *schoolStore = nullptr;
        NetworkMonitor *networkMonitor = nullptr;
    };

    explicit SyncService(Dependencies deps, int tickIntervalMs = kTickIntervalMs,
                         int periodicIntervalMs = kPeriodicIntervalMs, QObject *parent = nullptr);
    ~SyncService() override;

    // Subscribes to the network events, starts both timers and runs the first tick. The answer
    // removes the subscriptions and stops both timers; calling it again does nothing.
    std::function<void()> startSyncService();

    QCoro::Task<bool> probeConnectivity();
    // One connectivity tick; returns at once while another tick runs or nobody is signed in.
    QCoro::Task<void> tick();
    QCoro::Task<void> goOnline();
    // One sync-down pass; true when it finished and the service itself answered at least one of its
    // requests (a pass met only by the offline cache is no sync).
    QCoro::Task<bool> syncDown();
    QCoro::Task<void> prefetchLists(QString role);
    QCoro::Task<PushResult> pushPendingChanges();

    // The probe's limit; the real one unless a test needs a service that hangs to count as gone sooner.
    void setProbeTimeoutMs(int ms) { m_probeTimeoutMs = ms; }
    int probeTimeoutMs() const { return m_probeTimeoutMs; }

    // What changed on this computer and why (replayed writes, sync-down passes, reconnection), for
    // every view that shows the service's data.
    DataChanges *changes() const { return m_changes; }

    bool isTickRunning() const { return m_tickRunning; }
    // Ticks that will pass before queued writes are pushed again (0: at the next tick).
    int pushTicksToWait() const { return m_pushSkip; }
    // A sync-down pass is under way (the shell may show "syncing").
    bool isSyncing() const { return m_passes > 0; }
    bool isStarted() const { return m_started; }
    int tickIntervalMs() const { return m_tickTimer.interval(); }
    int periodicIntervalMs() const { return m_periodicTimer.interval(); }

    // The lists to prefetch, in order, and those a role gets (its staffType only).
    static const QList<PrefetchEntry> &prefetchList();
    static QList<PrefetchEntry> prefetchListFor(const QString &role);
    // Hours and minutes with two digits each in the locale's own way of writing a time.
    static QString formatSyncTime(const QTime &time, const QLocale &locale = QLocale::system());
    // The tick interval the application uses: KORVEX_SYNC_TICK_MS in development builds when it is
    // a positive number, else the real interval.
    static int configuredTickIntervalMs();

Q_SIGNALS:
    void syncingChanged(bool syncing);
    void tickFinished();
    void syncDownFinished(bool finished);

private:
    void stop();
    void onOffline();
    void onPeriodic();
    QCoro::Task<void> runTick();
    QCoro::Task<bool> runSyncDown();
    // Each step answers whether the service itself answered (not the offline cache); the overview
    // answers nothing when its failure ends the pass.
    QCoro::Task<std::optional<bool>> refreshOverview(QString userId);
    QCoro::Task<bool> refreshSchool(QString userId);
    QCoro::Task<bool> refreshAcademicPeriod(QString userId);
    QCoro::Task<bool> refreshClasses(QString userId);
    // userId: stop between batches once that user is no longer signed in.
    QCoro::Task<bool> prefetchBatches(QList<PrefetchEntry> entries, std::optional<QString> userId);
    bool isSignedIn() const;
    QString currentUserId() const;
    bool stillSignedInAs(const QString &userId) const;

    Dependencies m_deps;
    DataChanges *m_changes;
    QTimer m_tickTimer;
    QTimer m_periodicTimer;
    QMetaObject::Connection m_onlineSubscription;
    QMetaObject::Connection m_offlineSubscription;
    bool m_started = false;
    bool m_tickRunning = false;
    int m_passes = 0;
    int m_probeTimeoutMs = kProbeTimeoutMs;
    int m_pushBackoff = 0; // ticks waited after the last push that got nothing through
    int m_pushSkip = 0;    // ticks still to wait before the next push
};

// Flattens the /class payload: each element gives the entries of its `classes` list when it has
// one, else itself.
QJsonArray flattenClasses(const QJsonArray &payload);

} // namespace korvex

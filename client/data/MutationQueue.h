#pragma once

#include "ApiTypes.h"
#include "LocalStorage.h"
#include "MutationDescriptor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace korvex {

class ApiClient;

// What run answers when the write was not refused by the service.
struct RunOutcome {
    bool pending = false;
    std::optional<ApiResponse> response; // not pending: what send returned
    QJsonValue displaySnapshot;          // pending: the descriptor's displaySnapshot (undefined when none)
    QString localId;                     // pending: the queued entry
};

// run's answer: an outcome, or the ApiError of a write that the service refused (nothing queued).
class RunResult {
public:
    RunResult(RunOutcome o) : m_value(std::move(o)) {}
    RunResult(ApiError e) : m_value(std::move(e)) {}
    bool ok() const { return std::holds_alternative<RunOutcome>(m_value); }
    explicit operator bool() const { return ok(); }
    const RunOutcome &outcome() const { return std::get<RunOutcome>(m_value); }
    const ApiError &error() const { return std::get<ApiError>(m_value); }

private:
    std::variant<RunOutcome, ApiError> m_value;
};

// The signed-in user a queued write belongs to.
struct QueueOwner {
    QString id;
    QString email;
    QString name;
    bool isEmpty() const { return id.isEmpty(); }
};

// Writes that may be made offline. A write that gets no answer is kept on the computer (local
// storage key "korvex-mutation-queue", on disk before run returns) and replayed later strictly in
// order. Every write carries an Idempotency-Key made before its first attempt. A write belongs to
// the user who made it: the queue lists, counts and replays only the current owner's writes, and
// the others wait on the computer until their owner signs in again.
//
// A write of a record others can change carries what it was based on (BasedOn). Before sending it,
// the replay reads the record (one read, never from the offline cache); when it changed since in a
// way the write would overwrite, the write is not sent: it becomes "CONFLICT", keeps the service's
// copy, and waits for resolveConflict. Later writes of the same record wait behind it, in order,
// until the user decides; writes of other records go on, as they do after a refusal. A write
// accepted at replay becomes the basis of the later writes of its record, so that two saves made
// here offline are never taken for a conflict with each other.
class MutationQueue : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("korvex-mutation-queue");
    // A replay's progress since the list was last saved whole: {"done": the localIds accepted,
    // "syncing": the localId being sent}. One small write per entry where the list would be
    // rewritten whole; folded into the list when it is next saved and when it is read back.
    static inline const QString kProgressKey = QStringLiteral("korvex-mutation-queue-progress");
    static inline const QString kIdempotencyHeader = QStringLiteral("Idempotency-Key");
    static inline const QString kPending = QStringLiteral("PENDING");
    static inline const QString kSyncing = QStringLiteral("SYNCING");
    static inline const QString kFailed = QStringLiteral("FAILED");
    // The record changed since the write was made: it waits for the user's word (resolveConflict).
    static inline const QString kConflict = QStringLiteral("CONFLICT");
    static inline const QString kLocalStorageError = QStringLiteral("ERR_LOCAL_STORAGE");
    // During a replay, changed is told at most this often (the start and the end of the run at
    // once): views that rebuild on it would otherwise cost more than the requests themselves.
    static constexpr int kReplayTellGapMs = 250;
    // A replay's acceptances are marked beside the saved list, and the list itself is saved whole
    // again after this many: the marks are rewritten with every acceptance, so without a bound a
    // long replay wrote a quadratic amount (16 MB of marks for 1,000 writes), and the list costs
    // about what a hundred marks do.
    static constexpr int kDoneMarksBeforeSave = 128;

    // send performs the live request with the given extra headers (the Idempotency-Key) attached.
    using Send = std::function<QCoro::Task<ApiResult>(HeaderPairs headers)>;

    // Reads the saved queue at once. client: used by run(descriptor) and processQueue().
    MutationQueue(LocalStorage *localStorage, ApiClient *client, QObject *parent = nullptr);

    // Sends the descriptor itself (method, path, payload) through the client.
    QCoro::Task<RunResult> run(MutationDescriptor descriptor);
    QCoro::Task<RunResult> run(MutationDescriptor descriptor, Send send);

    QCoro::Task<void> processQueue();
    QCoro::Task<void> processQueue(ApiClient *client);
    int getPendingCount(const std::optional<QString> &feature = std::nullopt) const;
    void retryMutation(const QString &localId);
    void removeMutation(const QString &localId);
    // The user's word on a conflict: send mine as it is, keep theirs (mine is dropped), or send
    // the merge built by replaycheck::mergedPayload. Mine and the merge wait for the next replay,
    // checked against the copy of theirs the user saw.
    enum class ConflictChoice { SendMine, KeepTheirs, Merge };
    void resolveConflict(const QString &localId, ConflictChoice choice, const QJsonValue &merged = {});
    // Discards the current owner's writes (a sign-out the user confirmed); other users' stay.
    void clearQueue();

    // The user whose writes are made, listed and replayed now; empty when nobody is signed in.
    // Changing the owner stops a replay under way after the entry in flight.
    void setOwner(const QueueOwner &owner);
    const QueueOwner &owner() const { return m_owner; }
    // The current owner's writes, in order.
    const QList<QueuedMutation> &mutations() const;
    // Every write on the computer, whoever made it.
    const QList<QueuedMutation> &allMutations() const { return m_mutations; }
    // Writes waiting for other users than the current owner, by owner (for the sign-in screen).
    QList<QueueOwner> waitingOwners() const;
    int waitingCountFor(const QString &ownerEmail) const;
    bool isSyncing() const { return m_syncing; }

    static QString makeLocalId();

    // Where the time of a replay went, write by write. Kept only when the environment variable
    // KORVEX_REPLAY_TRACE is set (a developer's aid, read by the data benchmark); a line of totals
    // is logged at the end of each replay then.
    struct ReplayStepTiming {
        qint64 saveNs = 0;    // writing the queue to local storage, encoding included
        qint64 encodeNs = 0;  // of which: building the text
        qint64 tellNs = 0;    // the changed and replayAnswered signals, with whatever their receivers do
        qint64 checkNs = 0;   // reading the record before sending a write based on a version
        qint64 requestNs = 0; // from handing the request to the client until the queue resumes with the answer
        qint64 totalNs = 0;   // the whole step; what the others leave is the queue's own bookkeeping
        int saves = 0;        // writes to local storage
        int flushedSaves = 0; // of which waited for the disk
        qint64 savedBytes = 0;
    };
    struct ReplayTiming {
        QList<ReplayStepTiming> steps; // one per entry sent
        ReplayStepTiming setup;        // before the first entry
        ReplayStepTiming finish;       // after the last answer
        qint64 totalNs = 0;
    };
    const ReplayTiming &lastReplayTiming() const { return m_timing; }

Q_SIGNALS:
    // The list or isSyncing changed. Told at once for what the user does; during a replay the
    // entries' progress is told at most every kReplayTellGapMs, and the end of the run at once.
    void changed();
    // A queued entry was sent and accepted during a replay.
    void replayAnswered(const QueuedMutation &entry, const ApiResponse &response);
    // A queued entry was sent during a replay and the service refused it: it is "FAILED" now, with
    // the service's reason.
    void replayRefused(const QueuedMutation &entry);

private:
    void load();
    // Empty when the queue is on the computer; otherwise why it is not.
    std::optional<QString> persist(LocalStorage::Durability durability = LocalStorage::Durability::Flushed);
    enum class Tell { Now, Coalesced };
    // Saves the run's progress (m_doneIds, m_syncingId) under kProgressKey.
    void persistProgress();
    // Persist, then tell the views.
    void commit(LocalStorage::Durability durability = LocalStorage::Durability::Flushed, Tell tell = Tell::Now);
    bool ownedNow(const QueuedMutation &m) const;
    // Whether an earlier write of the same record waits for the user's word on a conflict.
    bool heldByConflict(qsizetype index) const;
    enum class Check { Send, Decided, Stop };
    // Reads the record an entry was based on; Decided: it became a conflict (or was refused).
    QCoro::Task<Check> checkBeforeSending(QPointer<ApiClient> sender, QString id);
    // Later writes of the record an accepted write changed are based on that write now.
    void rebaseAfter(const QueuedMutation &done, const ApiResponse &response);
    // The offline copy of the record an accepted write changed follows it: see keepAccepted.
    void keepAccepted(ApiClient *client, const BasedOn &base, const ApiResponse &response);
    QCoro::Task<void> rereadAccepted(QPointer<ApiClient> client);
    qsizetype indexOf(const QString &localId) const;
    void setStatus(const QString &localId, const QString &status, std::optional<QString> errorMessage,
                   LocalStorage::Durability durability = LocalStorage::Durability::Flushed, Tell tell = Tell::Now);

    LocalStorage *m_localStorage;
    QPointer<ApiClient> m_client;
    QList<QueuedMutation> m_mutations;
    QHash<QString, QByteArray> m_encoded; // each entry's saved text, by localId
    bool m_unsaved = false;               // a change waits to be written with the next one
    QStringList m_doneIds;                // accepted since the list was saved whole
    QString m_syncingId;                  // being sent, not yet in the list saved whole
    bool m_progressSaved = false;         // kProgressKey holds marks not yet in the list
    bool m_syncing = false;
    QStringList m_rereads; // reads of records accepted writes changed, to refresh offline
    QueueOwner m_owner;
    quint64 m_ownerEpoch = 0; // advances at every change of owner
    mutable QList<QueuedMutation> m_visible; // the current owner's entries
    mutable bool m_visibleDirty = true;

    void tellChanged();
    // Tells now when the last telling is kReplayTellGapMs old, otherwise once that time is up.
    void tellProgress();
    QTimer m_tellTimer;
    QElapsedTimer m_sinceTold;
    void logTiming() const;
    void tellAnswered(const QueuedMutation &entry, const ApiResponse &response);
    bool m_tracing = false;
    ReplayTiming m_timing;
    ReplayStepTiming *m_step = nullptr; // the step being timed, during a traced replay
    qint64 m_tellWhileWaitingNs = 0;
};

} // namespace korvex

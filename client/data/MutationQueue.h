#pragma once

#include "ApiTypes.h"
#include "LocalStorage.h"
#include "MutationDescriptor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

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

// Writes that may be made offline. A write that gets no answer is kept on the computer (local
// storage key "korvex-mutation-queue", on disk before run returns) and replayed later strictly in
// order. Every write carries an Idempotency-Key made before its first attempt.
class MutationQueue : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("korvex-mutation-queue");
    static inline const QString kIdempotencyHeader = QStringLiteral("Idempotency-Key");
    static inline const QString kPending = QStringLiteral("PENDING");
    static inline const QString kSyncing = QStringLiteral("SYNCING");
    static inline const QString kFailed = QStringLiteral("FAILED");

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
    void clearQueue();

    const QList<QueuedMutation> &mutations() const { return m_mutations; }
    bool isSyncing() const { return m_syncing; }

    static QString makeLocalId();

Q_SIGNALS:
    void changed();

private:
    void load();
    void persist(LocalStorage::Durability durability = LocalStorage::Durability::Flushed);
    // Persist, then tell the views.
    void commit(LocalStorage::Durability durability = LocalStorage::Durability::Flushed);
    qsizetype indexOf(const QString &localId) const;
    void setStatus(const QString &localId, const QString &status, std::optional<QString> errorMessage,
                   LocalStorage::Durability durability = LocalStorage::Durability::Flushed);

    LocalStorage *m_localStorage;
    QPointer<ApiClient> m_client;
    QList<QueuedMutation> m_mutations;
    QHash<QString, QByteArray> m_encoded; // each entry's saved text, by localId
    bool m_unsaved = false;               // a change waits to be written with the next one
    bool m_syncing = false;
};

} // namespace korvex

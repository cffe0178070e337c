#pragma once

#include "CachedResponse.h"
#include "Json.h"
#include "OfflineCacheBodies.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvex {

class LocalStorage;
class OfflineDeviceStore;

// The last successful answer of every GET, kept on the computer for offline use. Memory holds what
// the lookups need of every entry (key, endpoint, cachedAt, the body's JSON type); the bodies live
// in the device store (SQLite file korvex-offline.sqlite) and are read from it when asked for, with
// the most recently read kept parsed up to a budget of bytes. A write goes to memory at once and is
// mirrored to the device store by a writer thread that applies writes in the order they were
// issued, so the caller never waits for the disk; until the store reports the write applied, or for
// the whole run when it could not be applied, memory keeps that body itself.
class OfflineCache : public QObject {
    Q_OBJECT
public:
    static inline const QString kLegacyPrefix = QStringLiteral("korvex-cache:");
    static inline const QString kFileName = QStringLiteral("korvex-offline.sqlite");
    // The memory the recently read bodies may take. A parsed body takes about six times the bytes of
    // its JSON text (measured with the data bench's student pages), which is how a body is weighed.
    static constexpr qsizetype kDefaultRecentBudget = 4 * 1024 * 1024;
    static constexpr qsizetype kParsedBytesPerTextByte = 6;

    // devicePath empty: memory only. The device store is opened on first need.
    OfflineCache(LocalStorage *localStorage, QString devicePath, QObject *parent = nullptr);
    ~OfflineCache() override;

    // The key the API client uses: path + ":" + the JSON text of the params in their given order.
    static QString keyFor(const QString &path, const OrderedRecord &params);
    // Now, as ISO 8601 UTC text with milliseconds.
    static QString nowIso();

    // Loads what the lookups need of the device copy, then migrates the legacy "korvex-cache:"
    // entries. Never fails.
    QCoro::Task<void> hydrate();
    // The memory copy is updated before this returns; the device write follows without waiting.
    void put(const QString &key, const QJsonValue &data, const QString &path);
    // An entry whose body cannot be read back (missing or damaged in the store) is a miss, and is
    // dropped.
    std::optional<CachedResponse> getExact(const QString &key) const;
    // The newest entry of the path's endpoint; on equal cachedAt the earlier entry wins.
    std::optional<CachedResponse> getLatestForEndpoint(const QString &path) const;
    // The JSON type of the body held under key, known without reading the body.
    std::optional<QJsonValue::Type> typeOf(const QString &key) const;
    // Completes when memory, the device store and the legacy keys are empty.
    QCoro::Task<void> clearAll();

    // Completes when every device write issued so far has been applied (tests, orderly shutdown).
    QCoro::Task<void> flush();
    bool isMemoryOnly() const;
    // Advances at every clearAll, so that an answer to a request sent before a sign-out can tell that
    // it belongs to a session whose data has been cleared.
    quint64 generation() const { return m_generation; }
    qsizetype size() const { return m_entries.size(); }
    QStringList keys() const;

    // In bytes of memory, as kDefaultRecentBudget.
    void setRecentBudget(qsizetype bytes) { m_recent.setBudget(bytes); }
    // Whether the body under key is in memory now (written but not yet in the store, kept because
    // the store could not take it, or read recently).
    bool holdsBodyInMemory(const QString &key) const;

private:
    struct Entry {
        QString key;
        QString cachedAt;
        int endpoint = 0; // in m_endpoints
        QJsonValue::Type type = QJsonValue::Null;
    };
    // A body only memory has: written but not yet applied (seq of that write), or kept for the run
    // because the store could not take it (seq 0).
    struct Held {
        QJsonValue data;
        quint64 seq = 0;
    };

    void write(const QString &key, const QString &cachedAt, const QString &endpoint, const QJsonValue &data);
    void store(const QString &key, const QString &cachedAt, const QString &endpoint, QJsonValue::Type type);
    int endpointId(const QString &endpoint);
    void onWritesApplied(quint64 upTo, const QList<quint64> &failed);
    std::optional<QJsonValue> bodyOf(const QString &key) const;
    void forget(const QString &key);
    void migrateLegacy();
    OfflineDeviceStore *device();

    LocalStorage *m_localStorage;
    QString m_devicePath;
    std::unique_ptr<OfflineDeviceStore> m_device;
    bool m_deviceTried = false;
    quint64 m_generation = 0;
    bool m_hydrating = false;
    bool m_clearedDuringRead = false;
    QSet<QString> m_putDuringRead;
    // Insertion order matters to getLatestForEndpoint's tie rule; a replaced key keeps its place.
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    // Each endpoint's text once; entries name it by number, which the endpoint scan compares.
    QHash<QString, int> m_endpointIds;
    QStringList m_endpoints;
    QHash<QString, Held> m_held;
    QMap<quint64, QString> m_inFlight; // write number -> key, for writes not yet reported applied
    mutable OfflineCacheBodies m_recent;
};

} // namespace korvex

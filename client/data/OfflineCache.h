#pragma once

#include "CacheSlot.h"
#include "Json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvex {

class LocalStorage;
class OfflineDeviceStore;

// The last successful answer of every GET, kept on the computer for offline use. Every read is served
// from the memory map; every write goes to the map at once and is mirrored to the device store
// (SQLite file korvex-offline.sqlite, table entries) by a writer thread that applies writes in the
// order they were issued, so the caller never waits for the disk.
class OfflineCache : public QObject {
    Q_OBJECT
public:
    static inline const QString kLegacyPrefix = QStringLiteral("korvex-cache:");
    static inline const QString kFileName = QStringLiteral("korvex-offline.sqlite");

    // devicePath empty: memory only. The device store is opened on first need.
    OfflineCache(LocalStorage *localStorage, QString devicePath, QObject *parent = nullptr);
    ~OfflineCache() override;

    // The key the API client uses: path + ":" + the JSON text of the params in their given order.
    static QString keyFor(const QString &path, const OrderedRecord &params);
    // Now, as ISO 8601 UTC text with milliseconds.
    static QString nowIso();

    // Loads the device copy, then migrates the legacy "korvex-cache:" entries. Never fails.
    QCoro::Task<void> hydrate();
    // The memory copy is updated before this returns; the device write follows without waiting.
    void put(const QString &key, const QJsonValue &data, const QString &path);
    std::optional<CachedResponse> getExact(const QString &key) const;
    // The newest entry of the path's endpoint; on equal cachedAt the earlier entry wins.
    std::optional<CachedResponse> getLatestForEndpoint(const QString &path) const;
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

private:
    void store(const QString &key, CacheSlot entry);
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
    CacheRows m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace korvex

#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace korvex {

// The device's key-value storage: one SQLite file with table kv(key, value). Every write is
// durable when it returns (WAL with synchronous=FULL), so an acknowledged write survives a crash.
// A damaged file is kept aside under another name and a fresh one takes its place; a store that
// cannot be opened at all works in memory only for this run. Either is told at start
// (startupReport), since what was waiting in it may be lost.
class LocalStorage {
public:
    // path empty: memory only.
    explicit LocalStorage(const QString &path);
    ~LocalStorage();
    LocalStorage(const LocalStorage &) = delete;
    LocalStorage &operator=(const LocalStorage &) = delete;

    // The file of the data directory (local-storage.sqlite).
    static QString defaultPath();

    // Flushed: on disk when setItem returns, also across a power failure. Relaxed: atomic and safe
    // when the process is killed, but may reach the disk only with the next flushed write; for
    // writes whose loss on power failure is harmless.
    enum class Durability { Flushed, Relaxed };

    std::optional<QString> getItem(const QString &key) const;
    bool setItem(const QString &key, const QString &value);
    bool setItem(const QString &key, const QString &value, Durability durability);
    bool removeItem(const QString &key);
    bool removeItem(const QString &key, Durability durability);
    // Keys in the order they were first written.
    QStringList keys() const;
    QStringList keysWithPrefix(const QString &prefix) const;

    bool isPersistent() const { return !m_connection.isEmpty(); }
    // A file was asked for but could not be opened: nothing written this run reaches the disk.
    bool failedToOpen() const { return !m_path.isEmpty() && m_connection.isEmpty(); }
    // Why the file could not be opened, or why the last write failed.
    QString openError() const { return m_openError; }
    QString lastError() const { return m_lastError; }
    // The damaged file was replaced by a fresh one this run; where the damaged one was kept.
    bool wasReplaced() const { return !m_keptAside.isEmpty(); }
    QString keptAsidePath() const { return m_keptAside; }
    // What the user must be told at start about this store; empty when all is well.
    QString startupReport() const;
    const QString &path() const { return m_path; }

private:
    bool upsert(QSqlDatabase &db, const QString &key, const QString &value);
    // Switches the connection's sync setting only when it differs from what the write needs, so a
    // run of writes of one kind costs no extra statements.
    void useDurability(QSqlDatabase &db, Durability durability);
    bool open(const QString &name, bool *damaged);
    void moveAside(const QString &reason);

    QString m_path;
    QString m_connection;
    QString m_openError;
    QString m_keptAside;
    QString m_lastError;
    // Used when the file cannot be opened.
    QList<QPair<QString, QString>> m_memory;
    // The connection's setting now: synchronous=FULL (Flushed) as opened, NORMAL after a Relaxed write.
    Durability m_syncSetting = Durability::Flushed;
    // The upsert, prepared once per connection.
    std::unique_ptr<QSqlQuery> m_upsert;
};

} // namespace korvex

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;

namespace korvex {

// The device's key-value storage: one SQLite file with table kv(key, value). Every write is
// durable when it returns (WAL with synchronous=FULL), so an acknowledged write survives a crash.
// A store that cannot be opened works in memory only for this run.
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
    // Keys in the order they were first written.
    QStringList keys() const;
    QStringList keysWithPrefix(const QString &prefix) const;

    bool isPersistent() const { return !m_connection.isEmpty(); }
    // A file was asked for but could not be opened: nothing written this run reaches the disk.
    bool failedToOpen() const { return !m_path.isEmpty() && m_connection.isEmpty(); }
    // Why the file could not be opened, or why the last write failed.
    QString openError() const { return m_openError; }
    QString lastError() const { return m_lastError; }
    const QString &path() const { return m_path; }

private:
    bool upsert(QSqlDatabase &db, const QString &key, const QString &value);

    QString m_path;
    QString m_connection;
    QString m_openError;
    QString m_lastError;
    // Used when the file cannot be opened.
    QList<QPair<QString, QString>> m_memory;
};

} // namespace korvex

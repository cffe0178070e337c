#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

    std::optional<QString> getItem(const QString &key) const;
    bool setItem(const QString &key, const QString &value);
    bool removeItem(const QString &key);
    // Keys in the order they were first written.
    QStringList keys() const;
    QStringList keysWithPrefix(const QString &prefix) const;

    bool isPersistent() const { return !m_connection.isEmpty(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QString m_connection;
    // Used when the file cannot be opened.
    QList<QPair<QString, QString>> m_memory;
};

} // namespace korvex

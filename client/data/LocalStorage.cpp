#include "LocalStorage.h"

#include "Config.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>

namespace korvex {

namespace {
QAtomicInt g_connectionSerial;

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning().noquote() << "[localStorage]" << sql << "failed:" << q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

LocalStorage::LocalStorage(const QString &path) : m_path(path)
{
    if (path.isEmpty())
        return;
    const QString name = QStringLiteral("korvex-local-storage-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        bool ok = db.open();
        ok = ok && exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        ok = ok && exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        ok = ok && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT)"));
        if (!ok) {
            m_openError = db.lastError().text();
            if (m_openError.trimmed().isEmpty())
                m_openError = QStringLiteral("the file could not be opened");
            qWarning().noquote() << "[localStorage] Could not open" << path << "- keeping values in memory only:"
                                 << db.lastError().text();
            db.close();
        } else {
            m_connection = name;
        }
    }
    if (m_connection.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

LocalStorage::~LocalStorage()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString LocalStorage::defaultPath()
{
    return config::dataDir() + QStringLiteral("/local-storage.sqlite");
}

std::optional<QString> LocalStorage::getItem(const QString &key) const
{
    if (m_connection.isEmpty()) {
        for (const auto &[k, v] : m_memory) {
            if (k == key)
                return v;
        }
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT value FROM kv WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool LocalStorage::setItem(const QString &key, const QString &value)
{
    return setItem(key, value, Durability::Flushed);
}

bool LocalStorage::setItem(const QString &key, const QString &value, Durability durability)
{
    if (m_connection.isEmpty()) {
        for (auto &entry : m_memory) {
            if (entry.first == key) {
                entry.second = value;
                return true;
            }
        }
        m_memory.append({key, value});
        return true;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // In WAL mode a commit without its own sync is still atomic; the next synced commit (or
    // checkpoint) takes it to the disk in order.
    const bool relaxed = durability == Durability::Relaxed;
    if (relaxed)
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool ok = upsert(db, key, value);
    if (relaxed)
        exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    return ok;
}

bool LocalStorage::upsert(QSqlDatabase &db, const QString &key, const QString &value)
{
    QSqlQuery q(db);
    // An upsert keeps the row (and so the key's first-written order) of an existing key.
    q.prepare(QStringLiteral("INSERT INTO kv(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(value);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        qWarning().noquote() << "[localStorage] Could not write" << key << ":" << m_lastError;
        return false;
    }
    m_lastError.clear();
    return true;
}

bool LocalStorage::removeItem(const QString &key)
{
    if (m_connection.isEmpty()) {
        m_memory.removeIf([&](const auto &e) { return e.first == key; });
        return true;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM kv WHERE key = ?"));
    q.addBindValue(key);
    return q.exec();
}

QStringList LocalStorage::keys() const
{
    return keysWithPrefix(QString());
}

QStringList LocalStorage::keysWithPrefix(const QString &prefix) const
{
    QStringList out;
    if (m_connection.isEmpty()) {
        for (const auto &[k, v] : m_memory) {
            if (k.startsWith(prefix))
                out.append(k);
        }
        return out;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Prefix matching is done here rather than with LIKE so that "%" and "_" in keys mean themselves.
    if (!q.exec(QStringLiteral("SELECT key FROM kv ORDER BY rowid")))
        return out;
    while (q.next()) {
        const QString k = q.value(0).toString();
        if (k.startsWith(prefix))
            out.append(k);
    }
    return out;
}

} // namespace korvex

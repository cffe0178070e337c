/*
 * Stores text under keys in an SQLite table, or in a list in memory when there is no usable file.
 * The constructor settles which: it opens the file, tries once more with a fresh one if it is
 * damaged, and sets m_connection only on success. From then on reads and writes pick their path by
 * whether m_connection is empty. Writes to the file first bring the connection's sync setting in
 * line, then run their statement. Qt ties a connection to the thread that made it, so a store on
 * file belongs to that thread.
 */
#include "LocalStorage.h"

#include "Config.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>

namespace korvex {

namespace {
// Connection names are shared by the whole process, and adding a name twice would replace the
// first store's connection; the serial gives names ending in 0, 1 and so on.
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
    bool damaged = false;
    bool ok = open(name, &damaged);
    // Only a damaged file is moved. One that is locked or may not be read stays where it is, as
    // its contents may be intact, and the store falls back to memory.
    if (!ok && damaged && QFileInfo(path).isFile()) {
        moveAside(m_openError);
        ok = open(name, &damaged);
    }
    if (ok) {
        m_connection = name;
        m_openError.clear();
    } else {
        qWarning().noquote() << "[localStorage] Could not open" << path << "- keeping values in memory only:"
                             << m_openError;
        // open registered the connection even though opening failed; with m_connection empty the
        // destructor would not unregister it.
        QSqlDatabase::removeDatabase(name);
    }
}

bool LocalStorage::open(const QString &name, bool *damaged)
{
    *damaged = false;
    // The second attempt after moveAside finds the name already registered and reuses it; false
    // keeps database() from opening it before the path is set.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        m_openError = db.lastError().text();
        return false;
    }
    // Reading the schema touches the file header: a file that is not a database, or whose first
    // pages are damaged, fails here with SQLITE_NOTADB (26) or SQLITE_CORRUPT (11).
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            const QString code = q.lastError().nativeErrorCode();
            *damaged = code == QLatin1String("26") || code == QLatin1String("11");
            m_openError = q.lastError().text();
            // The query must let go of the file before the connection closes, because moveAside
            // may rename the file next.
            q.finish();
            db.close();
            return false;
        }
    }
    // The statements stop at the first failure. FULL here must match the initial value of
    // m_syncSetting, or useDurability would skip a switch that is needed.
    const bool ok = exec(db, QStringLiteral("PRAGMA journal_mode=WAL")) &&
                    exec(db, QStringLiteral("PRAGMA synchronous=FULL")) &&
                    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT)"));
    if (!ok) {
        m_openError = db.lastError().text();
        if (m_openError.trimmed().isEmpty())
            m_openError = QStringLiteral("the file could not be prepared");
        db.close();
    }
    return ok;
}

// Kept for inspection under another name, never deleted: what waited in it may still be read out.
void LocalStorage::moveAside(const QString &reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString target = m_path + QStringLiteral(".damaged-") + stamp;
    qWarning().noquote() << "[localStorage] The file is damaged (" + reason + "); kept as" << target
                         << "and a fresh one is made";
    // If the rename fails, m_keptAside stays empty, the second open meets the same file and the
    // store normally ends up in memory.
    if (!QFile::rename(m_path, target))
        return;
    // SQLite finds these companions by the file's name: left behind, an old -wal would sit beside
    // the fresh file, and the kept copy could lack its latest commits.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(m_path + suffix))
            QFile::rename(m_path + suffix, target + suffix);
    }
    m_keptAside = target;
}

QString LocalStorage::startupReport() const
{
    // Tested first because both can hold, when the damaged file was moved but the fresh one would
    // not open.
    if (failedToOpen())
        return QStringLiteral("The storage for this app on this computer could not be opened (%1). Changes made "
                              "while the service cannot be reached cannot be kept until this is fixed.")
            .arg(m_openError);
    if (wasReplaced())
        return QStringLiteral("The storage for this app on this computer was damaged and has been replaced with a "
                              "fresh one (the damaged copy is kept as %1). Changes made before may not have been "
                              "sent to the service: please check them.")
            .arg(QFileInfo(m_keptAside).fileName());
    return {};
}

LocalStorage::~LocalStorage()
{
    m_upsert.reset(); // a statement outlives no connection
    if (m_connection.isEmpty())
        return;
    {
        // The handle lives in its own block because removeDatabase must run when no QSqlDatabase
        // copy of the connection is left.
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
    // A failed query and a missing key look the same to the caller: nullopt.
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
                // Replaced in place, so the key keeps its first-written position, as the upsert
                // does in the file.
                entry.second = value;
                return true;
            }
        }
        m_memory.append({key, value});
        return true;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    useDurability(db, durability);
    return upsert(db, key, value);
}

// In WAL mode a commit without its own sync is still atomic; the next synced commit (or
// checkpoint) takes it to the disk in order. A failed switch is tried again at the next write.
void LocalStorage::useDurability(QSqlDatabase &db, Durability durability)
{
    if (durability == m_syncSetting)
        return;
    const bool relaxed = durability == Durability::Relaxed;
    if (exec(db, relaxed ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL")))
        m_syncSetting = durability;
}

bool LocalStorage::upsert(QSqlDatabase &db, const QString &key, const QString &value)
{
    if (!m_upsert) {
        // Kept for later writes; a failed prepare is dropped again below, so the next write starts
        // afresh.
        m_upsert = std::make_unique<QSqlQuery>(db);
        // An upsert keeps the row (and so the key's first-written order) of an existing key.
        if (!m_upsert->prepare(QStringLiteral(
                "INSERT INTO kv(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"))) {
            m_lastError = m_upsert->lastError().text();
            m_upsert.reset();
            qWarning().noquote() << "[localStorage] Could not write" << key << ":" << m_lastError;
            return false;
        }
    }
    QSqlQuery &q = *m_upsert;
    q.bindValue(0, key);
    q.bindValue(1, value);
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
    return removeItem(key, Durability::Flushed);
}

// True means the removal ran, not that the key existed. A key removed and written again gets a new
// entry, so it moves to the end of keys().
bool LocalStorage::removeItem(const QString &key, Durability durability)
{
    if (m_connection.isEmpty()) {
        m_memory.removeIf([&](const auto &e) { return e.first == key; });
        return true;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    useDurability(db, durability);
    QSqlQuery q(db);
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
    // An upsert leaves rowid alone, so ordering by it gives first-written order; a failed query
    // gives an empty list.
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

/*
 * Keeps cache entries and their bodies in a SQLite file, written by one worker thread and read by
 * a second connection on the caller's side. Writes, clears and the index read become numbered
 * operations in a mutex-guarded queue, which workerLoop takes in batches and applies in one
 * transaction each. The outcome returns to the store's own thread as a queued call that advances
 * m_applied, emits writesApplied and wakes the coroutines in waitFor. readBody bypasses the queue
 * and reads directly, so it sees only what has been committed. The worker opens, migrates or
 * replaces the file before it takes any operation.
 */
#include "OfflineDeviceStore.h"

#include "Json.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's connection names are global to the process, and adding a name again replaces the earlier
// connection, so each store takes its own number.
QAtomicInt g_serial;

// A null QString binds as SQL NULL; the columns hold empty text instead.
QString nonNull(const QString &s)
{
    // The cachedAt and endpoint columns are NOT NULL, so a bound NULL would make the insert fail.
    return s.isNull() ? QString(u""_s) : s;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// An entry as the first file layout kept it: one JSON text {"cachedAt","endpoint","data"}.
struct OldRecord {
    QString cachedAt;
    QString endpoint;
    QByteArray body;
};

// A JSON string starting at pos; pos moves past it.
std::optional<QString> takeString(const QByteArray &text, qsizetype &pos)
{
    if (pos >= text.size() || text.at(pos) != '"')
        return std::nullopt;
    // Text without a backslash is copied out directly; only text with an escape pays for the JSON
    // parser.
    bool escaped = false;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\') {
            escaped = true;
            // Skips the escaped character, so the inner quote of "a\"b" does not end the string.
            ++i;
            continue;
        }
        if (c != '"')
            continue;
        const QByteArray literal = text.mid(pos, i + 1 - pos);
        pos = i + 1;
        if (!escaped)
            return QString::fromUtf8(literal.mid(1, literal.size() - 2));
        const std::optional<QJsonValue> v = json::parse(literal);
        if (!v || !v->isString())
            return std::nullopt;
        return v->toString();
    }
    return std::nullopt;
}

// Moves pos past the literal on a match and leaves it alone otherwise.
bool takeLiteral(const QByteArray &text, qsizetype &pos, const char *literal)
{
    const qsizetype n = qsizetype(qstrlen(literal));
    if (text.mid(pos, n) != literal)
        return false;
    pos += n;
    return true;
}

std::optional<OldRecord> decodeOldRecord(const QByteArray &text)
{
    // The layout that version wrote takes no parsing of the body.
    qsizetype pos = 0;
    // Cuts the body out by position: {"cachedAt":"T","endpoint":"/a","data":[1]} yields the body
    // [1], the bytes between the data label and the last brace. The bound on pos demands at least
    // one byte of body.
    if (takeLiteral(text, pos, "{\"cachedAt\":")) {
        std::optional<QString> cachedAt = takeString(text, pos);
        std::optional<QString> endpoint;
        if (cachedAt && takeLiteral(text, pos, ",\"endpoint\":"))
            endpoint = takeString(text, pos);
        if (endpoint && takeLiteral(text, pos, ",\"data\":") && text.endsWith('}') && pos < text.size() - 1)
            return OldRecord{*cachedAt, *endpoint, text.mid(pos, text.size() - 1 - pos)};
    }
    // Any other layout: read it whole.
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // Text that is not a JSON object gives no record, and the migration counts it as dropped. An
    // object without data gets the body null.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    return OldRecord{o.value(u"cachedAt"_s).toString(), o.value(u"endpoint"_s).toString(),
                     OfflineDeviceStore::encodeBody(o.value(u"data"_s))};
}

} // namespace

// The writer thread's connection and its prepared statements.
class OfflineDeviceStore::Connection {
public:
    // Must run on the thread that will use it, since Qt ties a connection to the thread that
    // created it; workerLoop therefore builds it.
    explicit Connection(const QString &name, const QString &path)
        : db(QSqlDatabase::addDatabase(u"QSQLITE"_s, name))
    {
        db.setDatabaseName(path);
    }

    // The tables must exist first, because SQLite checks a statement against the schema when
    // preparing it. If one fails, tryOpen closes the connection, so an open connection means that
    // all four statements are usable, and the operations test just that.
    bool prepare(QString *error)
    {
        const auto make = [&](std::unique_ptr<QSqlQuery> &q, const QString &sql) {
            q = std::make_unique<QSqlQuery>(db);
            if (q->prepare(sql))
                return true;
            *error = q->lastError().text();
            return false;
        };
        return make(putEntry, u"INSERT OR REPLACE INTO entries(key, cachedAt, endpoint, type) VALUES(?, ?, ?, ?)"_s) &&
               make(putBody, u"INSERT OR REPLACE INTO bodies(key, data) VALUES(?, ?)"_s) &&
               make(removeEntry, u"DELETE FROM entries WHERE key = ?"_s) &&
               make(removeBody, u"DELETE FROM bodies WHERE key = ?"_s);
    }

    void close()
    {
        // The statements go before the close, as they still refer to the connection.
        putEntry.reset();
        putBody.reset();
        removeEntry.reset();
        removeBody.reset();
        db.close();
    }

    // Declared before the statements, so that it is destroyed after them.
    QSqlDatabase db;
    std::unique_ptr<QSqlQuery> putEntry, putBody, removeEntry, removeBody;
};

// Runs the store's workerLoop on its own thread. The store is not owned here and outlives the
// thread, because its destructor waits for it.
class OfflineDeviceStore::Worker : public QThread {
public:
    explicit Worker(OfflineDeviceStore *store) : m_store(store) {}
    void run() override { m_store->workerLoop(); }

private:
    OfflineDeviceStore *m_store;
};

OfflineDeviceStore::OfflineDeviceStore(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_connection(u"korvex-offline-%1"_s.arg(g_serial.fetchAndAddRelaxed(1)))
{
    // Started last: the loop begins at once and reads the path and connection name set above.
    m_thread = new Worker(this);
    m_thread->start();
}

// Operations already queued are still applied, as the loop ends only when stopping is set and the
// queue is empty. Their reports are not delivered any more, being queued calls to an object that
// is going away.
OfflineDeviceStore::~OfflineDeviceStore()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
    // Comes after the wait, when the worker has released its connection; Qt expects nothing to use
    // a connection that is being removed.
    QSqlDatabase::removeDatabase(m_connection);
    if (m_readerTried) {
        // The statement is dropped before its connection is closed and removed.
        m_readBody.reset();
        QSqlDatabase::database(m_connection + u"-read"_s, false).close();
        QSqlDatabase::removeDatabase(m_connection + u"-read"_s);
    }
}

// The number is taken and the operation queued under one lock, so queue order equals number order.
// Waiting for a number thus means waiting for everything issued up to it.
quint64 OfflineDeviceStore::enqueue(std::function<bool(Connection &)> apply)
{
    QMutexLocker lock(&m_mutex);
    const quint64 seq = ++m_issued;
    m_queue.push_back(Op{seq, std::move(apply)});
    m_wake.wakeOne();
    return seq;
}

// Called on the worker thread. The queued call moves the work to the store's thread, where
// m_applied is also read, so it needs no lock.
void OfflineDeviceStore::markApplied(quint64 seq, QList<quint64> failed)
{
    QMetaObject::invokeMethod(
        this,
        [this, seq, failed = std::move(failed)] {
            if (seq > m_applied)
                m_applied = seq;
            // The owner learns what reached the file before any waiter resumes.
            Q_EMIT writesApplied(seq, failed);
            m_wakeup.wakeAll();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> OfflineDeviceStore::waitFor(quint64 seq)
{
    // Checked again after each wake, since every batch and the open report wake all waiters: a
    // waiter for 7 woken by a batch ending at 5 waits on. A number already applied returns without
    // suspending.
    while (m_applied < seq)
        co_await m_wakeup.wait();
}

void OfflineDeviceStore::workerLoop()
{
    auto holder = std::make_unique<Connection>(m_connection, m_path);
    Connection &c = *holder;
    // Opened before anything else is applied, so every operation sees the outcome.
    const bool ok = openDatabase(c);
    // Queued before any batch is reported, so whoever has waited for an operation also finds the
    // open outcome set.
    QMetaObject::invokeMethod(
        this,
        [this, ok] {
            m_openOutcome = ok;
            m_wakeup.wakeAll();
        },
        Qt::QueuedConnection);
    for (;;) {
        std::deque<Op> batch;
        {
            QMutexLocker lock(&m_mutex);
            // The loop also covers wakes that come without work.
            while (m_queue.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_queue.empty() && m_stopping)
                break;
            // Takes the whole queue and releases the lock before touching the disk, so enqueue
            // does not wait for a write.
            batch.swap(m_queue);
        }
        // One transaction for the batch: an entry and its body reach the file together or not at all.
        const bool transaction = c.db.isOpen() && c.db.transaction();
        QList<quint64> failed;
        // Failures are collected in queue order, hence ascending, as the binary search in
        // OfflineCache::onWritesApplied requires. One failed operation does not stop the others of
        // the batch.
        for (Op &op : batch) {
            if (!op.apply(c))
                failed.append(op.seq);
        }
        // A failed commit undoes operations that had succeeded on their own, so the whole batch is
        // reported as failed.
        if (transaction && !c.db.commit()) {
            qWarning().noquote() << "[offlineCache] Device write failed:" << c.db.lastError().text();
            c.db.rollback();
            failed.clear();
            for (const Op &op : batch)
                failed.append(op.seq);
        }
        // The batch is not empty here, and its last number is its highest. Failed operations count
        // as applied too, so waiters do not hang on them.
        markApplied(batch.back().seq, std::move(failed));
    }
    c.close();
    holder.reset();
}

namespace {

// Column 1 of table_info is the column's name. A table that does not exist gives no rows and so
// false, which keeps a new file out of the migration.
bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q(db);
    if (!q.exec(u"PRAGMA table_info(%1)"_s.arg(table)))
        return false;
    while (q.next()) {
        if (q.value(1).toString() == column)
            return true;
    }
    return false;
}

// The first layout kept each entry as one JSON text in entries(key, value). Its rows move, in their
// order, into the two tables of today in one transaction; a row that cannot be read is dropped.
bool migrateOneTextLayout(QSqlDatabase &db, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // Takes the message before the rollback, which brings back the old table under its old name.
    const auto fail = [&](const QSqlQuery &q) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    };
    QSqlQuery q(db);
    // The old table gives up its name first, so that the new one can be called entries.
    if (!q.exec(u"ALTER TABLE entries RENAME TO entries_old"_s) ||
        !q.exec(u"CREATE TABLE entries(key TEXT PRIMARY KEY, cachedAt TEXT NOT NULL, endpoint TEXT NOT NULL, "
                "type INTEGER NOT NULL)"_s) ||
        !q.exec(u"CREATE TABLE IF NOT EXISTS bodies(key TEXT PRIMARY KEY, data BLOB NOT NULL)"_s))
        return fail(q);
    QSqlQuery entry(db), body(db), old(db);
    if (!entry.prepare(u"INSERT OR REPLACE INTO entries(key, cachedAt, endpoint, type) VALUES(?, ?, ?, ?)"_s))
        return fail(entry);
    if (!body.prepare(u"INSERT OR REPLACE INTO bodies(key, data) VALUES(?, ?)"_s))
        return fail(body);
    old.setForwardOnly(true);
    // The cast hands over the raw bytes, which decodeOldRecord cuts by position. Ordering by rowid
    // gives the new rows the order of the old ones.
    if (!old.exec(u"SELECT key, CAST(value AS BLOB) FROM entries_old ORDER BY rowid"_s))
        return fail(old);
    qsizetype moved = 0, dropped = 0;
    while (old.next()) {
        const std::optional<OldRecord> r = decodeOldRecord(old.value(1).toByteArray());
        if (!r) {
            ++dropped;
            continue;
        }
        const QString key = old.value(0).toString();
        entry.bindValue(0, key);
        entry.bindValue(1, nonNull(r->cachedAt));
        entry.bindValue(2, nonNull(r->endpoint));
        // The type is stored beside the entry, so the index can answer for it without reading the
        // body.
        entry.bindValue(3, int(OfflineDeviceStore::typeOfText(r->body)));
        body.bindValue(0, key);
        body.bindValue(1, r->body);
        if (!entry.exec())
            return fail(entry);
        if (!body.exec())
            return fail(body);
        ++moved;
    }
    // next() returns false both at the end and on an error. Without this check a read broken off
    // halfway would go on to drop the old table with rows not yet moved.
    if (old.lastError().isValid())
        return fail(old);
    // SQLite refuses to drop a table while a statement is still reading from it.
    old.finish();
    if (!q.exec(u"DROP TABLE entries_old"_s) || !q.exec(u"PRAGMA user_version = 2"_s))
        return fail(q);
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    qInfo().noquote() << "[offlineCache] Device store moved to the indexed layout:" << moved << "entries," << dropped
                      << "unreadable dropped";
    return true;
}

} // namespace

// Makes one attempt to open the file, bring its layout up to date and prepare the statements. Each
// failure leaves the connection closed and the message in error; damaged is set only when the
// first read shows a broken file.
bool OfflineDeviceStore::tryOpen(Connection &c, QString *error, bool *damaged)
{
    QSqlDatabase &db = c.db;
    *damaged = false;
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // Reading the schema touches the file header: a file that is not a database, or whose first
    // pages are damaged, fails here with SQLITE_NOTADB (26) or SQLITE_CORRUPT (11).
    QSqlQuery q(db);
    if (!q.exec(u"SELECT count(*) FROM sqlite_master"_s) || !q.next()) {
        const QString code = q.lastError().nativeErrorCode();
        *damaged = code == u"26"_s || code == u"11"_s;
        *error = q.lastError().text();
        q.finish();
        db.close();
        return false;
    }
    q.finish();
    // No memory mapping: a mapped file keeps every page a read touched (and its neighbours) counted
    // as this process's memory; SQLite's own page cache is bounded.
    exec(db, u"PRAGMA mmap_size=0"_s);
    // With WAL the reading connection can work while the worker writes. NORMAL syncs less often: a
    // power cut may lose the latest commits but does not corrupt the file.
    if (!exec(db, u"PRAGMA journal_mode=WAL"_s, error) || !exec(db, u"PRAGMA synchronous=NORMAL"_s, error)) {
        db.close();
        return false;
    }
    // Has to come before the tables are created: IF NOT EXISTS would accept the old entries table
    // as it is, without the columns the statements need.
    if (hasColumn(db, u"entries"_s, u"value"_s) && !migrateOneTextLayout(db, error)) {
        db.close();
        return false;
    }
    if (!exec(db,
              u"CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY, cachedAt TEXT NOT NULL, "
              "endpoint TEXT NOT NULL, type INTEGER NOT NULL)"_s,
              error) ||
        !exec(db, u"CREATE TABLE IF NOT EXISTS bodies(key TEXT PRIMARY KEY, data BLOB NOT NULL)"_s, error) ||
        !exec(db, u"PRAGMA user_version = %1"_s.arg(kSchemaVersion), error)) {
        db.close();
        return false;
    }
    if (!c.prepare(error)) {
        c.close();
        return false;
    }
    return true;
}

// When this returns false the connection is closed, so each later write reports failure and
// OfflineCache keeps those bodies in memory.
bool OfflineDeviceStore::openDatabase(Connection &c)
{
    if (m_path.isEmpty()) {
        qWarning().noquote() << "[offlineCache] Device store unavailable, using memory only: no file";
        return false;
    }
    QString error;
    bool damaged = false;
    if (tryOpen(c, &error, &damaged))
        return true;
    // A damaged file is kept for inspection under another name, never deleted, and a fresh one
    // takes its place. A file that cannot be opened at all is left alone.
    if (damaged && QFileInfo(m_path).isFile()) {
        moveAside(error);
        // SQLite creates the missing file on opening, so the second attempt starts from an empty
        // database.
        if (tryOpen(c, &error, &damaged))
            return true;
    }
    qWarning().noquote() << "[offlineCache] Device store unavailable, using memory only:" << error;
    return false;
}

void OfflineDeviceStore::moveAside(const QString &reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s);
    const QString target = m_path + u".corrupt-"_s + stamp;
    qWarning().noquote() << "[offlineCache] Device store is damaged (" + reason + "); kept as" << target
                         << "and a fresh one is made";
    // tryOpen has closed the connection by now, so the file is not renamed under an open handle of
    // this store.
    QFile::rename(m_path, target);
    // SQLite finds its log and shared-memory files by name. Left behind, they would be taken for
    // the fresh file's own, and the kept copy would lack the changes still in its log.
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(m_path + suffix))
            QFile::rename(m_path + suffix, target + suffix);
    }
}

QByteArray OfflineDeviceStore::encodeBody(const QJsonValue &data)
{
    // Lists and records, nearly every body, go to UTF-8 text directly: the detour through a QString
    // held the text twice more, and its UTF-8 conversion reserves three bytes per character.
    if (data.isObject())
        return QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
    if (data.isArray())
        return QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact);
    // Single values cannot be the top level of a QJsonDocument. Undefined becomes the text null,
    // in line with the type put records for it.
    return json::stringify(data.isUndefined() ? QJsonValue(QJsonValue::Null) : data).toUtf8();
}

// Looks only at the first character that is not white space and does not check the rest: " [1]" is
// an Array. Empty or blank text counts as Null.
QJsonValue::Type OfflineDeviceStore::typeOfText(const QByteArray &text)
{
    for (const char c : text) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            continue;
        case '{':
            return QJsonValue::Object;
        case '[':
            return QJsonValue::Array;
        case '"':
            return QJsonValue::String;
        case 't':
        case 'f':
            return QJsonValue::Bool;
        case 'n':
            return QJsonValue::Null;
        // A valid JSON value that starts with none of the above is a number, beginning with a
        // digit or a minus sign.
        default:
            return QJsonValue::Double;
        }
    }
    return QJsonValue::Null;
}

quint64 OfflineDeviceStore::put(const QString &key, const QString &cachedAt, const QString &endpoint,
                                const QJsonValue &data)
{
    const QJsonValue::Type type = data.isUndefined() ? QJsonValue::Null : data.type();
    // Encoding happens on the writer thread: the caller only pays for the queue.
    return enqueue([key, cachedAt, endpoint, type, data](Connection &c) {
        // A false here puts the number on the failed list, which tells OfflineCache to keep the
        // body itself.
        if (!c.db.isOpen())
            return false;
        c.putEntry->bindValue(0, key);
        c.putEntry->bindValue(1, nonNull(cachedAt));
        c.putEntry->bindValue(2, nonNull(endpoint));
        c.putEntry->bindValue(3, int(type));
        c.putBody->bindValue(0, key);
        c.putBody->bindValue(1, encodeBody(data));
        // The result is kept in a variable instead of returned at once, so that the body is also
        // unbound below after a failed write.
        bool written = true;
        for (QSqlQuery *q : {c.putEntry.get(), c.putBody.get()}) {
            if (!q->exec()) {
                qWarning().noquote() << "[offlineCache] Device write failed:" << q->lastError().text();
                written = false;
                break;
            }
        }
        // A prepared statement keeps its bound values until the next bind: without this the last body
        // written (the whole student directory, often) stayed in memory for as long as the app ran.
        c.putBody->bindValue(1, QByteArray());
        return written;
    });
}

// Queued like a write, so it removes what earlier puts stored while a later put of the same key
// stands.
quint64 OfflineDeviceStore::remove(const QString &key)
{
    return enqueue([key](Connection &c) {
        if (!c.db.isOpen())
            return false;
        for (QSqlQuery *q : {c.removeEntry.get(), c.removeBody.get()}) {
            q->bindValue(0, key);
            if (!q->exec()) {
                qWarning().noquote() << "[offlineCache] Device write failed:" << q->lastError().text();
                return false;
            }
        }
        return true;
    });
}

QCoro::Task<void> OfflineDeviceStore::clear()
{
    // The delete takes its place in the queue when clear is called: earlier puts are erased, later
    // ones are kept.
    const quint64 seq = enqueue([](Connection &c) {
        if (!c.db.isOpen())
            return false;
        QString error;
        if (!exec(c.db, u"DELETE FROM entries"_s, &error) || !exec(c.db, u"DELETE FROM bodies"_s, &error)) {
            qWarning().noquote() << "[offlineCache] Device clear failed:" << error;
            return false;
        }
        return true;
    });
    // Completes after a failed delete as well, which is only logged.
    co_await waitFor(seq);
}

QCoro::Task<void> OfflineDeviceStore::flush()
{
    quint64 seq;
    {
        QMutexLocker lock(&m_mutex);
        // Fixes the target now, so writes issued during the wait do not prolong it.
        seq = m_issued;
    }
    co_await waitFor(seq);
}

QCoro::Task<bool> OfflineDeviceStore::opened()
{
    // The outcome is unset until the worker has reported, which tells "not known yet" apart from
    // "failed".
    while (!m_openOutcome)
        co_await m_wakeup.wait();
    co_return *m_openOutcome;
}

// Goes through the queue, so the rows reflect the writes issued before it.
QCoro::Task<QList<CacheIndexRow>> OfflineDeviceStore::readIndex()
{
    const quint64 seq = enqueue([this](Connection &c) {
        QList<CacheIndexRow> rows;
        if (c.db.isOpen()) {
            QSqlQuery q(c.db);
            q.setForwardOnly(true);
            if (q.exec(u"SELECT key, cachedAt, endpoint, type FROM entries ORDER BY rowid"_s)) {
                while (q.next()) {
                    rows.append(CacheIndexRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                              QJsonValue::Type(q.value(3).toInt())});
                }
            }
            // A failed read is only logged, and the caller gets the rows read up to then, possibly
            // none.
            if (q.lastError().isValid())
                qWarning().noquote() << "[offlineCache] Device read failed:" << q.lastError().text();
        }
        // Posted before the batch is reported, and queued calls to one object arrive in order, so
        // m_readRows is filled when waitFor returns.
        QMetaObject::invokeMethod(
            this, [this, rows = std::move(rows)]() mutable { m_readRows = std::move(rows); }, Qt::QueuedConnection);
        return true;
    });
    co_await waitFor(seq);
    // Moves the rows out, so the store does not keep a second copy of the index.
    co_return std::exchange(m_readRows, {});
}

bool OfflineDeviceStore::openReader()
{
    // Opened at most once: after a failure m_readBody stays null and later reads fail at once,
    // without repeating the attempt or its warning.
    if (m_readerTried)
        return bool(m_readBody);
    m_readerTried = true;
    // A connection of its own, because the worker's may be used only on the worker thread.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection + u"-read"_s);
    db.setDatabaseName(m_path);
    // A short wait only: WAL readers are not blocked by the writer, and this runs on the UI thread.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=200"_s);
    if (!db.open()) {
        qWarning().noquote() << "[offlineCache] Device store cannot be read:" << db.lastError().text();
        return false;
    }
    exec(db, u"PRAGMA mmap_size=0"_s);
    exec(db, u"PRAGMA cache_size=-1024"_s); // KiB: the bodies read recently are kept parsed anyway
    // Makes SQLite reject changes through this connection, leaving the worker as the only writer.
    exec(db, u"PRAGMA query_only=1"_s);
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(u"SELECT data FROM bodies WHERE key = ?"_s)) {
        qWarning().noquote() << "[offlineCache] Device store cannot be read:" << q->lastError().text();
        return false;
    }
    // Set only after every step has succeeded, so a non-null statement means the reader is usable.
    m_readBody = std::move(q);
    return true;
}

OfflineDeviceStore::BodyRead OfflineDeviceStore::readBody(const QString &key, QByteArray *text)
{
    // Covers both an open still under way and one that failed. It also ensures that the tables
    // exist before the reader prepares its statement. Failed rather than Missing matters to
    // OfflineCache, which drops an entry on Missing but keeps it on Failed.
    if (m_openOutcome != true || !openReader())
        return BodyRead::Failed;
    QSqlQuery &q = *m_readBody;
    q.bindValue(0, key);
    // Stands only when the query ran without error and found no row.
    BodyRead outcome = BodyRead::Missing;
    if (!q.exec()) {
        qWarning().noquote() << "[offlineCache] Device read failed:" << q.lastError().text();
        outcome = BodyRead::Failed;
    } else if (q.next()) {
        *text = q.value(0).toByteArray();
        outcome = BodyRead::Found;
    } else if (q.lastError().isValid()) {
        qWarning().noquote() << "[offlineCache] Device read failed:" << q.lastError().text();
        outcome = BodyRead::Failed;
    }
    // Ends the read transaction: the next read sees the writes applied since.
    q.finish();
    return outcome;
}

} // namespace korvex

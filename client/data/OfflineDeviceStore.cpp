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

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QAtomicInt g_serial;

bool exec(QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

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
    // The open attempt is the first operation, so every later one sees its outcome.
    enqueue([this](QSqlDatabase &db) {
        const bool ok = openDatabase(db);
        QMetaObject::invokeMethod(
            this, [this, ok] { m_openOutcome = ok; }, Qt::QueuedConnection);
    });
    m_thread = new Worker(this);
    m_thread->start();
}

OfflineDeviceStore::~OfflineDeviceStore()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
    QSqlDatabase::removeDatabase(m_connection);
}

quint64 OfflineDeviceStore::enqueue(std::function<void(QSqlDatabase &)> apply)
{
    QMutexLocker lock(&m_mutex);
    const quint64 seq = ++m_issued;
    m_queue.push_back(Op{seq, std::move(apply)});
    m_wake.wakeOne();
    return seq;
}

void OfflineDeviceStore::markApplied(quint64 seq)
{
    QMetaObject::invokeMethod(
        this,
        [this, seq] {
            if (seq > m_applied)
                m_applied = seq;
            m_wakeup.wakeAll();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> OfflineDeviceStore::waitFor(quint64 seq)
{
    while (m_applied < seq)
        co_await m_wakeup.wait();
}

void OfflineDeviceStore::workerLoop()
{
    std::optional<QSqlDatabase> holder;
    {
        holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        holder->setDatabaseName(m_path);
    }
    QSqlDatabase &db = *holder;
    for (;;) {
        std::deque<Op> batch;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_queue.empty() && m_stopping)
                break;
            batch.swap(m_queue);
        }
        const bool open = db.isOpen();
        const bool transaction = open && batch.size() > 1 && db.transaction();
        quint64 last = 0;
        for (Op &op : batch) {
            op.apply(db);
            last = op.seq;
        }
        if (transaction && !db.commit()) {
            qWarning().noquote() << "[offlineCache] Device write failed:" << db.lastError().text();
            db.rollback();
        }
        markApplied(last);
    }
    db.close();
    holder.reset();
}

bool OfflineDeviceStore::tryOpen(QSqlDatabase &db, QString *error, bool *damaged)
{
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
    // Mapping the file lets the start-up read take cached bodies straight from the page cache.
    exec(db, u"PRAGMA mmap_size=268435456"_s);
    if (!exec(db, u"PRAGMA journal_mode=WAL"_s, error) || !exec(db, u"PRAGMA synchronous=NORMAL"_s, error) ||
        !exec(db, u"CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY, value TEXT)"_s, error) ||
        !exec(db, u"PRAGMA user_version = %1"_s.arg(kSchemaVersion), error)) {
        db.close();
        return false;
    }
    return true;
}

bool OfflineDeviceStore::openDatabase(QSqlDatabase &db)
{
    if (m_path.isEmpty()) {
        qWarning().noquote() << "[offlineCache] Device store unavailable, using memory only: no file";
        return false;
    }
    QString error;
    bool damaged = false;
    if (tryOpen(db, &error, &damaged))
        return true;
    // A damaged file is kept for inspection under another name, never deleted, and a fresh one
    // takes its place. A file that cannot be opened at all is left alone.
    if (damaged && QFileInfo(m_path).isFile()) {
        moveAside(error);
        if (tryOpen(db, &error, &damaged))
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
    QFile::rename(m_path, target);
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(m_path + suffix))
            QFile::rename(m_path + suffix, target + suffix);
    }
}

void OfflineDeviceStore::put(const QString &key, const CachedResponse &entry)
{
    // Encoding happens on the writer thread: the caller only pays for the queue.
    enqueue([key, entry](QSqlDatabase &db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        q.prepare(u"INSERT OR REPLACE INTO entries(key, value) VALUES(?, ?)"_s);
        q.addBindValue(key);
        q.addBindValue(QString::fromUtf8(encode(entry)));
        if (!q.exec())
            qWarning().noquote() << "[offlineCache] Device write failed:" << q.lastError().text();
    });
}

QCoro::Task<void> OfflineDeviceStore::clear()
{
    const quint64 seq = enqueue([](QSqlDatabase &db) {
        if (!db.isOpen())
            return;
        QString error;
        if (!exec(db, u"DELETE FROM entries"_s, &error))
            qWarning().noquote() << "[offlineCache] Device clear failed:" << error;
    });
    co_await waitFor(seq);
}

QCoro::Task<void> OfflineDeviceStore::flush()
{
    quint64 seq;
    {
        QMutexLocker lock(&m_mutex);
        seq = m_issued;
    }
    co_await waitFor(seq);
}

QCoro::Task<bool> OfflineDeviceStore::opened()
{
    while (!m_openOutcome)
        co_await m_wakeup.wait();
    co_return *m_openOutcome;
}

QCoro::Task<CacheRows> OfflineDeviceStore::readAll()
{
    const quint64 seq = enqueue([this](QSqlDatabase &db) {
        CacheRows rows;
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // As bytes: the stored UTF-8 text is taken without a round trip through UTF-16.
            if (q.exec(u"SELECT key, CAST(value AS BLOB) FROM entries ORDER BY rowid"_s)) {
                while (q.next()) {
                    if (std::optional<CacheSlot> entry = decode(q.value(1).toByteArray()))
                        rows.append({q.value(0).toString(), std::move(*entry)});
                }
            }
            if (q.lastError().isValid())
                qWarning().noquote() << "[offlineCache] Device read failed:" << q.lastError().text();
        }
        QMetaObject::invokeMethod(
            this, [this, rows = std::move(rows)]() mutable { m_readRows = std::move(rows); }, Qt::QueuedConnection);
    });
    co_await waitFor(seq);
    co_return std::exchange(m_readRows, {});
}

QByteArray OfflineDeviceStore::encode(const CachedResponse &entry)
{
    QByteArray out = "{\"cachedAt\":";
    out += json::stringify(QJsonValue(entry.cachedAt)).toUtf8();
    out += ",\"endpoint\":";
    out += json::stringify(QJsonValue(entry.endpoint)).toUtf8();
    out += ",\"data\":";
    out += json::stringify(entry.data.isUndefined() ? QJsonValue(QJsonValue::Null) : entry.data).toUtf8();
    out += '}';
    return out;
}

namespace {

// A JSON string starting at pos; pos moves past it.
std::optional<QString> takeString(const QByteArray &text, qsizetype &pos)
{
    if (pos >= text.size() || text.at(pos) != '"')
        return std::nullopt;
    bool escaped = false;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\') {
            escaped = true;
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

bool takeLiteral(const QByteArray &text, qsizetype &pos, const char *literal)
{
    const qsizetype n = qsizetype(qstrlen(literal));
    if (text.mid(pos, n) != literal)
        return false;
    pos += n;
    return true;
}

} // namespace

std::optional<CacheSlot> OfflineDeviceStore::decode(const QByteArray &text)
{
    qsizetype pos = 0;
    CacheSlot slot;
    if (takeLiteral(text, pos, "{\"cachedAt\":")) {
        std::optional<QString> cachedAt = takeString(text, pos);
        std::optional<QString> endpoint;
        if (cachedAt && takeLiteral(text, pos, ",\"endpoint\":"))
            endpoint = takeString(text, pos);
        if (endpoint && takeLiteral(text, pos, ",\"data\":") && text.endsWith('}') && pos < text.size() - 1) {
            slot.cachedAt = *cachedAt;
            slot.endpoint = *endpoint;
            slot.dataText = text.mid(pos, text.size() - 1 - pos);
            return slot;
        }
    }
    // Any other layout: read it whole.
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    slot.data = o.value(u"data"_s);
    slot.cachedAt = o.value(u"cachedAt"_s).toString();
    slot.endpoint = o.value(u"endpoint"_s).toString();
    return slot;
}

} // namespace korvex

/*
 * Keeps a school's JSON records in one SQLite file and answers reads from a memory copy filled
 * once by open(), which must succeed before other calls. Writes go to the file first and touch
 * memory only when that worked, so a failed write leaves readers with the old state. A rising
 * sequence number, shared by all collections, fixes the listing order and survives a restart.
 * Generated ids come from a separate counter kept in the meta table.
 */
#include "DocumentStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace korvex::sandbox {

DocumentStore::~DocumentStore()
{
    // The name is set at the start of open(), so an empty one means there is no connection to
    // release.
    if (m_connection.isEmpty())
        return;
    {
        // The inner block ends the life of this handle before removeDatabase(), which expects no
        // handle to the connection to remain. The false argument keeps Qt from reopening a closed
        // connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool DocumentStore::open(const QString &file, QString *error)
{
    // Qt keeps connections in a process-wide registry by name, so a fresh UUID lets several stores
    // be open at once without replacing each other's connection.
    m_connection = QStringLiteral("sandbox-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // The statements run in order on each open, and IF NOT EXISTS lets an existing file pass
    // through unchanged. The primary key on (collection, id) is what makes INSERT OR REPLACE in
    // writeRow() overwrite a record instead of adding a second row.
    const QStringList setup = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                       "seq INTEGER NOT NULL, doc TEXT NOT NULL, PRIMARY KEY (collection, id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
    };
    for (const QString &sql : setup) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    // Loading has to wait until the tables exist, since it reads both of them.
    load();
    return true;
}

QSqlDatabase DocumentStore::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void DocumentStore::load()
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT collection, id, seq, doc FROM records ORDER BY seq"));
    while (q.next()) {
        const QString collection = q.value(0).toString();
        const QString id = q.value(1).toString();
        const qint64 seq = q.value(2).toLongLong();
        auto &c = m_collections[collection];
        c.order.emplace(seq, id);
        c.byId.insert(id, {seq, QJsonDocument::fromJson(q.value(3).toByteArray()).object()});
        // Later inserts continue above the highest stored sequence: with rows 3 and 8 in the file,
        // the next insert gets 9.
        m_seq = std::max(m_seq, seq);
    }
    // A new file has no such key; meta() then returns an empty string, which converts to 0, so
    // numbering starts at 1.
    m_idCounter = meta(QStringLiteral("idCounter")).toULongLong();
}

QString DocumentStore::newId()
{
    // Time-ordered like the service's own identifiers, and unique without a random source so the
    // same seed gives the same identifiers.
    ++m_idCounter;
    // Saving the counter on each call lets a reopened file carry on from the last number used.
    setMeta(QStringLiteral("idCounter"), QString::number(m_idCounter));
    // The number is padded to 18 hex digits after the six-character prefix, 24 in all: counter 26
    // ends in 1a after sixteen zeros.
    return QStringLiteral("65f0a0%1").arg(m_idCounter, 18, 16, QLatin1Char('0'));
}

QString DocumentStore::nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool DocumentStore::writeRow(const QString &collection, const QString &id, qint64 seq, const QJsonObject &doc)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO records (collection, id, seq, doc) VALUES (?, ?, ?, ?)"));
    q.addBindValue(collection);
    q.addBindValue(id);
    q.addBindValue(seq);
    q.addBindValue(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    if (!q.exec()) {
        qWarning("[sandbox] store write failed: %s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// An `_id` or time already in the document is kept. If the file write fails, the result is an
// empty object and memory is unchanged; the sequence number taken is skipped, which does no harm
// because only the order of the numbers matters.
QJsonObject DocumentStore::insert(const QString &collection, QJsonObject doc)
{
    QString id = doc.value(QStringLiteral("_id")).toString();
    if (id.isEmpty()) {
        id = newId();
        doc.insert(QStringLiteral("_id"), id);
    }
    const QString now = nowIso();
    if (!doc.contains(QStringLiteral("createdAt")))
        doc.insert(QStringLiteral("createdAt"), now);
    if (!doc.contains(QStringLiteral("updatedAt")))
        doc.insert(QStringLiteral("updatedAt"), now);
    const qint64 seq = ++m_seq;
    if (!writeRow(collection, id, seq, doc))
        return {};
    auto &c = m_collections[collection];
    // Inserting an existing id replaces that record and moves it to the end of the list. Without
    // dropping the old sequence entry, find() would return the record twice.
    if (auto it = c.byId.find(id); it != c.byId.end())
        c.order.erase(it->first);
    c.order.emplace(seq, id);
    c.byId.insert(id, {seq, doc});
    return doc;
}

// The given document replaces the stored one whole, so a field the caller leaves out is lost. The
// record keeps its sequence number and with it its place in lists.
bool DocumentStore::update(const QString &collection, const QJsonObject &docIn)
{
    const QString id = docIn.value(QStringLiteral("_id")).toString();
    auto cit = m_collections.find(collection);
    if (cit == m_collections.end())
        return false;
    auto it = cit->byId.find(id);
    if (it == cit->byId.end())
        return false;
    QJsonObject doc = docIn;
    // Clients tell by this time whether a record changed since they read it: two changes within
    // one millisecond must still differ.
    QDateTime stamp = QDateTime::currentDateTimeUtc();
    const QDateTime before =
        QDateTime::fromString(it->second.value(QStringLiteral("updatedAt")).toString(), Qt::ISODateWithMs);
    // This also covers a clock that was set back. A record stamped at .123 and changed again in
    // the same millisecond gets .124.
    if (before.isValid() && stamp <= before)
        stamp = before.addMSecs(1);
    doc.insert(QStringLiteral("updatedAt"), stamp.toString(Qt::ISODateWithMs));
    if (!writeRow(collection, id, it->first, doc))
        return false;
    it->second = doc;
    return true;
}

bool DocumentStore::remove(const QString &collection, const QString &id)
{
    auto cit = m_collections.find(collection);
    if (cit == m_collections.end())
        return false;
    auto it = cit->byId.find(id);
    if (it == cit->byId.end())
        return false;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("DELETE FROM records WHERE collection = ? AND id = ?"));
    q.addBindValue(collection);
    q.addBindValue(id);
    if (!q.exec())
        return false;
    // The sequence number is read through the iterator, so this must come before the iterator is
    // erased.
    cit->order.erase(it->first);
    cit->byId.erase(it);
    return true;
}

QJsonObject DocumentStore::get(const QString &collection, const QString &id) const
{
    auto cit = m_collections.constFind(collection);
    if (cit == m_collections.cend())
        return {};
    auto it = cit->byId.constFind(id);
    return it == cit->byId.cend() ? QJsonObject() : it->second;
}

bool DocumentStore::contains(const QString &collection, const QString &id) const
{
    auto cit = m_collections.constFind(collection);
    return cit != m_collections.cend() && cit->byId.contains(id);
}

QList<QJsonObject> DocumentStore::all(const QString &collection) const
{
    return find(collection, {});
}

QList<QJsonObject> DocumentStore::find(const QString &collection, const Predicate &pred) const
{
    QList<QJsonObject> out;
    auto cit = m_collections.constFind(collection);
    if (cit == m_collections.cend())
        return out;
    for (const auto &[seq, id] : cit->order) {
        // value() returns a temporary pair; binding a reference to its member keeps it alive for
        // the loop body.
        const QJsonObject &doc = cit->byId.value(id).second;
        if (!pred || pred(doc))
            out.append(doc);
    }
    return out;
}

QJsonObject DocumentStore::findOne(const QString &collection, const Predicate &pred) const
{
    auto cit = m_collections.constFind(collection);
    if (cit == m_collections.cend())
        return {};
    for (const auto &[seq, id] : cit->order) {
        const QJsonObject &doc = cit->byId.value(id).second;
        if (!pred || pred(doc))
            return doc;
    }
    return {};
}

int DocumentStore::count(const QString &collection, const Predicate &pred) const
{
    auto cit = m_collections.constFind(collection);
    if (cit == m_collections.cend())
        return 0;
    // Without a predicate the hash size is the answer. With one, the hash is walked directly,
    // since order does not affect a count.
    if (!pred)
        return int(cit->byId.size());
    int n = 0;
    for (const auto &entry : cit->byId) {
        if (pred(entry.second))
            ++n;
    }
    return n;
}

// Calls may nest: only the outermost begin() opens a transaction and only the matching last
// commit() ends it. Two begins and two commits take the depth through 1, 2, 1, 0, and the file
// commits at 0.
bool DocumentStore::begin()
{
    if (m_txDepth++ > 0)
        return true;
    return database().transaction();
}

bool DocumentStore::commit()
{
    // A commit without a begin does nothing and reports success.
    if (m_txDepth == 0 || --m_txDepth > 0)
        return true;
    return database().commit();
}

QString DocumentStore::meta(const QString &key) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

void DocumentStore::setMeta(const QString &key, const QString &value)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    q.exec();
}

} // namespace korvex::sandbox

/*
 * Keeps the last answer stored under a key for offline lookup, split between an index in memory
 * and bodies that live in OfflineDeviceStore. A put records the index entry, queues the device
 * write and holds the body until the store's report reaches onWritesApplied. A lookup finds its
 * entry in the index, then takes the body from the held ones, the recently read ones or the
 * device, in that order. hydrate loads the stored index before it takes over legacy entries, and
 * clearAll empties memory, device and legacy keys while a read under way is told to discard its
 * rows.
 */
#include "OfflineCache.h"

#include "HeapTrim.h"
#include "LocalStorage.h"
#include "OfflineDeviceStore.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops the query, so "/a?x=1" and "/a?x=2" both belong to endpoint "/a".
QString endpointOf(const QString &path)
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

QJsonValue::Type typeOfValue(const QJsonValue &data)
{
    // Undefined is stored, and read back, as null.
    return data.isUndefined() ? QJsonValue::Null : data.type();
}

std::optional<QJsonValue> parseBody(const QByteArray &text)
{
    // The first character picks the parser: QJsonDocument holds only an object or an array at the
    // top level, so plain strings, numbers, booleans and null go to json::parse.
    const QJsonValue::Type type = OfflineDeviceStore::typeOfText(text);
    if (type != QJsonValue::Object && type != QJsonValue::Array)
        return json::parse(text);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

} // namespace

OfflineCache::OfflineCache(LocalStorage *localStorage, QString devicePath, QObject *parent)
    : QObject(parent), m_localStorage(localStorage), m_devicePath(std::move(devicePath)),
      m_recent(kDefaultRecentBudget)
{
}

OfflineCache::~OfflineCache() = default;

QString OfflineCache::keyFor(const QString &path, const OrderedRecord &params)
{
    // The order of the params is part of the key: the same params in another order make another
    // entry.
    return path + QLatin1Char(':') + json::stringify(params);
}

QString OfflineCache::nowIso()
{
    // Fixed width and in UTC, so comparing two of these texts as strings orders them by time,
    // which getLatestForEndpoint relies on.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

OfflineDeviceStore *OfflineCache::device()
{
    // Tried once per run, so the warning for an empty path appears once. The signal is connected
    // before any write can be queued, so no report is missed.
    if (!m_deviceTried) {
        m_deviceTried = true;
        if (!m_devicePath.isEmpty()) {
            m_device = std::make_unique<OfflineDeviceStore>(m_devicePath);
            connect(m_device.get(), &OfflineDeviceStore::writesApplied, this, &OfflineCache::onWritesApplied);
        } else {
            qWarning().noquote() << "[offlineCache] Device store unavailable, using memory only: no device file";
        }
    }
    return m_device.get();
}

// Does not open the store itself, so it is also true before the first call to device().
bool OfflineCache::isMemoryOnly() const
{
    return !m_device || m_device->isOpen() == false;
}

// An id is a position in m_endpoints. The list only grows until clearAll empties it together with
// the entries that refer to it.
int OfflineCache::endpointId(const QString &endpoint)
{
    const auto it = m_endpointIds.constFind(endpoint);
    if (it != m_endpointIds.constEnd())
        return *it;
    const int id = int(m_endpoints.size());
    m_endpoints.append(endpoint);
    m_endpointIds.insert(endpoint, id);
    return id;
}

void OfflineCache::store(const QString &key, const QString &cachedAt, const QString &endpoint, QJsonValue::Type type)
{
    const int id = endpointId(endpoint);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        Entry &e = m_entries[*it];
        e.cachedAt = cachedAt;
        e.endpoint = id;
        e.type = type;
        return;
    }
    // The size before the append is the new entry's position: with three entries present, the new
    // one is at 3.
    m_index.insert(key, m_entries.size());
    m_entries.append(Entry{key, cachedAt, id, type});
}

void OfflineCache::write(const QString &key, const QString &cachedAt, const QString &endpoint, const QJsonValue &data)
{
    // An older body read earlier must not answer for this one.
    m_recent.remove(key);
    // Without a device store the number stays 0, which no report matches, so the body stays in
    // memory for the run.
    quint64 seq = 0;
    if (OfflineDeviceStore *d = device()) {
        seq = d->put(key, cachedAt, endpoint, data);
        m_inFlight.insert(seq, key);
    }
    m_held.insert(key, Held{data, seq});
    store(key, cachedAt, endpoint, typeOfValue(data));
}

void OfflineCache::onWritesApplied(quint64 upTo, const QList<quint64> &failed)
{
    bool released = false;
    // One report covers a whole batch, and the map is sorted by write number: with 4, 5 and 7 in
    // flight, a report up to 5 settles 4 and 5 and leaves 7.
    while (!m_inFlight.isEmpty() && m_inFlight.firstKey() <= upTo) {
        const auto first = m_inFlight.begin();
        const quint64 seq = first.key();
        const QString key = first.value();
        m_inFlight.erase(first);
        const auto held = m_held.find(key);
        // Replaced by a later write, or cleared since.
        if (held == m_held.end() || held->seq != seq)
            continue;
        // The binary search needs ascending numbers; the store's writer lists failures in the
        // order the writes were issued.
        if (std::binary_search(failed.cbegin(), failed.cend(), seq))
            held->seq = 0; // the store lacks it: memory keeps it for the rest of the run
        else {
            m_held.erase(held); // the store is the copy from now on
            released = true;
        }
    }
    // A body let go here may have been the last holder of a large parsed answer.
    if (released)
        heaptrim::soon();
}

void OfflineCache::put(const QString &key, const QJsonValue &data, const QString &path)
{
    // Tells hydrate that the row it is about to receive for this key is older than this put.
    if (m_hydrating)
        m_putDuringRead.insert(key);
    write(key, nowIso(), endpointOf(path), data);
}

std::optional<QJsonValue> OfflineCache::bodyOf(const QString &key) const
{
    // Asked first because the device may still have the previous body of this key, or none.
    if (const auto held = m_held.constFind(key); held != m_held.constEnd())
        return held->data;
    if (const QJsonValue *recent = m_recent.find(key))
        return *recent;
    if (!m_device)
        return std::nullopt;
    QByteArray text;
    switch (m_device->readBody(key, &text)) {
    case OfflineDeviceStore::BodyRead::Found:
        if (std::optional<QJsonValue> body = parseBody(text)) {
            // A text of 100,000 bytes weighs 600,000. Under the default budget of 4,194,304, a
            // text above 699,050 bytes is returned but not kept.
            m_recent.insert(key, *body, text.size() * kParsedBytesPerTextByte);
            return body;
        }
        qWarning().noquote() << "[offlineCache] Entry" << key << "has a damaged body in the device store; dropped";
        break;
    case OfflineDeviceStore::BodyRead::Missing:
        qWarning().noquote() << "[offlineCache] Entry" << key << "has no body in the device store; dropped";
        break;
    case OfflineDeviceStore::BodyRead::Failed:
        return std::nullopt; // logged by the store; the entry may read another time
    }
    // Nothing can answer for this entry any more. The lookups are const towards their callers, but
    // an entry without a body is not a state worth keeping.
    const_cast<OfflineCache *>(this)->forget(key);
    return std::nullopt;
}

// Removes the entry from the index, from memory and, by a queued delete, from the device. A write
// of it still in flight is skipped in onWritesApplied, which finds no held body.
void OfflineCache::forget(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return;
    const qsizetype at = *it;
    m_index.erase(it);
    m_entries.removeAt(at);
    // Entries behind the gap move up by one, so their positions are rewritten: after removing b
    // from a, b, c, the position of c goes from 2 to 1.
    for (qsizetype i = at; i < m_entries.size(); ++i)
        m_index[m_entries.at(i).key] = i;
    m_recent.remove(key);
    m_held.remove(key);
    if (m_device)
        m_device->remove(key);
}

std::optional<CachedResponse> OfflineCache::getExact(const QString &key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    const Entry e = m_entries.at(*it);
    std::optional<QJsonValue> body = bodyOf(key);
    if (!body)
        return std::nullopt;
    return CachedResponse{std::move(*body), e.cachedAt, m_endpoints.at(e.endpoint)};
}

std::optional<CachedResponse> OfflineCache::getLatestForEndpoint(const QString &path) const
{
    const QString endpoint = endpointOf(path);
    const auto id = m_endpointIds.constFind(endpoint);
    if (id == m_endpointIds.constEnd())
        return std::nullopt;
    // An entry whose body cannot be read drops out, and the next newest answers.
    for (;;) {
        const Entry *candidate = nullptr;
        for (const Entry &e : m_entries) {
            if (e.endpoint != *id)
                continue;
            // Strictly greater, so the first of several equal times in list order stays the
            // candidate.
            if (!candidate || e.cachedAt > candidate->cachedAt)
                candidate = &e;
        }
        if (!candidate)
            return std::nullopt;
        // A copy, because bodyOf may call forget, which removes the entry from m_entries and goes
        // on using the key it was given.
        const Entry found = *candidate;
        if (std::optional<QJsonValue> body = bodyOf(found.key))
            return CachedResponse{std::move(*body), found.cachedAt, endpoint};
    }
}

std::optional<QJsonValue::Type> OfflineCache::typeOf(const QString &key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries.at(*it).type;
}

bool OfflineCache::holdsBodyInMemory(const QString &key) const
{
    return m_held.contains(key) || m_recent.contains(key);
}

QStringList OfflineCache::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out.append(e.key);
    return out;
}

QCoro::Task<void> OfflineCache::hydrate()
{
    if (OfflineDeviceStore *d = device()) {
        m_hydrating = true;
        m_putDuringRead.clear();
        m_clearedDuringRead = false;
        // The read waits in the same queue as the writes, so the rows already include puts issued
        // before it.
        const QList<CacheIndexRow> rows = co_await d->readIndex();
        m_hydrating = false;
        // The device copy overwrites what this run put before the read began. A put made while the
        // read was under way is newer than anything the read saw, and a clear made meanwhile
        // (sign-out) must not be undone by it.
        const QSet<QString> newer = std::exchange(m_putDuringRead, {});
        if (!m_clearedDuringRead) {
            m_entries.reserve(m_entries.size() + rows.size());
            m_index.reserve(m_entries.size() + rows.size());
            for (const CacheIndexRow &row : rows) {
                if (newer.contains(row.key))
                    continue;
                // A body the store could not take stays as this run wrote it.
                if (const auto held = m_held.constFind(row.key); held != m_held.constEnd() && held->seq == 0)
                    continue;
                // Rows arrive in file order and new keys are appended in that order.
                store(row.key, row.cachedAt, row.endpoint, row.type);
            }
        }
    }
    migrateLegacy();
}

void OfflineCache::migrateLegacy()
{
    if (!m_localStorage)
        return;
    const QStringList legacyKeys = m_localStorage->keysWithPrefix(kLegacyPrefix);
    for (const QString &localKey : legacyKeys) {
        const std::optional<QString> text = m_localStorage->getItem(localKey);
        // Removed before it is parsed, so an unreadable entry stops the migration once and the
        // next start goes on with those behind it.
        m_localStorage->removeItem(localKey);
        if (!text || text->isEmpty())
            continue;
        const QString key = localKey.mid(kLegacyPrefix.size());
        // An entry already in the index wins over its legacy counterpart, which is gone from local
        // storage by now.
        if (m_index.contains(key))
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            // What follows stays in local storage for the next start.
            qWarning().noquote() << "[offlineCache] Legacy entry" << key << "is not valid JSON; migration stopped";
            return;
        }
        const QJsonObject o = doc.object();
        // Uses write rather than put, so that the entry keeps its own cachedAt and endpoint
        // instead of getting the present time.
        write(key, o.value(u"cachedAt"_s).toString(), o.value(u"endpoint"_s).toString(), o.value(u"data"_s));
    }
}

// Memory is emptied before the first wait, so lookups miss as soon as the call is made.
QCoro::Task<void> OfflineCache::clearAll()
{
    ++m_generation;
    m_entries.clear();
    m_index.clear();
    m_endpointIds.clear();
    m_endpoints.clear();
    m_held.clear();
    m_inFlight.clear();
    m_recent.clear();
    // The rows hydrate is waiting for may predate this clear; the flag makes it ignore them all.
    if (m_hydrating) {
        m_putDuringRead.clear();
        m_clearedDuringRead = true;
    }
    // A put made while this waits is queued behind the delete and therefore survives it.
    if (OfflineDeviceStore *d = device())
        co_await d->clear();
    if (m_localStorage) {
        const QStringList legacyKeys = m_localStorage->keysWithPrefix(kLegacyPrefix);
        for (const QString &k : legacyKeys)
            m_localStorage->removeItem(k);
    }
}

QCoro::Task<void> OfflineCache::flush()
{
    // The store emits writesApplied before it wakes waiters, so bodies that reached the file are
    // already released from memory when this completes.
    if (OfflineDeviceStore *d = device())
        co_await d->flush();
}

} // namespace korvex

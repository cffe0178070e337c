#include "OfflineCache.h"

#include "LocalStorage.h"
#include "OfflineDeviceStore.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString endpointOf(const QString &path)
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

} // namespace

OfflineCache::OfflineCache(LocalStorage *localStorage, QString devicePath, QObject *parent)
    : QObject(parent), m_localStorage(localStorage), m_devicePath(std::move(devicePath))
{
}

OfflineCache::~OfflineCache() = default;

QString OfflineCache::keyFor(const QString &path, const OrderedRecord &params)
{
    return path + QLatin1Char(':') + json::stringify(params);
}

QString OfflineCache::nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

OfflineDeviceStore *OfflineCache::device()
{
    if (!m_deviceTried) {
        m_deviceTried = true;
        if (!m_devicePath.isEmpty()) {
            m_device = std::make_unique<OfflineDeviceStore>(m_devicePath);
        } else {
            qWarning().noquote() << "[offlineCache] Device store unavailable, using memory only: no device file";
        }
    }
    return m_device.get();
}

bool OfflineCache::isMemoryOnly() const
{
    return !m_device || m_device->isOpen() == false;
}

void OfflineCache::store(const QString &key, CacheSlot entry)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_entries[*it].second = std::move(entry);
        return;
    }
    m_index.insert(key, m_entries.size());
    m_entries.append({key, std::move(entry)});
}

void OfflineCache::put(const QString &key, const QJsonValue &data, const QString &path)
{
    CacheSlot slot{nowIso(), endpointOf(path), data, {}};
    if (m_hydrating)
        m_putDuringRead.insert(key);
    if (OfflineDeviceStore *d = device())
        d->put(key, CachedResponse{data, slot.cachedAt, slot.endpoint});
    store(key, std::move(slot));
}

std::optional<CachedResponse> OfflineCache::getExact(const QString &key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries.at(*it).second.toResponse();
}

std::optional<CachedResponse> OfflineCache::getLatestForEndpoint(const QString &path) const
{
    const QString endpoint = endpointOf(path);
    const CacheSlot *candidate = nullptr;
    for (const auto &[key, entry] : m_entries) {
        if (entry.endpoint != endpoint)
            continue;
        if (!candidate || entry.cachedAt > candidate->cachedAt)
            candidate = &entry;
    }
    if (!candidate)
        return std::nullopt;
    return candidate->toResponse();
}

QStringList OfflineCache::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto &e : m_entries)
        out.append(e.first);
    return out;
}

QCoro::Task<void> OfflineCache::hydrate()
{
    if (OfflineDeviceStore *d = device()) {
        m_hydrating = true;
        m_putDuringRead.clear();
        m_clearedDuringRead = false;
        const CacheRows rows = co_await d->readAll();
        m_hydrating = false;
        // The device copy overwrites what this run put before the read began. A put made while the
        // read was under way is newer than anything the read saw, and a clear made meanwhile
        // (sign-out) must not be undone by it.
        const QSet<QString> newer = std::exchange(m_putDuringRead, {});
        if (!m_clearedDuringRead) {
            for (const auto &[key, entry] : rows) {
                if (!newer.contains(key))
                    store(key, entry);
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
        m_localStorage->removeItem(localKey);
        if (!text || text->isEmpty())
            continue;
        const QString key = localKey.mid(kLegacyPrefix.size());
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
        CachedResponse entry{o.value(u"data"_s), o.value(u"cachedAt"_s).toString(), o.value(u"endpoint"_s).toString()};
        if (OfflineDeviceStore *d = device())
            d->put(key, entry);
        store(key, CacheSlot{entry.cachedAt, entry.endpoint, entry.data, {}});
    }
}

QCoro::Task<void> OfflineCache::clearAll()
{
    ++m_generation;
    m_entries.clear();
    m_index.clear();
    if (m_hydrating) {
        m_putDuringRead.clear();
        m_clearedDuringRead = true;
    }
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
    if (OfflineDeviceStore *d = device())
        co_await d->flush();
}

} // namespace korvex

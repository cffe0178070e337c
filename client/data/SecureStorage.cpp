/*
 * Keeps secrets by awaiting a host command for each operation, with a table in memory behind it. A
 * write reaches that table only when there is no host or the host reports a failure. A read asks
 * the host first, then the table, then the legacy entry in local storage, and a removal goes
 * through all three.
 */
#include "SecureStorage.h"

#include "LocalStorage.h"
#include "host/Host.h"

#include <QDebug>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {
// Braced initialiser lists inside coroutine bodies trip GCC 12, so arguments are built here.
QJsonObject keyArgs(const QString &key)
{
    QJsonObject args;
    args.insert(u"key"_s, key);
    return args;
}
} // namespace

SecureStorage::SecureStorage(Host *host, LocalStorage *localStorage) : m_host(host), m_localStorage(localStorage) {}

void SecureStorage::dropLegacy(const QString &key)
{
    if (m_localStorage)
        m_localStorage->removeItem(kLegacyPrefix + key);
}

QCoro::Task<bool> SecureStorage::set(QString key, QString value)
{
    if (Host *host = m_host.data()) {
        QJsonObject args;
        args.insert(u"key"_s, key);
        args.insert(u"value"_s, value);
        const std::weak_ptr<char> alive = m_life;
        const CommandResult r = co_await host->invoke(u"secure_set"_s, args);
        // From here on only the local answer may be used, because the table and the local storage
        // pointer are members.
        if (alive.expired())
            co_return r.ok;
        if (r.ok) {
            // A copy left by an earlier failed write must go, or get would return that old value
            // when the keychain cannot be read.
            m_fallback.remove(key);
            dropLegacy(key);
            co_return true;
        }
        qWarning().noquote() << u"[secureStorage] Failed to store \"%1\" in native OS keychain:"_s.arg(key)
                             << r.error;
    }
    m_fallback.insert(key, value);
    // The table is lost at exit, so a remaining legacy entry would bring an older value back after
    // a restart.
    dropLegacy(key);
    co_return true;
}

QCoro::Task<std::optional<QString>> SecureStorage::get(QString key)
{
    if (Host *host = m_host.data()) {
        const std::weak_ptr<char> alive = m_life;
        const CommandResult r = co_await host->invoke(u"secure_get"_s, keyArgs(key));
        if (r.ok && r.value.isString())
            co_return r.value.toString();
        if (alive.expired())
            co_return std::nullopt;
        // A successful answer without a string counts as no entry: no warning, but the search goes
        // on.
        if (!r.ok) {
            qWarning().noquote()
                << u"[secureStorage] Failed to read \"%1\" from native OS keychain:"_s.arg(key) << r.error;
        }
    }
    if (auto it = m_fallback.constFind(key); it != m_fallback.constEnd())
        co_return *it;
    if (m_localStorage) {
        if (auto stored = m_localStorage->getItem(kLegacyPrefix + key))
            co_return *stored;
    }
    co_return std::nullopt;
}

QCoro::Task<void> SecureStorage::remove(QString key)
{
    if (Host *host = m_host.data()) {
        const std::weak_ptr<char> alive = m_life;
        const CommandResult r = co_await host->invoke(u"secure_delete"_s, keyArgs(key));
        if (alive.expired())
            co_return;
        if (!r.ok) {
            qWarning().noquote()
                << u"[secureStorage] Failed to delete \"%1\" from native OS keychain:"_s.arg(key) << r.error;
        }
    }
    m_fallback.remove(key);
    dropLegacy(key);
}

} // namespace korvex

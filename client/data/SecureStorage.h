#pragma once

#include <QHash>

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "host/Host.h"

#include <memory>
#include <optional>

namespace korvex {

class LocalStorage;

// Short secrets by key: in the operating system's keychain through the host's commands, and in a
// table held in memory when there is no host or the keychain fails. Secrets are never written to
// disk outside the keychain; entries an earlier installation left in local storage are still read
// and removed, but never written.
class SecureStorage {
public:
    static inline const QString kLegacyPrefix = QStringLiteral("korvex-secure-fallback:");

    SecureStorage(Host *host, LocalStorage *localStorage);
    SecureStorage(const SecureStorage &) = delete;
    SecureStorage &operator=(const SecureStorage &) = delete;

    // Always answers true: the value is in the keychain or in the fallback table.
    QCoro::Task<bool> set(QString key, QString value);
    QCoro::Task<std::optional<QString>> get(QString key);
    QCoro::Task<void> remove(QString key);

    // Tests and the root may hand over or withdraw the host; it is looked at on every call.
    void setHost(Host *host) { m_host = host; }

private:
    void dropLegacy(const QString &key);

    QPointer<Host> m_host;
    LocalStorage *m_localStorage;
    QHash<QString, QString> m_fallback;
    // Expires with this object: a keychain answer that comes after the storage was destroyed (at
    // sign-out or shut-down) must not touch it.
    std::shared_ptr<char> m_life = std::make_shared<char>();
};

} // namespace korvex

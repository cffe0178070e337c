#pragma once

#include "host/Host.h"

#include <chrono>

namespace QKeychain {
class Job;
}

namespace korvex {

// The operating system's credential store: one entry per key under the service
// "com.korvex.desktop", the key as account, the value as UTF-8 text. No copy is kept here.
class Keychain {
public:
    static constexpr auto kDefaultTimeout = std::chrono::milliseconds(10000);
    explicit Keychain(QString service, std::chrono::milliseconds timeout = kDefaultTimeout);

    // Each answers null on success (set, delete) or the text or null (get), otherwise an error text.
    QCoro::Task<CommandResult> set(QString key, QString value);
    QCoro::Task<CommandResult> get(QString key);
    QCoro::Task<CommandResult> remove(QString key);

    // The command dispatch of the three keychain commands, with their argument checks.
    QCoro::Task<CommandResult> dispatch(QString command, QJsonObject args);

    const QString &service() const { return m_service; }
    // A job waited its whole bound without an answer: every later command of this run fails at once
    // (the callers fall back) instead of waiting the bound again.
    bool isUnresponsive() const { return m_unresponsive; }

private:
    QCoro::Task<bool> finish(QKeychain::Job *job);

    QString m_service;
    std::chrono::milliseconds m_timeout;
    bool m_unresponsive = false;
};

} // namespace korvex

#pragma once

#include "host/Host.h"
#include "host/Keychain.h"

namespace korvex::test {

// The real host, with its keychain commands sent to a service name of the test's own, so that runs
// side by side on one Secret Service never see each other's session secrets.
class IsolatedHost : public Host {
public:
    explicit IsolatedHost(const QString &service) : m_keychain(service) {}
    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override
    {
        return m_keychain.dispatch(std::move(command), std::move(args));
    }

private:
    Keychain m_keychain;
};

} // namespace korvex::test

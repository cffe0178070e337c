#pragma once

#include "NetworkMonitor.h"

#include <QNetworkInformation>

namespace korvex {

// The operating system's view through QNetworkInformation. Without a backend the machine counts as
// online: the service's own answers then decide the offline mode.
class SystemNetworkMonitor : public NetworkMonitor {
    Q_OBJECT
public:
    explicit SystemNetworkMonitor(QObject *parent = nullptr);
    bool isOnline() const override;

private:
    void attach();
    void follow(QNetworkInformation::Reachability reachability);

    bool m_online = true;
};

} // namespace korvex

#include "SystemNetworkMonitor.h"

#include <QNetworkInformation>

namespace korvex {

SystemNetworkMonitor::SystemNetworkMonitor(QObject *parent) : NetworkMonitor(parent)
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    auto apply = [this](QNetworkInformation::Reachability r) {
        // Unknown counts as online: only a definite "disconnected" takes the client offline.
        const bool nowOnline = r != QNetworkInformation::Reachability::Disconnected;
        if (nowOnline == m_online)
            return;
        m_online = nowOnline;
        if (m_online)
            Q_EMIT online();
        else
            Q_EMIT offline();
    };
    m_online = info->reachability() != QNetworkInformation::Reachability::Disconnected;
    connect(info, &QNetworkInformation::reachabilityChanged, this, apply);
}

bool SystemNetworkMonitor::isOnline() const
{
    return m_online;
}

} // namespace korvex

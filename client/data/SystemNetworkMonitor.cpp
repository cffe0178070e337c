#include "SystemNetworkMonitor.h"

#include <QNetworkInformation>
#include <QTimer>

namespace korvex {

SystemNetworkMonitor::SystemNetworkMonitor(QObject *parent) : NetworkMonitor(parent)
{
    // Loading the platform's backend takes about 10 ms (a plugin and its first answer): it is done at
    // the event loop's first turn, which the start spends waiting for the keychain anyway. Until then
    // the machine counts as online, as it does without a backend.
    QTimer::singleShot(0, this, &SystemNetworkMonitor::attach);
}

void SystemNetworkMonitor::attach()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemNetworkMonitor::follow);
    follow(info->reachability());
}

void SystemNetworkMonitor::follow(QNetworkInformation::Reachability reachability)
{
    // Unknown counts as online: only a definite "disconnected" takes the client offline.
    const bool nowOnline = reachability != QNetworkInformation::Reachability::Disconnected;
    if (nowOnline == m_online)
        return;
    m_online = nowOnline;
    if (m_online)
        Q_EMIT online();
    else
        Q_EMIT offline();
}

bool SystemNetworkMonitor::isOnline() const
{
    return m_online;
}

} // namespace korvex

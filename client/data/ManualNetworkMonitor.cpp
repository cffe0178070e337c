/*
 * Keeps a network state set by hand and signals its changes.
 */
#include "ManualNetworkMonitor.h"

namespace korvex {

ManualNetworkMonitor::ManualNetworkMonitor(bool initiallyOnline, QObject *parent)
    : NetworkMonitor(parent), m_online(initiallyOnline)
{
}

void ManualNetworkMonitor::setOnline(bool value)
{
    if (value == m_online)
        return;
    // Stored before the signal, so a directly connected slot that asks isOnline sees the new
    // state.
    m_online = value;
    if (value)
        Q_EMIT online();
    else
        Q_EMIT offline();
}

} // namespace korvex

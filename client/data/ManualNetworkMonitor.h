#pragma once

#include "NetworkMonitor.h"

namespace korvex {

// A network state set by hand (tests, tools). setOnline emits online()/offline() on a change only.
class ManualNetworkMonitor : public NetworkMonitor {
    Q_OBJECT
public:
    explicit ManualNetworkMonitor(bool initiallyOnline = true, QObject *parent = nullptr);
    bool isOnline() const override { return m_online; }
    void setOnline(bool value);

private:
    bool m_online;
};

} // namespace korvex

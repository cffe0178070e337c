#pragma once

#include <QObject>

namespace korvex {

// Whether the operating system reports a network, and its online and offline events.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isOnline() const = 0;

Q_SIGNALS:
    void online();
    void offline();
};

} // namespace korvex

#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvex::sandbox {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop (a self-pipe), so shutdown runs the
// normal destructors and the store closes its file cleanly.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    void onReadable();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace korvex::sandbox

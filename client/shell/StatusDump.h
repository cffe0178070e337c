#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace korvex {

class AppRoot;

// Development builds only (the host enables it from KORVEX_STATUS_DUMP): writes what the window
// shows about the session and the connection (the screen, the top bar's school and pill, the status
// bar's words, the dashboard's figures) to a JSON file whenever that changes, so end-to-end runs of
// the real binary can watch it without reading pixels.
class StatusDump : public QObject {
    Q_OBJECT
public:
    StatusDump(AppRoot *root, QString path, int intervalMs = 100);

    // The texts as a JSON document.
    static QByteArray snapshot(const AppRoot *root);

private:
    void write();

    AppRoot *m_root;
    QString m_path;
    QByteArray m_last;
    QTimer m_timer;
};

} // namespace korvex

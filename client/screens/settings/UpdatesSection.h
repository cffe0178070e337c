#pragma once

#include "data/UpdateManager.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvex {

class Pulse;

// Application updates as the update manager sees them: the running version, the last check, the
// state of a found release or a download, and what the update channel is.
class UpdatesSection : public QWidget {
    Q_OBJECT
public:
    UpdatesSection(UpdateManager *updates, QWidget *parent = nullptr);

    // "v" and the version of the running application.
    static QString runningVersionText();

    QPushButton *checkButton() const { return m_check; }
    QPushButton *installButton() const { return m_install; }
    QPushButton *retryButton() const { return m_retry; }
    QString versionText() const;
    QString lastCheckedText() const;
    QString pillText() const;
    QString statusText() const;
    QString notesText() const;
    int progressValue() const;
    bool isPillPulsing() const;

private:
    QWidget *buildHeader();
    QWidget *buildStatusCard();
    QWidget *buildStaticCards();
    void showState();
    void check();
    void install();
    void turnSpinner();

    QPointer<UpdateManager> m_updates;
    UpdateManager::Status m_lastStatus = UpdateManager::Status::Idle;
    UpdateManager::Status m_failedStep = UpdateManager::Status::Idle; // Idle: none yet
    QPushButton *m_check = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_lastChecked = nullptr;
    QLabel *m_pill = nullptr;
    Pulse *m_pillPulse = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_notes = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_retry = nullptr;
    QTimer *m_spinner = nullptr;
    int m_spinAngle = 0;
};

} // namespace korvex

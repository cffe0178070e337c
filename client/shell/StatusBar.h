#pragma once

#include "StatusTexts.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QTimer;

namespace korvex {

class MutationQueue;
class PendingChangesPanel;
class Pulse;
class SchoolStore;
class ShellSync;

// The 30 px strip at the bottom of the workspace: connection, API address, last sync, the
// pending-changes button with its panel, and the update indicator.
class StatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kApiMinWidth = 640;
    static constexpr int kCheckNoteMs = 6000;
    static inline const QString kLatestVersion = QStringLiteral("You have the latest version.");
    static inline const QString kCheckFailed = QStringLiteral("Could not check for updates: ");

    // panelHost: the widget the pending-changes panel floats over (the workspace).
    StatusBar(SchoolStore *school, MutationQueue *queue, ShellSync *sync, QString baseUrl, QWidget *panelHost,
              QWidget *parent = nullptr);

    QLabel *connectionLabel() const { return m_connection; }
    QLabel *apiLabel() const { return m_api; }
    QLabel *lastSyncLabel() const { return m_lastSync; }
    QPushButton *pendingButton() const { return m_pending; }
    QPushButton *updateButton() const { return m_update; }
    // Made when first opened (or asked for).
    PendingChangesPanel *panel() const;
    QLabel *checkNote() const { return m_checkNote; }
    Pulse *updatePulse() const { return m_updatePulse; }
    bool isPanelOpen() const;

public Q_SLOTS:
    void togglePanel();
    // Hides the panel; the focus, when it was inside, goes back to the pending-changes button.
    void closePanel(Qt::FocusReason reason = Qt::PopupFocusReason);
    // The update manager's status word and the version it found.
    void setUpdateState(const QString &status, const QString &version);
    // What an update check the user asked for came to when it found nothing to install: shown beside
    // the version text for a few seconds.
    void showCheckNote(const QString &text, bool failed);

Q_SIGNALS:
    void openUpdateDialogRequested();
    void updateCheckRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void placePanel();

    SchoolStore *m_school;
    MutationQueue *m_queue;
    QString m_baseUrl;
    QWidget *m_panelHost;
    QLabel *m_dot;
    QLabel *m_connection;
    QLabel *m_apiCaption;
    QLabel *m_api;
    QLabel *m_lastSync;
    QPushButton *m_pending;
    QLabel *m_pendingDot;
    QLabel *m_pendingText;
    QPushButton *m_update;
    PendingChangesPanel *m_panel = nullptr;
    ShellSync *m_sync = nullptr;
    QLabel *m_checkNote;
    QTimer *m_checkNoteTimer;
    Pulse *m_blink;
    Pulse *m_updatePulse;
    statustext::UpdateIndicator m_indicator;
};

} // namespace korvex

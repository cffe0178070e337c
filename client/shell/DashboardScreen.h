#pragma once

#include "ScreenContext.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;

namespace korvex {

class ClassDistributionPanel;
class ElidedLabel;
class ErrorBanner;
class RoleHome;
class SummaryCard;

// The screen of the "dashboard" tab (and of every tab id without a screen of its own): greeting,
// connection and sync state, four figures, the class distribution and shortcuts. Every figure comes
// from the school context store; the screen itself only asks for the overview once when shown.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // Below this width the cards stand two by two and the panels one above the other.
    static constexpr int kNarrowWidth = 960;

    DashboardScreen(const ScreenContext &context, QString baseUrl, QWidget *parent = nullptr);
    bool isNarrow() const { return m_narrow; }

    QPushButton *syncNowButton() const { return m_syncNow; }
    bool isSyncing() const { return m_syncing; }
    SummaryCard *card(const QString &tabId) const;
    ClassDistributionPanel *distribution() const { return m_distribution; }
    ErrorBanner *errorBanner() const { return m_error; }
    RoleHome *roleHome() const { return m_home; } // null for roles whose home is the overview
    QWidget *offlineStrip() const { return m_offlineStrip; }
    QWidget *onlineStrip() const { return m_onlineStrip; }
    QLabel *label(const char *objectName) const;

public Q_SLOTS:
    void syncNow();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width the window offers: the content area's viewport, which may be narrower than the
    // dashboard when its four-in-a-row cards hold it wider.
    int availableWidth() const;
    QWidget *buildHeader();
    QWidget *buildStrips();
    QWidget *buildCards();
    QWidget *buildQuickOperations();
    void arrange(bool narrow);
    QCoro::Task<void> runSyncNow();
    void refresh();
    void refreshHeader();
    void refreshStrips();
    void refreshFigures();
    void refreshPending();

    ScreenContext m_ctx;
    QString m_baseUrl;
    bool m_syncing = false;
    bool m_replayedSinceRead = false; // a queued write was answered since the overview was last read
    bool m_overviewRequested = false;
    bool m_overviewAllowed = true;
    RoleHome *m_home = nullptr;
    ElidedLabel *m_welcome = nullptr;
    QGridLayout *m_cardGrid = nullptr;
    QBoxLayout *m_panels = nullptr;
    bool m_narrow = false;
    QLabel *m_role = nullptr;
    QLabel *m_schoolLine = nullptr;
    QPushButton *m_syncNow = nullptr;
    QWidget *m_offlineStrip = nullptr;
    QWidget *m_onlineStrip = nullptr;
    QLabel *m_queueBadge = nullptr;
    QLabel *m_lastSynced = nullptr;
    QLabel *m_lastUpdated = nullptr;
    ErrorBanner *m_error = nullptr;
    QList<QPair<QString, SummaryCard *>> m_cards;
    ClassDistributionPanel *m_distribution = nullptr;
    QLabel *m_pendingSync = nullptr;
};

} // namespace korvex

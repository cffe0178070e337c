#pragma once

#include "ScreenContext.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTimer;

namespace korvex {

class Pulse;
class NotificationBellCount;
class UserMenu;

// The bar across the top of the workspace, 56 px high: logo, school and period, the search
// look-alike (from 768 px), two quick buttons (from 1024 px), the connectivity pill with the queue
// badge, the manual sync button, the bell and the user menu.
class TopBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kSearchMinWidth = 768;
    static constexpr int kQuickMinWidth = 1024;
    static constexpr int kPillWordsMinWidth = 640;

    // menuHost: the widget the user menu floats over (the workspace).
    TopBar(const ScreenContext &context, QString baseUrl, QWidget *menuHost, QWidget *parent = nullptr);

    // The school name and the period line as shown now.
    QString schoolName() const;
    QString periodText() const;

    QLabel *pillText() const { return m_pillText; }
    QLabel *pillBadge() const { return m_pillBadge; }
    QFrame *pill() const { return m_pill; }
    QPushButton *syncButton() const { return m_sync; }
    QLabel *syncDot() const { return m_syncDot; }
    QLabel *pillDot() const { return m_pillDot; }
    Pulse *pillPulse() const { return m_pulse; }
    QPushButton *searchBox() const { return m_search; }
    QPushButton *avatar() const { return m_avatar; }
    // Made the first time it opens (or is asked for).
    UserMenu *userMenu() const;
    NotificationBellCount *bellCount() const { return m_bellCount; }
    bool isManualSyncRunning() const { return m_manualSyncRunning; }
    // Whether the signed-in role may use what the quick buttons open ("+ Student" adds a student,
    // "+ Fee Payment" opens the school fees); a button the role cannot use is never shown.
    bool offersAddStudent() const;
    bool offersFeePayment() const;

public Q_SLOTS:
    void toggleUserMenu();
    // The manual sync: push pending changes, then one sync-down pass; refused while one runs.
    void runManualSync();

Q_SIGNALS:
    // " Sign Out" was chosen; the workspace decides whether to ask first.
    void signOutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> manualSync();
    QWidget *buildIdentity();
    QWidget *buildPill();
    void refreshUser();
    void refreshSchool();
    void refreshConnectivity();
    void applyWidth();
    void placeMenu();

    ScreenContext m_ctx;
    QString m_baseUrl;
    QWidget *m_menuHost;
    QLabel *m_school = nullptr;
    QLabel *m_period = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_addStudent = nullptr;
    QPushButton *m_addPayment = nullptr;
    QFrame *m_pill = nullptr;
    QLabel *m_pillDot = nullptr;
    QLabel *m_pillIcon = nullptr;
    QLabel *m_pillText = nullptr;
    QLabel *m_pillBadge = nullptr;
    QPushButton *m_sync = nullptr;
    QLabel *m_syncDot = nullptr;
    QPushButton *m_bell = nullptr;
    NotificationBellCount *m_bellCount = nullptr;
    QPushButton *m_avatar = nullptr;
    UserMenu *m_menu = nullptr;
    Pulse *m_pulse = nullptr;
    bool m_manualSyncRunning = false;
};

} // namespace korvex

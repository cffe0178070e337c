#pragma once

#include "ScreenContext.h"

#include <QPointer>
#include <QScrollArea>

namespace korvex {

class LeaveGuard;
class ScreenRegistry;

// The content area: shows the screen of the active tab, and only that one, scrolling vertically on
// its own, and sideways when a screen cannot be narrowed to the window. Moving to a tab served by
// another screen discards the current screen with its view state; moving between tab ids of the
// same screen keeps it. A screen holding unsaved work is asked before that (LeaveGuard, through the
// workspace's gate on the tab store), so by the time the router replaces it the user chose to leave.
class ContentRouter : public QScrollArea {
    Q_OBJECT
public:
    static inline const QString kDashboardScreen = QStringLiteral("dashboard");

    ContentRouter(const ScreenRegistry *registry, ScreenContext context, QWidget *parent = nullptr);
    // A screen replaced a moment ago and not yet deleted goes with the router.
    ~ContentRouter() override;

    // The screen name the active tab id resolves to: its registered screen, else the dashboard.
    QString screenFor(const QString &tabId) const;
    QString currentScreen() const { return m_screenName; }
    QWidget *currentWidget() const { return m_screen; }
    // The current screen's guard over its unsaved work, or null when it has none.
    LeaveGuard *currentGuard() const;

public Q_SLOTS:
    void showTab(const QString &tabId);

Q_SIGNALS:
    // Another screen is shown now.
    void screenChanged(QWidget *screen);

private:
    const ScreenRegistry *m_registry;
    ScreenContext m_context;
    QString m_screenName;
    QPointer<QWidget> m_screen;
    // Screens taken out of the viewport and waiting for their deferred deletion. They have no parent
    // then, while their dialogs belong to the window: left alive after the window, a store change
    // would reach a screen whose dialogs are gone.
    QList<QPointer<QWidget>> m_leaving;
};

} // namespace korvex

#pragma once

#include "ScreenContext.h"

#include <QWidget>

namespace korvex {

class CommandPalette;
class ContentRouter;
class ScreenRegistry;
class Sidebar;
class SignOutConfirmation;
class StatusBar;
class TabActionBar;
class TabStrip;
class TopBar;

// The signed-in frame: top bar, sidebar, tab strip with its action bar, the content area and the
// status bar, with the command palette above them. It also owns the keyboard shortcuts that act on
// tabs and the palette while it is shown.
class Workspace : public QWidget {
    Q_OBJECT
public:
    // registry: the screens of the tab ids; the dashboard is added when it does not serve one itself.
    Workspace(const ScreenContext &context, ScreenRegistry *registry, QString baseUrl, QWidget *parent = nullptr);
    ~Workspace() override;

    TopBar *topBar() const { return m_topBar; }
    Sidebar *sidebar() const { return m_sidebar; }
    TabStrip *tabStrip() const { return m_tabStrip; }
    TabActionBar *actionBar() const { return m_actionBar; }
    ContentRouter *router() const { return m_router; }
    StatusBar *statusBar() const { return m_statusBar; }
    CommandPalette *palette() const { return m_palette; }
    SignOutConfirmation *signOut() const { return m_signOut; }

    // Registers the built-in dashboard under the "dashboard" tab unless a screen already serves it.
    static void addDashboard(ScreenRegistry &registry, const QString &baseUrl);

Q_SIGNALS:
    // The user chose to sign out (after confirming, when changes were waiting).
    void signOutConfirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool handleShortcut(QKeyEvent *key);
    bool isShortcut(const QKeyEvent *key) const;
    bool isDialogOpen() const;
    void cycleTab(int step);
    void closeActiveTab();

    ScreenContext m_ctx;
    TopBar *m_topBar;
    Sidebar *m_sidebar;
    TabStrip *m_tabStrip;
    TabActionBar *m_actionBar;
    ContentRouter *m_router;
    StatusBar *m_statusBar;
    CommandPalette *m_palette;
    SignOutConfirmation *m_signOut;
};

} // namespace korvex

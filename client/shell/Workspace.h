#pragma once

#include "KeptDrafts.h"
#include "ScreenContext.h"

#include <QWidget>

class QTimer;

#include <functional>

#include <qcoro/qcorotask.h>

namespace korvex {

class CommandPalette;
class ContentRouter;
class KeptDraftsQuestion;
class LeaveQuestion;
class ScreenRegistry;
class Sidebar;
class SignOutConfirmation;
class StatusBar;
class TabActionBar;
class TabStrip;
class TopBar;
struct TabChange;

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
    // Built when first opened (or asked for).
    CommandPalette *palette() const;
    SignOutConfirmation *signOut() const { return m_signOut; }
    LeaveQuestion *leaveQuestion() const { return m_leaveQuestion; }

    // Whether the screen shown holds work that is not saved yet.
    bool hasUnsavedWork() const;
    // Runs `proceed` at once when the screen shown holds nothing unsaved; otherwise asks, and runs it
    // after the user chose to leave. Staying runs nothing. The screen still holds its work when
    // `proceed` runs, so that a later question (sign-out over waiting changes) can still be declined.
    void leaveThen(std::function<void()> proceed);
    // The screen shown forgets its unsaved work (the user chose to leave without saving).
    void discardUnsavedWork();

    KeptDraftsQuestion *keptDraftsQuestion() const { return m_draftsQuestion; }
    // The work set aside unsaved and kept on this computer for the signed-in user, read from local
    // storage whichever screen shows.
    QList<KeptDraft> keptDrafts() const;
    // Before the user leaves the application (going: "quit", "sign out"): first the screen shown is
    // asked about its unsaved work (leaveThen), then the kept drafts are listed. `proceed` runs once
    // the user chose to keep them for later or to discard them; opening one, or staying, runs nothing.
    void leaveAppThen(const QString &going, std::function<void()> proceed);
    // Shows the screen of a kept draft on its day, class or sheet, where its work comes back.
    void openKeptDraft(const KeptDraft &draft);

    // Registers the built-in dashboard under the "dashboard" tab unless a screen already serves it.
    static void addDashboard(ScreenRegistry &registry, const QString &baseUrl);

Q_SIGNALS:
    // The user chose to sign out (after confirming, when changes were waiting).
    void signOutConfirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The window's parts in the order F6 visits them, and the control each is entered at.
    QList<QWidget *> regions() const;
    QWidget *regionEntry(QWidget *region) const;
    void moveToRegion(int step);
    // Tab reads the window as it is laid out: the top bar, the sidebar's one stop, the tab strip's,
    // the action bar, the screen row by row, the status bar.
    void arrangeTabOrder();
    void scheduleArrange();
    // After the screen changed, the keyboard goes to its first control as soon as it has one.
    void focusContentSoon();
    bool handleShortcut(QKeyEvent *key);
    bool isShortcut(const QKeyEvent *key) const;
    bool isDialogOpen() const;
    void cycleTab(int step);
    void closeActiveTab();
    bool mayChangeTabs(const TabChange &change, const std::function<void()> &proceed);
    void ask(std::function<void()> onLeave, std::function<void()> proceedAfterSave);
    QCoro::Task<void> saveThen(std::function<void()> proceed);

    ScreenContext m_ctx;
    TopBar *m_topBar;
    Sidebar *m_sidebar;
    TabStrip *m_tabStrip;
    TabActionBar *m_actionBar;
    ContentRouter *m_router;
    StatusBar *m_statusBar;
    CommandPalette *m_palette = nullptr;
    SignOutConfirmation *m_signOut;
    LeaveQuestion *m_leaveQuestion;
    KeptDraftsQuestion *m_draftsQuestion;
    QTimer *m_arrangeTimer;
    bool m_focusContentPending = false;
    bool m_movingFocus = false;
};

} // namespace korvex

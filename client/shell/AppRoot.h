#pragma once

#include "PasswordScreen.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SignInScreen.h"
#include "UpdateDialog.h"
#include "Workspace.h"

#include <QJsonObject>
#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace korvex {

class Host;
class SignOutConfirmation;
class SplashScreen;
class SyncService;

// The interface root: starts the background services once (offline cache load, then the session
// restore; a silent update check; the sync service), then shows exactly one of the splash, the
// sign-in screen, the forced password change and the workspace, with the update dialog above the
// last three. Each time a session becomes usable it pushes the offline queue and runs one sync-down.
class AppRoot : public QStackedWidget {
    Q_OBJECT
public:
    enum class Screen { Splash, SignIn, Password, Workspace };

    // What the sign-in screen says when the service ended the session.
    static inline const QString kDemoEndedNotice = QStringLiteral(
        "The offline demo runs only while the service cannot be reached. The service answered and ended the demo, "
        "so sign in with your school account.");
    static inline const QString kSessionEndedNotice =
        QStringLiteral("Your session has ended. Sign in again to continue.");

    // What tests hand in instead of letting the root build it. Nothing here is owned by the root.
    struct Services {
        DataLayer *data = nullptr;
        SyncService *sync = nullptr;      // null: the root builds one over data
        UpdateManager *updates = nullptr; // null: the root builds one (without a host when host is null)
        TabStore *tabs = nullptr;         // null: the root builds one over data's local storage
        int tickIntervalMs = 0;           // for a sync service the root builds; 0: the configured interval
    };

    // Builds the data layer in the configured data directory and every service over it.
    explicit AppRoot(Host *host, QWidget *parent = nullptr);
    AppRoot(Host *host, ScreenRegistry registry, QWidget *parent = nullptr);
    AppRoot(Host *host, const Services &services, ScreenRegistry registry = {}, QWidget *parent = nullptr);
    ~AppRoot() override;

    SplashScreen *splash() const { return m_splash; }
    Screen screen() const { return m_screen; }
    SignInScreen *signInScreen() const { return m_signIn; }
    PasswordScreen *passwordScreen() const { return m_password; }
    Workspace *workspace() const { return m_workspace; }
    const ScreenContext &context() const { return m_ctx; }
    bool isCacheLoaded() const { return m_cacheLoaded; }
    bool isStarted() const { return m_started; }
    QString baseUrl() const;

    // Runs the start-up sequence; the first show does it by itself. Later calls do nothing.
    void start();

    // Whom the school context and the tabs belong to: the profile's `_id`, else its e-mail.
    static QString userKey(const QJsonObject &user);

Q_SIGNALS:
    void screenChanged(korvex::AppRoot::Screen screen);
    // The push and the sync-down run after a session became usable have both finished.
    void sessionSyncFinished(bool completed);

protected:
    void showEvent(QShowEvent *event) override;
    // Closing the window over unsaved work on the workspace's screen asks first.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(Host *host, const Services &services);
    QCoro::Task<void> loadCacheThenRestore();
    QCoro::Task<void> syncAfterSessionChange();
    void onSessionChanged();
    void choose();
    void showScreen(Screen screen);
    void signOut();
    void wireUpdates(Workspace *workspace);

    std::unique_ptr<DataLayer> m_ownedData;
    std::unique_ptr<TabStore> m_ownedTabs;
    std::unique_ptr<SyncService> m_ownedSync;
    std::unique_ptr<UpdateManager> m_ownedUpdates;
    ScreenRegistry m_registry;
    ScreenContext m_ctx;
    SplashScreen *m_splash;
    QPointer<SignInScreen> m_signIn;
    QPointer<PasswordScreen> m_password;
    QPointer<Workspace> m_workspace;
    QPointer<UpdateDialog> m_updateDialog;
    SignOutConfirmation *m_signOutQuestion = nullptr;
    std::function<void()> m_stopSync;
    Screen m_screen = Screen::Splash;
    bool m_started = false;
    bool m_cacheLoaded = false;
    // The last (isAuthenticated, passwordUpdateRequired) pair seen, to act only when it changes.
    std::pair<bool, bool> m_sessionPair{false, false};
    bool m_demoSession = false;  // the session now (or last) signed in is the offline demo
    bool m_signOutAsked = false; // the user chose to sign out
    QString m_endedNotice;       // for the next sign-in screen
    QPointer<QWidget> m_closeWatched; // the window whose close is asked about
    bool m_closeAllowed = false;      // the user chose to leave: the next close goes through
};

} // namespace korvex

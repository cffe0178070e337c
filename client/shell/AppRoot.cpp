#include "AppRoot.h"
#include "kit/AccessibleNames.h"
#include "kit/ChoiceKeys.h"

#include "PasswordScreen.h"
#include "ShellSync.h"
#include "SignInScreen.h"
#include "SignOutConfirmation.h"
#include "SplashScreen.h"
#include "StartupTrace.h"
#include "StatusBar.h"
#include "TabStore.h"
#include "UpdateDialog.h"
#include "Workspace.h"

#include "data/ApiClient.h"
#include "data/Config.h"
#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "data/UpdateManager.h"
#include "data/LocalStorage.h"

#include "kit/LinkOpener.h"
#include "kit/PendingCredentials.h"
#include "kit/RemoteImageLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QShowEvent>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

AppRoot::AppRoot(Host *host, QWidget *parent) : AppRoot(host, ScreenRegistry{}, parent)
{
}

AppRoot::AppRoot(Host *host, ScreenRegistry registry, QWidget *parent)
    : QStackedWidget(parent), m_registry(std::move(registry)), m_splash(new SplashScreen(this))
{
    m_ownedData = std::make_unique<DataLayer>(host, config::dataDir());
    Services services;
    services.data = m_ownedData.get();
    build(host, services);
}

AppRoot::AppRoot(Host *host, const Services &services, ScreenRegistry registry, QWidget *parent)
    : QStackedWidget(parent), m_registry(std::move(registry)), m_splash(new SplashScreen(this))
{
    build(host, services);
}

AppRoot::~AppRoot()
{
    if (m_stopSync)
        m_stopSync();
    // Screens read the stores; they go before the services they were handed.
    delete m_workspace;
    delete m_signIn;
    delete m_password;
    delete m_updateDialog;
}

void AppRoot::build(Host *host, const Services &services)
{
    setObjectName(u"appRoot"_s);
    accessibility::nameControlsByTheirHints();
    choicekeys::openListsInsteadOfStepping();
    addWidget(m_splash);
    setCurrentWidget(m_splash);

    DataLayer *data = services.data;
    TabStore *tabs = services.tabs;
    if (!tabs) {
        m_ownedTabs = std::make_unique<TabStore>(data->localStorage());
        tabs = m_ownedTabs.get();
    }
    SyncService *sync = services.sync;
    if (!sync) {
        SyncService::Dependencies deps;
        deps.apiClient = data->apiClient();
        deps.plainClient = data->plainClient();
        deps.mutationQueue = data->mutationQueue();
        deps.sessionStore = data->sessionStore();
        deps.schoolStore = data->schoolStore();
        deps.networkMonitor = data->networkMonitor();
        const int tick =
            services.tickIntervalMs > 0 ? services.tickIntervalMs : SyncService::configuredTickIntervalMs();
        m_ownedSync = std::make_unique<SyncService>(deps, tick);
        sync = m_ownedSync.get();
    }
    UpdateManager *updates = services.updates;
    if (!updates) {
        m_ownedUpdates = std::make_unique<UpdateManager>(host, data->networkMonitor());
        updates = m_ownedUpdates.get();
    }

    m_ctx.data = data;
    m_ctx.session = data->sessionStore();
    m_ctx.school = data->schoolStore();
    m_ctx.queue = data->mutationQueue();
    // Sign-in details of writes replayed later wait here (in memory) for the user who made them.
    PendingCredentials::attach(m_ctx.queue);
    m_ctx.api = data->apiClient();
    m_ctx.plain = data->plainClient();
    m_ctx.cache = data->offlineCache();
    m_ctx.network = data->networkMonitor();
    m_ctx.tabs = tabs;
    m_ctx.sync = new ShellSync(sync, this);
    m_ctx.updates = updates;
    m_ctx.links = new LinkOpener(host, this);
    const QString storagePath = data->localStorage() ? data->localStorage()->path() : QString();
    m_ctx.images = new RemoteImageLoader(
        storagePath.isEmpty() ? QString() : QFileInfo(storagePath).dir().filePath(u"korvex-images"_s), this);
    Workspace::addDashboard(m_registry, baseUrl());

    m_signOutQuestion = new SignOutConfirmation(m_ctx.queue, this);
    connect(m_signOutQuestion, &SignOutConfirmation::confirmed, this, &AppRoot::signOut);
    connect(m_ctx.session, &SessionStore::changed, this, &AppRoot::onSessionChanged);
}

QString AppRoot::baseUrl() const
{
    return m_ctx.api ? m_ctx.api->baseUrl() : config::apiBaseUrl();
}

void AppRoot::showEvent(QShowEvent *event)
{
    QStackedWidget::showEvent(event);
    if (QWidget *w = window(); w != m_closeWatched) {
        if (m_closeWatched)
            m_closeWatched->removeEventFilter(this);
        m_closeWatched = w;
        w->installEventFilter(this);
    }
    start();
}

bool AppRoot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || watched != m_closeWatched || m_closeAllowed || !m_workspace ||
        m_screen != Screen::Workspace || (!m_workspace->hasUnsavedWork() && m_workspace->keptDrafts().isEmpty()))
        return QStackedWidget::eventFilter(watched, event);
    // Quitting from the menu closes the window the same way, so both are held here. Work set aside
    // and kept on this computer is listed too, whichever screen shows.
    event->ignore();
    m_workspace->leaveAppThen(u"quit"_s, [this] {
        if (m_workspace)
            m_workspace->discardUnsavedWork();
        if (!m_closeWatched)
            return;
        m_closeAllowed = true;
        m_closeWatched->close();
        m_closeAllowed = false;
    });
    return true;
}

void AppRoot::start()
{
    if (m_started)
        return;
    m_started = true;
    startuptrace::mark("root-start");
    // A store that could not open, or was damaged and replaced, may have lost changes not yet sent:
    // the user is told at once rather than left to trust "All changes synced".
    if (const LocalStorage *local = m_ctx.data ? m_ctx.data->localStorage() : nullptr;
        local && !local->startupReport().isEmpty()) {
        auto *report = new QMessageBox(QMessageBox::Warning, u"Local storage"_s, local->startupReport(),
                                       QMessageBox::Ok, this);
        report->setObjectName(u"localStorageReport"_s);
        report->setTextFormat(Qt::PlainText);
        report->setAttribute(Qt::WA_DeleteOnClose);
        report->open();
    }
    // Independent of each other: the cache load (then the restore), the silent update check, and the
    // sync service, whose first tick does nothing while nobody is signed in.
    QCoro::connect(loadCacheThenRestore(), this, [] {});
    // The silent update check waits for the window's first frame; nothing it finds is shown before
    // a screen after the splash has been chosen anyway.
    if (m_ctx.updates) {
        afterNextFrame([this] {
            if (m_ctx.updates)
                QCoro::connect(m_ctx.updates->checkForUpdates(true), this, [](bool) {});
        });
    }
    if (SyncService *sync = m_ctx.sync->service())
        m_stopSync = sync->startSyncService();
}

void AppRoot::preloadCache()
{
    if (m_started || m_cachePreloading || !m_ctx.cache)
        return;
    m_cachePreloading = true;
    // The saved session is read from the keychain meanwhile; it is applied once the cache is loaded.
    if (m_ctx.session)
        m_ctx.session->prefetchSavedSession();
    QCoro::connect(m_ctx.cache->hydrate(), this, [this] {
        m_cacheHydrated = true;
        Q_EMIT cacheHydrated();
    });
}

QCoro::Task<void> AppRoot::loadCacheThenRestore()
{
    QPointer<AppRoot> self(this);
    QPointer<OfflineCache> cache = m_ctx.cache;
    if (m_cachePreloading) {
        if (!m_cacheHydrated)
            co_await qCoro(this, &AppRoot::cacheHydrated);
    } else if (cache) {
        co_await cache->hydrate();
    }
    if (!self)
        co_return;
    m_cacheLoaded = true;
    startuptrace::mark("cache-loaded");
    QPointer<SessionStore> session = m_ctx.session;
    if (session)
        co_await session->initAuth();
    startuptrace::mark("session-restored");
    if (self)
        self->choose();
}

// The user the school context and the tabs are kept for, as the queue names the owner of a write.
QString AppRoot::userKey(const QJsonObject &user)
{
    const QJsonValue id = user.value(u"_id"_s);
    QString key = id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toDouble(), 'g', 17) : QString();
    if (key.isEmpty())
        key = user.value(u"email"_s).toString();
    return key;
}

void AppRoot::onSessionChanged()
{
    const SessionStore::State &state = m_ctx.session->state();
    // Before any screen is chosen: a user who is not the one the context and tabs were made for must
    // not see them, not even for a moment.
    if (state.isAuthenticated && state.user) {
        const QString key = userKey(*state.user);
        m_ctx.school->claimFor(key);
        m_ctx.tabs->claimFor(key);
    }
    // A session that ends without the user signing out was ended by the service (its renewal was
    // refused); the sign-in screen says so instead of simply reappearing.
    if (state.isAuthenticated) {
        m_demoSession = state.accessToken == SessionStore::kDemoAccessToken;
        m_signOutAsked = false;
        m_endedNotice.clear();
    } else if (m_sessionPair.first && !m_signOutAsked) {
        m_endedNotice = m_demoSession ? kDemoEndedNotice : kSessionEndedNotice;
    }
    const bool passwordRequired = state.user && state.user->value(u"passwordUpdateRequired"_s).toBool();
    const std::pair<bool, bool> pair{state.isAuthenticated, passwordRequired};
    const bool changed = pair != m_sessionPair;
    m_sessionPair = pair;
    if (changed)
        ++m_sessionSerial;
    choose();
    // The push and the sync-down wait for the frame just built to be drawn: their requests and
    // answers would otherwise be handled ahead of it. A session that changes again meanwhile
    // drops this pass; the change starts its own.
    if (changed && state.isAuthenticated && !passwordRequired) {
        afterNextFrame([this, serial = m_sessionSerial] {
            if (serial == m_sessionSerial)
                QCoro::connect(syncAfterSessionChange(), this, [] {});
        });
    }
}

namespace {

// Sees the window's next update request through; the zero timer started then fires after that
// frame has been drawn and flushed.
class NextFrame : public QObject {
public:
    NextFrame(QWidget *window, QObject *owner, std::function<void()> fn)
        : QObject(owner), m_window(window), m_fn(std::move(fn))
    {
        window->installEventFilter(this);
        // A window that draws nothing (minimised, covered) must not hold the work back for long;
        // the wait is counted from the event loop's next turn, once whatever is being built now is.
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(kLongestWaitMs, this, &NextFrame::fire); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            QTimer::singleShot(0, this, &NextFrame::fire);
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kLongestWaitMs = 1000;

    void fire()
    {
        if (!m_fn)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        std::exchange(m_fn, {})();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_fn;
};

} // namespace

void AppRoot::afterNextFrame(std::function<void()> fn)
{
    if (!isVisible()) {
        fn();
        return;
    }
    new NextFrame(window(), this, std::move(fn));
}

QCoro::Task<void> AppRoot::syncAfterSessionChange()
{
    QPointer<AppRoot> self(this);
    QPointer<ShellSync> sync = m_ctx.sync;
    const bool completed = sync ? co_await sync->pushThenSyncDown() : false;
    if (self)
        Q_EMIT self->sessionSyncFinished(completed);
}

void AppRoot::choose()
{
    const SessionStore::State &state = m_ctx.session->state();
    if (!state.isAuthReady || !m_cacheLoaded)
        showScreen(Screen::Splash);
    else if (!state.isAuthenticated)
        showScreen(Screen::SignIn);
    else if (state.user && state.user->value(u"passwordUpdateRequired"_s).toBool())
        showScreen(Screen::Password);
    else
        showScreen(Screen::Workspace);
}

void AppRoot::showScreen(Screen screen)
{
    if (screen == m_screen && (screen == Screen::Splash || currentWidget() != m_splash))
        return;
    // Leaving a screen discards it with its form contents; the next visit starts afresh.
    QWidget *old = currentWidget() != m_splash ? currentWidget() : nullptr;
    QWidget *next = m_splash;
    switch (screen) {
    case Screen::Splash:
        break;
    case Screen::SignIn:
        m_signIn = new SignInScreen(m_ctx.session, m_ctx.network, this);
        if (!m_endedNotice.isEmpty())
            m_signIn->setNotice(m_endedNotice);
        m_endedNotice.clear();
        next = m_signIn;
        break;
    case Screen::Password:
        m_password = new PasswordScreen(m_ctx.session, this);
        connect(m_password, &PasswordScreen::signOutRequested, m_signOutQuestion, &SignOutConfirmation::request);
        next = m_password;
        break;
    case Screen::Workspace:
        m_workspace = new Workspace(m_ctx, &m_registry, baseUrl(), this);
        connect(m_workspace, &Workspace::signOutConfirmed, this, &AppRoot::signOut);
        wireUpdates(m_workspace);
        next = m_workspace;
        startuptrace::mark("workspace-built");
        break;
    }
    addWidget(next);
    setCurrentWidget(next);
    if (old) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_screen = screen;
    // The update dialog is built once the first screen after the splash has been drawn; it opens
    // then if the manager already asks for it.
    if (screen != Screen::Splash && !m_updateDialog && !m_updateDialogPending && m_ctx.updates) {
        m_updateDialogPending = true;
        afterNextFrame([this] {
            m_updateDialogPending = false;
            if (!m_updateDialog && m_ctx.updates)
                m_updateDialog = new UpdateDialog(m_ctx.updates, this);
            if (m_updateDialog && m_updateDialog->isVisible())
                m_updateDialog->raise();
        });
    }
    if (m_updateDialog && m_updateDialog->isVisible())
        m_updateDialog->raise();
    Q_EMIT screenChanged(screen);
}

void AppRoot::wireUpdates(Workspace *workspace)
{
    UpdateManager *updates = m_ctx.updates;
    if (!updates)
        return;
    StatusBar *bar = workspace->statusBar();
    const auto follow = [bar, updates] {
        const auto &state = updates->state();
        bar->setUpdateState(UpdateManager::statusName(state.status),
                            state.updateInfo ? state.updateInfo->version : QString());
    };
    connect(updates, &UpdateManager::changed, bar, follow);
    follow();
    connect(bar, &StatusBar::openUpdateDialogRequested, updates, [updates] { updates->setModalOpen(true); });
    // A check the user asked for always answers: a found update opens the dialog (the manager does
    // that); nothing found or a failure is said beside the version text.
    connect(bar, &StatusBar::updateCheckRequested, updates, [updates, bar = QPointer<StatusBar>(bar)] {
        QCoro::connect(updates->checkForUpdates(false), updates, [updates, bar](bool found) {
            if (found || !bar)
                return;
            const auto &state = updates->state();
            if (state.status == UpdateManager::Status::Error)
                bar->showCheckNote(StatusBar::kCheckFailed + state.errorMessage.value_or(QString()), true);
            else
                bar->showCheckNote(StatusBar::kLatestVersion, false);
        });
    });
}

void AppRoot::signOut()
{
    m_signOutAsked = true;
    QCoro::connect(m_ctx.session->logout(), this, [] {});
}

} // namespace korvex

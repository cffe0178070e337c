#include "AppRoot.h"

#include "PasswordScreen.h"
#include "ShellSync.h"
#include "SignInScreen.h"
#include "SignOutConfirmation.h"
#include "SplashScreen.h"
#include "StatusBar.h"
#include "TabStore.h"
#include "UpdateDialog.h"
#include "Workspace.h"

#include "data/ApiClient.h"
#include "data/Config.h"
#include "data/DataLayer.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "data/UpdateManager.h"
#include "data/LocalStorage.h"

#include "kit/LinkOpener.h"
#include "kit/RemoteImageLoader.h"

#include <QDir>
#include <QFileInfo>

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
    start();
}

void AppRoot::start()
{
    if (m_started)
        return;
    m_started = true;
    // Independent of each other: the cache load (then the restore), the silent update check, and the
    // sync service, whose first tick does nothing while nobody is signed in.
    QCoro::connect(loadCacheThenRestore(), this, [] {});
    if (m_ctx.updates)
        QCoro::connect(m_ctx.updates->checkForUpdates(true), this, [](bool) {});
    if (SyncService *sync = m_ctx.sync->service())
        m_stopSync = sync->startSyncService();
}

QCoro::Task<void> AppRoot::loadCacheThenRestore()
{
    QPointer<AppRoot> self(this);
    QPointer<OfflineCache> cache = m_ctx.cache;
    if (cache)
        co_await cache->hydrate();
    if (!self)
        co_return;
    m_cacheLoaded = true;
    QPointer<SessionStore> session = m_ctx.session;
    if (session)
        co_await session->initAuth();
    if (self)
        self->choose();
}

void AppRoot::onSessionChanged()
{
    const SessionStore::State &state = m_ctx.session->state();
    const bool passwordRequired = state.user && state.user->value(u"passwordUpdateRequired"_s).toBool();
    const std::pair<bool, bool> pair{state.isAuthenticated, passwordRequired};
    const bool changed = pair != m_sessionPair;
    m_sessionPair = pair;
    choose();
    if (changed && state.isAuthenticated && !passwordRequired)
        QCoro::connect(syncAfterSessionChange(), this, [] {});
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
    if (screen != Screen::Splash && !m_updateDialog && m_ctx.updates)
        m_updateDialog = new UpdateDialog(m_ctx.updates, this);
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
    connect(bar, &StatusBar::updateCheckRequested, updates,
            [updates] { QCoro::connect(updates->checkForUpdates(false), updates, [](bool) {}); });
}

void AppRoot::signOut()
{
    QCoro::connect(m_ctx.session->logout(), this, [] {});
}

} // namespace korvex

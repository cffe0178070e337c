#include "Workspace.h"
#include "kit/AccessibleNames.h"
#include "kit/ButtonKeys.h"
#include "kit/ChoiceKeys.h"

#include "CommandPalette.h"
#include "ContentRouter.h"
#include "DashboardScreen.h"
#include "FocusOrder.h"
#include "KeptDrafts.h"
#include "KeptDraftsQuestion.h"
#include "LeaveGuard.h"
#include "LeaveQuestion.h"
#include "ScreenRegistry.h"
#include "ShellStyle.h"
#include "Sidebar.h"
#include "SignOutConfirmation.h"
#include "StatusBar.h"
#include "TabActionBar.h"
#include "TabStore.h"
#include "TabStrip.h"
#include "TopBar.h"

#include "data/DataLayer.h"
#include "data/SessionStore.h"
#include "kit/Modal.h"

#include "kit/PrintHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void Workspace::addDashboard(ScreenRegistry &registry, const QString &baseUrl)
{
    if (registry.serves(TabStore::kDashboard))
        return;
    registry.add(ContentRouter::kDashboardScreen, {TabStore::kDashboard},
                 [baseUrl](const ScreenContext &context, QWidget *parent) -> QWidget * {
                     return new DashboardScreen(context, baseUrl, parent);
                 });
}

Workspace::Workspace(const ScreenContext &context, ScreenRegistry *registry, QString baseUrl, QWidget *parent)
    : QWidget(parent), m_ctx(context)
{
    setObjectName(u"workspace"_s);
    setAttribute(Qt::WA_StyledBackground);
    shellstyle::trackKeyboardFocus();
    accessibility::nameControlsByTheirHints();
    choicekeys::openListsInsteadOfStepping();
    buttonkeys::pressWithEnter();
    if (registry)
        addDashboard(*registry, baseUrl);
    // The one print host lives as long as the workspace; every screen is handed it.
    if (!m_ctx.printer)
        m_ctx.printer = new PrintHost(this);

    m_topBar = new TopBar(m_ctx, baseUrl, this, this);
    m_sidebar = new Sidebar(m_ctx.tabs, this);
    m_tabStrip = new TabStrip(m_ctx.tabs, this);
    m_actionBar = new TabActionBar(m_ctx.tabs, m_ctx.sync, this);
    m_actionBar->setSession(m_ctx.session);
    m_router = new ContentRouter(registry, m_ctx, this);
    m_statusBar = new StatusBar(m_ctx.school, m_ctx.queue, m_ctx.sync, baseUrl, this, this);
    m_signOut = new SignOutConfirmation(m_ctx.queue, this);
    m_leaveQuestion = new LeaveQuestion(this);
    m_draftsQuestion = new KeptDraftsQuestion(this);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabStrip);
    column->addWidget(m_actionBar);
    column->addWidget(m_router, 1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sidebar);
    body->addLayout(column, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusBar);

    if (m_ctx.session) {
        const auto follow = [this] {
            const auto &user = m_ctx.session->state().user;
            m_sidebar->setUser(user ? QJsonValue(*user) : QJsonValue(QJsonValue::Null));
        };
        connect(m_ctx.session, &SessionStore::changed, this, follow);
        follow();
    }
    // The palette is made the first time it opens: closed, it would only be styled with the workspace.
    connect(m_ctx.tabs, &TabStore::commandPaletteChanged, this, [this](bool open) {
        if (open)
            palette();
    });
    connect(m_ctx.tabs, &TabStore::activeTabChanged, m_router, &ContentRouter::showTab);
    connect(m_router, &ContentRouter::screenChanged, m_actionBar, &TabActionBar::setScreen);
    m_router->showTab(m_ctx.tabs->activeTabId());

    // The keyboard starts on the screen the workspace opens on, once it is shown.
    m_focusContentPending = true;
    m_arrangeTimer = new QTimer(this);
    m_arrangeTimer->setSingleShot(true);
    m_arrangeTimer->setInterval(0);
    connect(m_arrangeTimer, &QTimer::timeout, this, &Workspace::arrangeTabOrder);
    // A screen switched to (from the sidebar, a shortcut, a link on a screen) takes the keyboard; one
    // switched to with the arrows on the tab strip leaves it there, moving along the tabs.
    connect(m_router, &ContentRouter::screenChanged, this, [this] {
        // Laid out now, the screen is in the Tab order (and takes the keyboard) before the next key is
        // read: Control+Tab, then Tab at once, goes on from the new screen's first control.
        for (int round = 0; round < 8 && isVisible(); ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!m_tabStrip->hasKeyboard())
            m_focusContentPending = true;
        arrangeTabOrder();
    });
    // Moved by the user (or by a screen that chose its own control), the keyboard stays where it went.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!m_movingFocus && now && m_focusContentPending && now->window() == window() && m_router->isAncestorOf(now))
            m_focusContentPending = false;
    });
    // Unsaved work on the screen is asked about before the tabs change under it, and before sign-out.
    // The screen forgets its work only once sign-out is certain: cancelling the question about
    // waiting changes keeps the work on screen.
    m_ctx.tabs->setLeaveGate(this, [this](const TabChange &change, const std::function<void()> &proceed) {
        return mayChangeTabs(change, proceed);
    });
    connect(m_topBar, &TopBar::signOutRequested, this,
            [this] { leaveAppThen(u"sign out"_s, [this] { m_signOut->request(); }); });
    connect(m_signOut, &SignOutConfirmation::confirmed, this, [this] {
        discardUnsavedWork();
        Q_EMIT signOutConfirmed();
    });

    // The palette always starts closed when the workspace appears.
    m_ctx.tabs->setCommandPaletteOpen(false);
    qApp->installEventFilter(this);
}

Workspace::~Workspace()
{
    qApp->removeEventFilter(this);
    m_ctx.tabs->removeLeaveGate(this);
}

bool Workspace::hasUnsavedWork() const
{
    const LeaveGuard *guard = m_router->currentGuard();
    return guard && guard->hasUnsavedWork();
}

void Workspace::discardUnsavedWork()
{
    if (LeaveGuard *guard = m_router->currentGuard())
        guard->discardUnsavedWork();
}

void Workspace::leaveThen(std::function<void()> proceed)
{
    const LeaveGuard *guard = m_router->currentGuard();
    if (!guard || !guard->hasUnsavedWork()) {
        proceed();
        return;
    }
    ask(proceed, proceed);
}

QList<KeptDraft> Workspace::keptDrafts() const
{
    const LocalStorage *storage = m_ctx.data ? m_ctx.data->localStorage() : nullptr;
    const auto &user = m_ctx.session ? m_ctx.session->state().user : std::optional<QJsonObject>();
    return keptdrafts::of(storage, user ? user->value(u"_id"_s).toString() : QString());
}

void Workspace::leaveAppThen(const QString &going, std::function<void()> proceed)
{
    leaveThen([this, going, proceed = std::move(proceed)] {
        const QList<KeptDraft> drafts = keptDrafts();
        if (drafts.isEmpty()) {
            proceed();
            return;
        }
        m_draftsQuestion->ask(drafts, going, [this, proceed](KeptDraftsQuestion::Choice choice, const KeptDraft &d) {
            switch (choice) {
            case KeptDraftsQuestion::Choice::Stay:
                return;
            case KeptDraftsQuestion::Choice::Open:
                openKeptDraft(d);
                return;
            case KeptDraftsQuestion::Choice::Discard:
                for (const KeptDraft &draft : keptDrafts())
                    keptdrafts::drop(m_ctx.data->localStorage(), draft);
                break;
            case KeptDraftsQuestion::Choice::Keep:
                break;
            }
            proceed();
        });
    });
}

void Workspace::openKeptDraft(const KeptDraft &draft)
{
    TabOpenOptions options;
    if (!draft.tabParams.isEmpty())
        options.params = draft.tabParams;
    m_ctx.tabs->openTab(draft.tabId, options);
    // The screen shown still holds unsaved work the user chose to stay with: it asked, and nothing
    // moved.
    if (m_router->currentScreen() != m_router->screenFor(draft.tabId))
        return;
    if (LeaveGuard *guard = m_router->currentGuard())
        guard->openKeptDraft(draft.key);
}

// The question for the screen shown. "Save and leave" saves through the screen and goes on only
// once the work was sent or kept on this computer.
void Workspace::ask(std::function<void()> onLeave, std::function<void()> proceedAfterSave)
{
    const LeaveGuard *guard = m_router->currentGuard();
    if (!guard)
        return;
    std::function<void()> onSave;
    if (guard->canSaveUnsavedWork())
        onSave = [this, proceedAfterSave = std::move(proceedAfterSave)] {
            QCoro::connect(saveThen(proceedAfterSave), this, [] {});
        };
    m_leaveQuestion->ask(guard->unsavedWorkSummary(), std::move(onLeave), std::move(onSave));
}

QCoro::Task<void> Workspace::saveThen(std::function<void()> proceed)
{
    QPointer<Workspace> self(this);
    QPointer<QWidget> screen = m_router->currentWidget();
    LeaveGuard *guard = m_router->currentGuard();
    bool saved = false;
    if (guard)
        saved = co_await guard->saveUnsavedWork();
    if (!self)
        co_return;
    m_leaveQuestion->finishSaving();
    // The screen went away meanwhile (a forced sign-out): nothing is left to go on from.
    if (!saved || !screen || screen != m_router->currentWidget() || m_router->currentGuard()->hasUnsavedWork())
        co_return;
    proceed();
}

// The tab store asks before the active tab moves or a tab closes. A change that keeps the screen
// shown and its work goes ahead; any other waits for the user: staying leaves the strip, the active
// tab and the screen as they were, leaving makes the screen forget its work and then makes the change.
bool Workspace::mayChangeTabs(const TabChange &change, const std::function<void()> &proceed)
{
    const LeaveGuard *guard = m_router->currentGuard();
    if (!guard || !guard->hasUnsavedWork())
        return true;
    const bool sameScreen = m_router->screenFor(change.nextActiveId) == m_router->currentScreen();
    if (sameScreen && guard->keepsUnsavedWork(change))
        return true;
    ask(
        [this, proceed] {
            discardUnsavedWork();
            proceed();
        },
        proceed);
    return false;
}

CommandPalette *Workspace::palette() const
{
    if (!m_palette) {
        auto *self = const_cast<Workspace *>(this);
        self->m_palette = new CommandPalette(m_ctx.tabs, m_ctx.sync, self);
        self->m_palette->setSearchSource(m_ctx.cache);
        self->m_palette->setSession(m_ctx.session);
        connect(self->m_palette, &CommandPalette::screenOpened, self, &Workspace::focusContentSoon);
        m_palette->setGeometry(rect());
    }
    return m_palette;
}

void Workspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_palette)
        m_palette->setGeometry(rect());
}

// Application-wide so that the keys win over a focused text field's own use of them (Ctrl+K deletes
// to the end of a line in a line edit). Only keys aimed at this window while it is shown count.
bool Workspace::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        // Controls shown or hidden change the Tab order; it is worked out again once they settle.
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() && isAncestorOf(widget) && (!m_palette || !m_palette->isAncestorOf(widget)))
            scheduleArrange();
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A key pressed before the screen had a control to take the keyboard leaves it where it is.
    m_focusContentPending = false;
    if (handleShortcut(key))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Workspace::scheduleArrange()
{
    if (!m_arrangeTimer->isActive())
        m_arrangeTimer->start();
}

void Workspace::arrangeTabOrder()
{
    m_arrangeTimer->stop();
    if (!isVisible())
        return;
    focusorder::quietPageScrollers(m_router);
    focusorder::link({m_topBar, m_sidebar, m_tabStrip, m_actionBar, m_router, m_statusBar});
    if (!m_focusContentPending)
        return;
    const QWidget *focused = QApplication::focusWidget();
    if (isDialogOpen() || m_ctx.tabs->isCommandPaletteOpen() || (focused && m_router->isAncestorOf(focused))) {
        m_focusContentPending = false;
        return;
    }
    const QList<QWidget *> stops = focusorder::stops(m_router);
    if (stops.isEmpty())
        return; // still loading: the first control shown takes the keyboard
    m_focusContentPending = false;
    m_movingFocus = true;
    stops.first()->setFocus(Qt::TabFocusReason);
    m_movingFocus = false;
}

void Workspace::focusContentSoon()
{
    m_focusContentPending = true;
    scheduleArrange();
}

QList<QWidget *> Workspace::regions() const
{
    return {m_sidebar, m_topBar, m_tabStrip, m_router, m_statusBar};
}

QWidget *Workspace::regionEntry(QWidget *region) const
{
    if (region == m_sidebar) {
        QPushButton *item = m_sidebar->keyboardItem();
        return item && item->isVisible() ? item : nullptr;
    }
    if (region == m_tabStrip) {
        QWidget *tab = m_tabStrip->tabWidget(m_ctx.tabs->activeTabId());
        return tab && tab->isVisible() ? tab : nullptr;
    }
    QList<QWidget *> stops = focusorder::stops(region);
    // The content is entered at the screen's first control; its action bar is the way back up.
    if (region == m_router && stops.isEmpty())
        stops = focusorder::stops(m_actionBar);
    return stops.value(0);
}

void Workspace::moveToRegion(int step)
{
    const QList<QWidget *> parts = regions();
    const QWidget *focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (focused && (parts[i] == focused || parts[i]->isAncestorOf(focused)))
            at = i;
    }
    if (at < 0 && focused && m_actionBar->isAncestorOf(focused))
        at = parts.indexOf(m_router);
    if (at < 0)
        at = step > 0 ? parts.size() - 1 : 0;
    arrangeTabOrder();
    for (qsizetype n = 1; n <= parts.size(); ++n) {
        QWidget *entry = regionEntry(parts[(at + n * step + parts.size() * n) % parts.size()]);
        if (entry) {
            entry->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// A dialog over the window (a form, a question, the update dialog) owns the keyboard: the workspace's
// keys must not open a palette under it, switch the screen behind it or close its tab and lose a
// half-filled form. The dialog's own Escape and Enter reach it untouched.
bool Workspace::isDialogOpen() const
{
    if (QApplication::activeModalWidget())
        return true;
    const QList<Modal *> modals = window()->findChildren<Modal *>();
    return std::any_of(modals.cbegin(), modals.cend(), [](const Modal *m) { return m->isVisible(); });
}

bool Workspace::isShortcut(const QKeyEvent *key) const
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    return (command && (key->key() == Qt::Key_K || key->key() == Qt::Key_W)) ||
           (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && m_ctx.tabs->isCommandPaletteOpen()) ||
           (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) ||
           (key->key() == Qt::Key_F6 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) ||
           (key->key() == Qt::Key_Backtab && mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool Workspace::handleShortcut(QKeyEvent *key)
{
    if (!isShortcut(key) || isDialogOpen())
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    if (command && key->key() == Qt::Key_K) {
        m_ctx.tabs->toggleCommandPalette();
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && m_ctx.tabs->isCommandPaletteOpen()) {
        m_ctx.tabs->setCommandPaletteOpen(false);
        return true;
    }
    if (key->key() == Qt::Key_F6 && !m_ctx.tabs->isCommandPaletteOpen()) {
        moveToRegion(mods == Qt::ShiftModifier ? -1 : 1);
        return true;
    }
    if (command && key->key() == Qt::Key_W) {
        closeActiveTab();
        return true;
    }
    if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
        cycleTab(1);
        return true;
    }
    if (key->key() == Qt::Key_Backtab && (mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        cycleTab(-1);
        return true;
    }
    return false;
}

void Workspace::closeActiveTab()
{
    const Tab *tab = m_ctx.tabs->activeTab();
    if (!tab || !tab->closable)
        return;
    const QString id = tab->id; // the record goes away while it is closed
    m_ctx.tabs->closeTab(id);
}

void Workspace::cycleTab(int step)
{
    const QList<Tab> &tabs = m_ctx.tabs->openTabs();
    if (tabs.isEmpty())
        return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs[i].id == m_ctx.tabs->activeTabId())
            index = i;
    }
    // From an id that is not open (a sub-view id), the strip starts at its first tab.
    const qsizetype next = index < 0 ? 0 : (index + step + tabs.size()) % tabs.size();
    m_ctx.tabs->setActiveTab(tabs[next].id);
}

} // namespace korvex

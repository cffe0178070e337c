#include "Workspace.h"

#include "CommandPalette.h"
#include "ContentRouter.h"
#include "DashboardScreen.h"
#include "ScreenRegistry.h"
#include "Sidebar.h"
#include "SignOutConfirmation.h"
#include "StatusBar.h"
#include "TabActionBar.h"
#include "TabStore.h"
#include "TabStrip.h"
#include "TopBar.h"

#include "data/SessionStore.h"

#include "kit/PrintHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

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
    if (registry)
        addDashboard(*registry, baseUrl);
    // The one print host lives as long as the workspace; every screen is handed it.
    if (!m_ctx.printer)
        m_ctx.printer = new PrintHost(this);

    m_topBar = new TopBar(m_ctx, baseUrl, this, this);
    m_sidebar = new Sidebar(m_ctx.tabs, this);
    m_tabStrip = new TabStrip(m_ctx.tabs, this);
    m_actionBar = new TabActionBar(m_ctx.tabs, m_ctx.sync, this);
    m_router = new ContentRouter(registry, m_ctx, this);
    m_statusBar = new StatusBar(m_ctx.school, m_ctx.queue, m_ctx.sync, baseUrl, this, this);
    m_palette = new CommandPalette(m_ctx.tabs, m_ctx.sync, this);
    m_signOut = new SignOutConfirmation(m_ctx.queue, this);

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
    connect(m_ctx.tabs, &TabStore::activeTabChanged, m_router, &ContentRouter::showTab);
    m_router->showTab(m_ctx.tabs->activeTabId());
    connect(m_topBar, &TopBar::signOutRequested, m_signOut, &SignOutConfirmation::request);
    connect(m_signOut, &SignOutConfirmation::confirmed, this, &Workspace::signOutConfirmed);

    // The palette always starts closed when the workspace appears.
    m_ctx.tabs->setCommandPaletteOpen(false);
    qApp->installEventFilter(this);
}

Workspace::~Workspace()
{
    qApp->removeEventFilter(this);
}

void Workspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_palette->setGeometry(rect());
}

// Application-wide so that the keys win over a focused text field's own use of them (Ctrl+K deletes
// to the end of a line in a line edit). Only keys aimed at this window while it is shown count.
bool Workspace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window())
        return QWidget::eventFilter(watched, event);
    if (handleShortcut(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool Workspace::handleShortcut(QKeyEvent *key)
{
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
    if (tab && tab->closable)
        m_ctx.tabs->closeTab(tab->id);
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

/*
 * Rebuilds a row of buttons from three inputs: the active tab, the signed-in role and the screen
 * on show. A change in any of them leads to rebuild(), which discards the old widgets and creates
 * new ones, so a button pointer is good only until the next rebuild. Clicks go one of four ways:
 * to the tab store, to the sync, to a slot looked up by name on the screen, or to a message box.
 * Session and screen are held weakly because either may be destroyed before the bar.
 */
#include "TabActionBar.h"

#include "ScreenAccess.h"
#include "ScreenFreshness.h"
#include "ShellStyle.h"
#include "ShellSync.h"
#include "TabStore.h"

#include "data/RoleRules.h"
#include "data/SessionStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

TabActionBar::TabActionBar(TabStore *tabs, ShellSync *sync, QWidget *parent)
    : QFrame(parent), m_tabs(tabs), m_sync(sync), m_row(new QHBoxLayout(this))
{
    setObjectName(u"tabActionBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(48);
    m_row->setContentsMargins(16, 6, 16, 6);
    m_row->setSpacing(8);
    // The stretch goes in before any button and stays the last item, which keeps the buttons to
    // the left; add() counts on it being there.
    m_row->addStretch(1);
    connect(m_tabs, &TabStore::activeTabChanged, this, &TabActionBar::rebuild);
    rebuild();
}

void TabActionBar::setSession(SessionStore *session)
{
    if (m_session == session)
        return;
    // Without this, the previous session's changes would go on rebuilding the bar.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &SessionStore::changed, this, &TabActionBar::rebuild);
    rebuild();
}

bool TabActionBar::mayDo(roles::Action action) const
{
    if (!m_session || !m_session->state().user)
        return true;
    return roles::allows(*m_session->state().user, action);
}

QStringList TabActionBar::buttonTexts() const
{
    QStringList texts;
    for (QWidget *w : m_items) {
        // m_items also holds the dashboard's "Actions:" label, which the cast filters out.
        if (auto *b = qobject_cast<QPushButton *>(w))
            texts.append(b->text());
    }
    return texts;
}

QPushButton *TabActionBar::button(const QString &text) const
{
    for (QWidget *w : m_items) {
        auto *b = qobject_cast<QPushButton *>(w);
        if (b && b->text() == text)
            return b;
    }
    return nullptr;
}

QPushButton *TabActionBar::add(const QString &text, const QString &icon, bool primary)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(u"actionButton"_s);
    b->setProperty("primary", primary);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(34);
    shellstyle::setTintedIcon(b, icon, 15);
    // count() - 1 is the position of the trailing stretch: with a label, one button and the
    // stretch the count is 3, so the new button goes in at 2, after the first one.
    m_row->insertWidget(m_row->count() - 1, b);
    m_items.append(b);
    return b;
}

void TabActionBar::rebuild()
{
    // A rebuild can start inside a click on one of these very buttons, as when "Collect Fees"
    // opens a tab, so deleting them at once would destroy the sender during its own signal. Hiding
    // them takes them out of view until the event loop deletes them.
    for (QWidget *w : std::as_const(m_items)) {
        w->hide();
        w->deleteLater();
    }
    m_items.clear();
    const QString id = m_tabs->activeTabId();
    // A screen the role cannot use says so and nothing more: no button would do anything there.
    if (m_session && m_session->state().user && !screenaccess::mayUse(*m_session->state().user, id))
        return;
    const auto syncDown = [this] {
        if (m_sync)
            m_sync->startSyncDown();
    };
    if (id == TabStore::kDashboard) {
        auto *label = new QLabel(u"Actions:"_s, this);
        label->setObjectName(u"actionLabel"_s);
        m_row->insertWidget(0, label);
        m_items.append(label);
        connect(add(u"Refresh Overview"_s, u"refresh-cw"_s), &QPushButton::clicked, this, syncDown);
        if (mayDo(roles::Action::WriteStudents))
            connect(add(u"Enroll Student"_s, u"user-plus"_s), &QPushButton::clicked, this,
                    [this] { m_tabs->openTab(u"students"_s); });
        if (mayDo(roles::Action::ReadFinance))
            connect(add(u"Collect Fees"_s, u"banknote"_s), &QPushButton::clicked, this,
                    [this] { m_tabs->openTab(u"schoolfees"_s); });
        if (mayDo(roles::Action::WriteClasses))
            connect(add(u"Manage Classes"_s, u"school"_s), &QPushButton::clicked, this,
                    [this] { m_tabs->openTab(u"classes"_s); });
    } else if (id == u"students"_s) {
        if (mayDo(roles::Action::WriteStudents)) {
            // These two need both the role's permission and the slot on the screen; the export
            // below needs only the slot.
            addScreenAction(u"Add Single Student"_s, u"user-plus"_s, true, "openEnrol()");
            addScreenAction(u"Import Excel"_s, u"upload"_s, false, "openBulkUpload()");
        }
        addScreenAction(u"Export CSV"_s, u"download"_s, false, "exportRoster()");
    } else if (id == u"schoolfees"_s || id == u"payments"_s) {
        connect(add(u"Record Fee Payment"_s, u"banknote"_s, true), &QPushButton::clicked, this,
                [this] { showMessage(u"Record School Fee Payment"_s); });
        // Every payment of the screen's filter as a document, not a picture of the window.
        addScreenAction(u"Print Transactions"_s, u"printer"_s, false, "printTransactions()");
        addScreenAction(u"Export Excel"_s, u"download"_s, false, "exportList()");
    } else {
        // The page itself is read again (from the service when it is reachable); a screen that does not
        // follow the data layer yet has the offline copy refreshed instead.
        connect(add(u"Refresh Page"_s, u"refresh-cw"_s), &QPushButton::clicked, this, [this, syncDown] {
            // Looked up at click time, so it concerns the screen shown then and not the one
            // present when the button was made.
            if (ScreenFreshness *freshness = ScreenFreshness::of(m_screen))
                freshness->refreshNow();
            else
                syncDown();
        });
    }
}

void TabActionBar::setScreen(QWidget *screen)
{
    // When one widget serves several tabs nothing changes here; the rebuild on activeTabChanged
    // covers that switch.
    if (m_screen == screen)
        return;
    m_screen = screen;
    rebuild();
}

void TabActionBar::addScreenAction(const QString &text, const QString &icon, bool primary, const char *slot)
{
    // The lookup matches the full signature, parentheses included, and finds only methods known to
    // the meta-object system, so a plain member function yields no button.
    if (!m_screen || m_screen->metaObject()->indexOfMethod(slot) < 0)
        return;
    // invokeMethod wants the bare name, so "exportRoster()" is cut to "exportRoster". The byte
    // array is captured by value and lives as long as the connection.
    const QByteArray signature(slot);
    const QByteArray name = signature.left(signature.indexOf('('));
    connect(add(text, icon, primary), &QPushButton::clicked, this, [this, name] {
        if (m_screen)
            QMetaObject::invokeMethod(m_screen, name.constData());
    });
}

void TabActionBar::showMessage(const QString &text)
{
    // Emitted first because exec() does not return until the box is dismissed.
    Q_EMIT messageShown(text);
    QMessageBox box(QMessageBox::Information, window()->windowTitle(), text, QMessageBox::Ok, window());
    box.exec();
}

} // namespace korvex

/*
 * Draws the workspace's bottom strip from the store, the mutation queue and the update status, and
 * runs the floating panel of pending changes. Changes in the store or queue lead to refresh(),
 * which recomputes the connection, sync and pending parts together, while update status arrives
 * separately through setUpdateState(). The panel is built lazily by panel(), lives on the host
 * widget rather than in the strip, and is repositioned whenever the strip, the host or the panel
 * changes size.
 */
#include "StatusBar.h"

#include "PendingChangesPanel.h"
#include "Pulse.h"
#include "ShellStyle.h"
#include "TopBar.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

// The initialisers lean on the declaration order of the members: m_baseUrl is filled before m_api
// formats it, and m_pending exists before the dot and text become its children. The store and the
// panel host may be null; the queue may not, since it is connected and read without a test.
StatusBar::StatusBar(SchoolStore *school, MutationQueue *queue, ShellSync *sync, QString baseUrl, QWidget *panelHost,
                     QWidget *parent)
    : QFrame(parent), m_school(school), m_queue(queue), m_baseUrl(std::move(baseUrl)), m_panelHost(panelHost),
      m_dot(new QLabel(this)), m_connection(new QLabel(this)), m_apiCaption(new QLabel(u"API:"_s, this)),
      m_api(new QLabel(statustext::apiWithoutScheme(m_baseUrl), this)), m_lastSync(new QLabel(this)),
      m_pending(new QPushButton(this)), m_pendingDot(new QLabel(m_pending)), m_pendingText(new QLabel(m_pending)),
      m_update(new QPushButton(this)), m_checkNote(new QLabel(this)), m_checkNoteTimer(new QTimer(this)), m_blink(new Pulse(m_pendingDot, 1200)), m_updatePulse(new Pulse(m_update))
{
    setObjectName(u"statusBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    m_dot->setObjectName(u"statusDot"_s);
    m_dot->setFixedSize(8, 8);
    m_connection->setObjectName(u"statusConnection"_s);
    m_apiCaption->setObjectName(u"statusCaption"_s);
    m_api->setObjectName(u"statusApi"_s);
    m_lastSync->setObjectName(u"statusLastSync"_s);
    m_lastSync->setTextFormat(Qt::PlainText);

    m_pending->setObjectName(u"pendingButton"_s);
    m_pending->setToolTip(u"Show changes made offline"_s);
    m_pending->setCursor(Qt::PointingHandCursor);
    m_pending->setFlat(true);
    auto *pendingLayout = new QHBoxLayout(m_pending);
    pendingLayout->setContentsMargins(8, 0, 8, 0);
    pendingLayout->setSpacing(6);
    m_pendingDot->setObjectName(u"pendingDot"_s);
    m_pendingDot->setFixedSize(7, 7);
    m_pendingText->setObjectName(u"pendingText"_s);
    // Clicks on the dot or the words pass through to the button beneath, which would otherwise
    // miss them.
    for (QLabel *l : {m_pendingDot, m_pendingText})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    pendingLayout->addWidget(m_pendingDot);
    pendingLayout->addWidget(m_pendingText);

    m_update->setObjectName(u"updateIndicator"_s);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setFlat(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_dot);
    layout->addWidget(m_connection);
    layout->addSpacing(10);
    layout->addWidget(m_apiCaption);
    layout->addWidget(m_api);
    layout->addSpacing(10);
    layout->addWidget(m_lastSync);
    layout->addStretch(1);
    layout->addWidget(m_pending);
    layout->addWidget(m_checkNote);
    layout->addWidget(m_update);

    m_checkNote->setObjectName(u"updateCheckNote"_s);
    m_checkNote->setTextFormat(Qt::PlainText); // a failure may carry the transport's or the feed's text
    m_checkNote->hide();
    m_checkNoteTimer->setSingleShot(true);
    m_checkNoteTimer->setInterval(kCheckNoteMs);
    connect(m_checkNoteTimer, &QTimer::timeout, m_checkNote, &QWidget::hide);

    // The panel is made the first time it is opened (or asked for).
    m_sync = sync;
    connect(m_pending, &QPushButton::clicked, this, &StatusBar::togglePanel);
    if (m_panelHost)
        m_panelHost->installEventFilter(this);

    // The stored indicator is read at click time, so one connection serves every update state.
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (m_indicator.click == statustext::UpdateIndicator::Click::OpenDialog)
            Q_EMIT openUpdateDialogRequested();
        else
            Q_EMIT updateCheckRequested();
    });

    if (m_school)
        connect(m_school, &SchoolStore::changed, this, &StatusBar::refresh);
    connect(m_queue, &MutationQueue::changed, this, &StatusBar::refresh);
    // Gives m_indicator and the update button a defined state before any status has been reported.
    setUpdateState(u"idle"_s, {});
    refresh();
}

bool StatusBar::isPanelOpen() const
{
    // Tests the member rather than calling panel(), so asking whether the panel is open does not
    // build it.
    return m_panel && m_panel->isVisible();
}

PendingChangesPanel *StatusBar::panel() const
{
    // A const getter that creates on first use, hence the const_cast. Without a host the bar
    // itself becomes the parent. The panel starts hidden, and its position is left to
    // placePanel().
    if (!m_panel) {
        auto *self = const_cast<StatusBar *>(this);
        auto *panel = new PendingChangesPanel(m_queue, m_school, m_sync, m_panelHost ? m_panelHost : self);
        panel->hide();
        connect(panel->closeButton(), &QPushButton::clicked, self, [self] { self->closePanel(); });
        connect(panel, &PendingChangesPanel::resized, self, &StatusBar::placePanel);
        // Escape anywhere in the panel closes it.
        panel->installEventFilter(self);
        self->m_panel = panel;
    }
    return m_panel;
}

void StatusBar::refresh()
{
    // Without a store the bar shows the online tone and passes an empty last sync time.
    const bool offline = m_school && m_school->isOfflineMode();
    const QString tone = offline ? statustext::kWaiting : statustext::kGood;
    shellstyle::setStyleProperty(m_dot, "status", tone);
    shellstyle::setStyleProperty(m_connection, "status", tone);
    m_connection->setText(statustext::connectionText(offline));
    m_lastSync->setText(statustext::lastSyncText(m_school ? m_school->state().lastSyncTime : std::nullopt));

    const statustext::PendingSummary summary = statustext::pendingSummary(m_queue->mutations(), m_queue->isSyncing());
    // Text and dot visibility are set before the minimum width is measured, because the layout's
    // size hint leaves out hidden widgets: measured earlier, the button would keep the width of
    // the previous summary.
    m_pendingText->setText(summary.text);
    // The words live in child labels, so the button takes its width from its layout.
    m_pendingDot->setVisible(summary.blinkingDot);
    m_pending->setMinimumWidth(m_pending->layout()->sizeHint().width());
    shellstyle::setStyleProperty(m_pendingText, "status", summary.tone);
    shellstyle::setStyleProperty(m_pending, "status", summary.tone);
    m_pendingDot->setVisible(summary.blinkingDot);
    m_blink->setWanted(summary.blinkingDot);
}

void StatusBar::setUpdateState(const QString &status, const QString &version)
{
    // Kept in a member because the click handler uses it later. The highlight depends on the
    // status word alone, being on for "available" and "downloaded", while spinner and pulse come
    // from the indicator.
    m_indicator = statustext::updateIndicator(status, version);
    m_update->setText(m_indicator.text);
    m_update->setToolTip(m_indicator.tooltip);
    shellstyle::setStyleProperty(m_update, "highlight", status == u"available"_s || status == u"downloaded"_s);
    if (m_indicator.spinner) {
        shellstyle::setTintedIcon(m_update, u"loader-circle"_s, 14);
        shellstyle::setSpinning(m_update, true);
    } else {
        shellstyle::setSpinning(m_update, false);
        m_update->setIcon({});
        m_update->setProperty("_tintIcon", QString());
    }
    m_updatePulse->setWanted(m_indicator.pulsing);
}

void StatusBar::showCheckNote(const QString &text, bool failed)
{
    m_checkNote->setText(text);
    m_checkNote->setToolTip(text);
    shellstyle::setStyleProperty(m_checkNote, "status", failed ? statustext::kBad : statustext::kGood);
    m_checkNote->show();
    // Starting a running timer restarts it, so a note that replaces another after 4 s still gets
    // its full 6 s.
    m_checkNoteTimer->start();
}

void StatusBar::togglePanel()
{
    PendingChangesPanel *shown = panel();
    if (shown->isVisible()) {
        shown->hide();
        return;
    }
    // Placed while still hidden so that it appears in the right spot, then raised above the host's
    // other children.
    placePanel();
    shown->show();
    shown->raise();
    // The keyboard follows into the panel, so its buttons and Escape work at once.
    for (QWidget *w = shown->nextInFocusChain(); w && w != shown; w = w->nextInFocusChain()) {
        // The focus chain is a ring through the whole window, so widgets outside the panel are
        // skipped and the walk ends on returning to the panel. The visibility test needs the panel
        // to be shown already. If nothing qualifies, the focus stays where it was.
        if (shown->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            w->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void StatusBar::closePanel(Qt::FocusReason reason)
{
    if (!m_panel || !m_panel->isVisible())
        return;
    // Read before hiding, since hiding a widget that holds the focus makes Qt move it elsewhere
    // and the answer would be lost. Focus that sits in another part of the window is left alone.
    const QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && m_panel->isAncestorOf(focus);
    m_panel->hide();
    // The focus goes back to the button that opened the panel rather than to nowhere.
    if (focusInside || !QApplication::focusWidget())
        m_pending->setFocus(reason);
}

void StatusBar::placePanel()
{
    if (!m_panel)
        return;
    QWidget *host = m_panel->parentWidget();
    // The panel moves in its parent's coordinates, so the bar's top right corner is translated
    // into them first.
    const QPoint barRight = mapTo(host, QPoint(width(), 0));
    // Between the top bar and this bar: as many changes show at once as the window has room for.
    m_panel->setRoom(barRight.y() - 6 - (TopBar::kHeight + 8));
    // Runs after setRoom(), as the panel's height may depend on the room given. With the corner at
    // (1200, 770) and a panel of 360 by 400 it lands at (830, 364); in a small window the offsets
    // stop at 8, keeping the panel's top left corner in view.
    m_panel->move(qMax(8, barRight.x() - m_panel->width() - 10), qMax(8, barRight.y() - m_panel->height() - 6));
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The host's width decides when there is one. At 640 the API address shows, at 639 both its
    // caption and value are hidden.
    const bool wide = (m_panelHost ? m_panelHost->width() : width()) >= kApiMinWidth;
    m_apiCaption->setVisible(wide);
    m_api->setVisible(wide);
    placePanel();
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    // Does not return here, so the host still handles its own resize.
    if (watched == m_panelHost && event->type() == QEvent::Resize)
        placePanel();
    if (watched == m_panel && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape pressed in a child arrives here once the child has ignored it, because Qt passes
        // unhandled keys up to the parent. With a modifier such as Shift it is not taken and goes
        // on as usual.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Claimed before any shortcut of the window, then acted on as the key press.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                closePanel(Qt::TabFocusReason); // the keyboard's user sees where the focus went
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace korvex

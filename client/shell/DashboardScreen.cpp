/*
 * Builds the dashboard's widgets once, then keeps their texts and figures in step with the
 * session, school and queue stores. The stores' change signals lead to refresh, which rewrites
 * each part from stored state and starts no request itself. The overview is asked for on the first
 * show, after a sync started from the header button, and when the freshness watcher reports a
 * reason to read it; its figures are then taken from the school store's state. What the role may
 * see is settled in the constructor and decides whether the figure cards and the class
 * distribution appear. The layout turns narrow or wide by the smaller of the screen's own width
 * and its parent's.
 */
#include "DashboardScreen.h"

#include "ScreenFreshness.h"

#include <QEvent>

#include <utility>

#include "ClassDistributionPanel.h"
#include "ElidedLabel.h"
#include "Pulse.h"
#include "RoleHome.h"
#include "ScreenAccess.h"
#include "ShellStyle.h"
#include "ShellSync.h"
#include "SummaryCard.h"
#include "TabStore.h"
#include "UpcomingEventsPanel.h"

#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/RoleRules.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/FormatNaira.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Every dashboard text is drawn as plain text: names, roles and the school come from the service.
QLabel *named(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The format is set before the text, so a value holding markup is shown as typed from the
    // start and is never tried as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

// Gives a whole number with the locale's digit grouping, so 1234.0 reads "1,234" in an English
// locale and 12.5 rounds to 13. NaN and infinity become 0 before rounding, because llround has no
// defined result for them.
QString count(const QJsonValue &value)
{
    const double n = json::toNumber(value);
    return QLocale().toString(qlonglong(std::isfinite(n) ? std::llround(n) : 0));
}

// An absent value and an empty one both give the fallback, so a label never ends in a blank where
// a term or time belongs.
QString text(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

// The order matters here: every part is built before the first refresh, because the refresh
// functions use the label, strip and card pointers without checking them. Session, school and
// queue may be null and are tested before use, but the tab store must be there by the time a card,
// shortcut or panel link is clicked.
DashboardScreen::DashboardScreen(const ScreenContext &context, QString baseUrl, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_baseUrl(std::move(baseUrl))
{
    // ContentRouter leaves a name that is already set alone; the one it would give, "dashboard"
    // plus "Screen", is the same.
    setObjectName(u"dashboardScreen"_s);
    // The base constructor has already set the parent, at a time when this class's event() could
    // not yet be reached, so the first filter is installed by hand. Later parents are handled in
    // event().
    if (parent)
        parent->installEventFilter(this);
    auto *column = new QWidget(this);
    column->setObjectName(u"dashboardColumn"_s);
    column->setMaximumWidth(1280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(18);
    // The build functions parent their part to the screen; adding it to this layout moves it under
    // the column, which caps its width at 1280.
    layout->addWidget(buildHeader());
    layout->addWidget(buildStrips());
    m_error = new ErrorBanner(column);
    layout->addWidget(m_error);
    // The user is read once for these choices: m_overviewAllowed and the role home stay as built
    // for the life of the screen, while refresh only updates texts and figures. With nobody signed
    // in the overview counts as allowed and no role home is made.
    const std::optional<QJsonObject> user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    // A role the service refuses the school overview to is not shown a refusal over empty figures: its
    // home is its own work.
    m_overviewAllowed = !user || roles::allows(*user, roles::Action::ReadOverview);
    if (user && RoleHome::kindFor(*user) != RoleHome::Kind::None) {
        m_home = new RoleHome(m_ctx, RoleHome::kindFor(*user), column);
        layout->addWidget(m_home);
    }
    QWidget *cards = buildCards();
    // The cards are hidden rather than left out, because refreshFigures fills all four without a
    // null check whatever the role.
    cards->setVisible(m_overviewAllowed);
    layout->addWidget(cards);

    // Side by side on a wide window, one above the other on a narrow one (see resizeEvent).
    auto *panels = new QBoxLayout(QBoxLayout::LeftToRight);
    // Kept in a member so that arrange can turn its direction. buildCards has already run by now,
    // so its call to arrange found this pointer still null.
    m_panels = panels;
    panels->setSpacing(18);
    m_distribution = new ClassDistributionPanel(column);
    connect(m_distribution, &ClassDistributionPanel::viewClassesRequested, this,
            [this] { m_ctx.tabs->openTab(u"classes"_s); });
    // The stretch factors of 2 and 1 give the distribution about two thirds of the row when the
    // panels stand side by side, and the shortcuts the rest.
    panels->addWidget(m_distribution, 2);
    m_distribution->setVisible(m_overviewAllowed);
    panels->addWidget(buildQuickOperations(), 1);
    layout->addLayout(panels);
    auto *upcoming = new UpcomingEventsPanel(m_ctx, column);
    connect(upcoming, &UpcomingEventsPanel::openCalendarRequested, this, [this] { m_ctx.tabs->openTab(u"calendar"_s); });
    layout->addWidget(upcoming);
    layout->addStretch(1);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Centred up to its widest, and as wide as the window below that, whatever it holds: a home without
    // the four figure cards is no narrower than one with them.
    outer->addStretch(1);
    // With 1000 against 1 on either side, a 1000 pixel window gives the column about 998. In a
    // 1600 pixel window the column stops at 1280 and the two stretches share the other 320, 160 on
    // each side.
    outer->addWidget(column, 1000);
    outer->addStretch(1);

    // With the screen as receiver, these connections end when it is deleted. A change in one store
    // rewrites every part, since the parts mix sources: the header alone reads both session and
    // school.
    if (m_ctx.session)
        connect(m_ctx.session, &SessionStore::changed, this, &DashboardScreen::refresh);
    if (m_ctx.school)
        connect(m_ctx.school, &SchoolStore::changed, this, &DashboardScreen::refresh);
    if (m_ctx.queue)
        connect(m_ctx.queue, &MutationQueue::changed, this, &DashboardScreen::refresh);
    // The figures count students, staff, fees and expenses: a replayed write of any of them and
    // "Refresh Page" read the overview again. A sync pass, and the one that follows reconnection,
    // put their own reading of it in the school store, which the figures follow; a replay told
    // together with the reconnection still reads it.
    if (m_ctx.queue) {
        // A refused replay sets the flag just as an answered one does. The flag only records that
        // a reading is due; the watcher below decides when to make it.
        connect(m_ctx.queue, &MutationQueue::replayAnswered, this, [this] { m_replayedSinceRead = true; });
        connect(m_ctx.queue, &MutationQueue::replayRefused, this, [this] { m_replayedSinceRead = true; });
    }
    ScreenFreshness::watch(this, m_ctx,
                           {u"/schools/dashboard/overview"_s, u"/student"_s, u"/staff"_s, u"/schoolfees"_s,
                            u"/payment"_s, u"/expenses"_s, u"/class"_s, u"/calendar"_s},
                           [this](ScreenFreshness::Reason reason) {
                               // The flag is read and cleared in one step, before the early
                               // return, so one replay leads to at most one reading. With the flag
                               // set any reason goes on to the fetch; with it clear only Refreshed
                               // does, so a plain reconnection returns on the next line.
                               const bool replayed = std::exchange(m_replayedSinceRead, false);
                               if (!m_ctx.school || (!replayed && reason != ScreenFreshness::Reason::Refreshed))
                                   return;
                               // Nothing is done with the result here, since refreshFigures takes
                               // the overview from the store's state. Passing the screen as
                               // context ties the continuation to its lifetime.
                               QCoro::connect(m_ctx.school->fetchDashboardOverview(), this, [] {});
                           });
    // Shows what the stores already hold, so the screen has texts before any request is answered.
    // It has to stay after the last build step.
    refresh();
}

// Creates the labels empty; refreshHeader fills them. The button is kept as a member because
// runSyncNow changes its text and state during a sync.
QWidget *DashboardScreen::buildHeader()
{
    auto *card = new QFrame(this);
    card->setObjectName(u"dashboardHeader"_s);
    card->setProperty("card", true);
    card->setAttribute(Qt::WA_StyledBackground);
    m_welcome = new ElidedLabel(card);
    m_welcome->setObjectName(u"welcomeText"_s);
    m_role = named({}, u"roleBadge"_s, card);
    m_schoolLine = named({}, u"schoolLine"_s, card);
    m_schoolLine->setWordWrap(true);
    m_syncNow = new QPushButton(u"Sync Now"_s, card);
    m_syncNow->setObjectName(u"dashboardSyncNow"_s);
    m_syncNow->setProperty("primary", true);
    m_syncNow->setCursor(Qt::PointingHandCursor);
    m_syncNow->setMinimumHeight(40);
    shellstyle::setTintedIcon(m_syncNow, u"refresh-cw"_s, 16);
    connect(m_syncNow, &QPushButton::clicked, this, &DashboardScreen::syncNow);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // The greeting takes the spare width and the badge keeps its natural one, so a long name gives
    // way before the role does.
    titleRow->addWidget(m_welcome, 1);
    titleRow->addWidget(m_role, 0, Qt::AlignVCenter);
    titleRow->addStretch(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(titleRow);
    texts->addWidget(m_schoolLine);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addLayout(texts, 1);
    layout->addWidget(m_syncNow, 0, Qt::AlignVCenter);
    return card;
}

// Both strips are built and kept, and refreshStrips shows exactly one of them, so going offline or
// online never rebuilds widgets.
QWidget *DashboardScreen::buildStrips()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_offlineStrip = new QFrame(box);
    m_offlineStrip->setObjectName(u"offlineStrip"_s);
    m_offlineStrip->setAttribute(Qt::WA_StyledBackground);
    auto *offIcon = named({}, u"stripIcon"_s, m_offlineStrip);
    offIcon->setProperty("status", u"waiting"_s);
    shellstyle::setTintedIcon(offIcon, u"wifi-off"_s, 20);
    auto *offTitle = named(u"Offline Mode Active (Local Cache Fallback)"_s, u"offlineTitle"_s, m_offlineStrip);
    // Only the host of the base address goes into this sentence, without scheme, port or path.
    // QUrl finds a host only when the address has its scheme. The online strip shows the address
    // whole.
    auto *offText =
        named(u"The application is currently operating offline. You can continue reviewing student records, taking "
              u"attendance, and recording payments. All changes are securely stored locally and will sync with "_s +
                  QUrl(m_baseUrl).host() + u" once your internet reconnects."_s,
              u"offlineText"_s, m_offlineStrip);
    offText->setWordWrap(true);
    m_queueBadge = named({}, u"queueBadge"_s, m_offlineStrip);
    m_lastSynced = named({}, u"lastSynced"_s, m_offlineStrip);
    auto *offTexts = new QVBoxLayout;
    offTexts->setSpacing(4);
    offTexts->addWidget(offTitle);
    offTexts->addWidget(offText);
    auto *offMeta = new QHBoxLayout;
    offMeta->setSpacing(12);
    offMeta->addWidget(m_queueBadge);
    offMeta->addWidget(m_lastSynced);
    offMeta->addStretch(1);
    offTexts->addLayout(offMeta);
    auto *offLayout = new QHBoxLayout(m_offlineStrip);
    offLayout->setContentsMargins(18, 14, 18, 14);
    offLayout->setSpacing(14);
    offLayout->addWidget(offIcon, 0, Qt::AlignTop);
    offLayout->addLayout(offTexts, 1);

    m_onlineStrip = new QFrame(box);
    m_onlineStrip->setObjectName(u"onlineStrip"_s);
    m_onlineStrip->setAttribute(Qt::WA_StyledBackground);
    auto *dot = named({}, u"liveDot"_s, m_onlineStrip);
    dot->setFixedSize(8, 8);
    new Pulse(dot);
    auto *onIcon = named({}, u"stripIcon"_s, m_onlineStrip);
    onIcon->setProperty("status", u"good"_s);
    shellstyle::setTintedIcon(onIcon, u"wifi"_s, 16);
    auto *onText = new ElidedLabel(u"Live Sync Active: Connected to "_s + m_baseUrl, m_onlineStrip);
    onText->setObjectName(u"onlineText"_s);
    m_lastUpdated = named({}, u"lastUpdated"_s, m_onlineStrip);
    auto *onLayout = new QHBoxLayout(m_onlineStrip);
    onLayout->setContentsMargins(18, 10, 18, 10);
    onLayout->setSpacing(10);
    onLayout->addWidget(dot);
    onLayout->addWidget(onIcon);
    onLayout->addWidget(onText, 1);
    onLayout->addWidget(m_lastUpdated);

    layout->addWidget(m_offlineStrip);
    layout->addWidget(m_onlineStrip);
    return box;
}

QWidget *DashboardScreen::buildCards()
{
    auto *row = new QWidget(this);
    auto *layout = new QGridLayout(row);
    m_cardGrid = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    // The tab id does two jobs: it is the tab a click opens, and the key by which refreshFigures
    // finds the card. An id changed here must change there too, or card() returns null and the
    // figure is set through a null pointer.
    const struct {
        QString tab, title, icon, foot;
    } specs[] = {
        {u"students"_s, u"Total Students"_s, u"graduation-cap"_s, u"Enrolled across all classes"_s},
        {u"staffs"_s, u"Teaching & Admin Staff"_s, u"users"_s, u"Faculty and staff members"_s},
        {u"schoolfees"_s, u"School Fees Generated"_s, u"banknote"_s, u"Current session collections"_s},
        {u"expenses"_s, u"Total School Expenses"_s, u"receipt"_s, u"Operational disbursements"_s},
    };
    for (const auto &spec : specs) {
        auto *card = new SummaryCard(spec.title, spec.icon, spec.foot, row);
        card->setProperty("tabId", spec.tab);
        // The id is copied into the lambda because specs is gone once this function returns.
        connect(card, &SummaryCard::clicked, this, [this, tab = spec.tab] { m_ctx.tabs->openTab(tab); });
        m_cards.append({spec.tab, card});
    }
    // Places the cards for the first time. The grid is still empty, so its count of 0 differs from
    // the 4 cards and arrange does not return early, although m_narrow is already false.
    arrange(false);
    return row;
}

// Each shortcut is a button without text of its own, with an icon and two labels laid out inside
// it. The role is checked here once; with nobody signed in all the shortcuts stay visible.
QWidget *DashboardScreen::buildQuickOperations()
{
    auto *card = new QFrame(this);
    card->setObjectName(u"quickOperations"_s);
    card->setProperty("card", true);
    card->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(named(u"Quick Operations"_s, u"panelTitle"_s, card), 1);
    header->addWidget(named(u"Desktop Tools"_s, u"panelTag"_s, card));
    layout->addLayout(header);

    const struct {
        QString title, line, icon, tab;
    } ops[] = {
        {u"Student Directory"_s, u"Search, enroll & view profiles"_s, u"graduation-cap"_s, u"students"_s},
        {u"School Fees"_s, u"Record cash / bank payments"_s, u"banknote"_s, u"schoolfees"_s},
        {u"Exams & Assessment"_s, u"Record marks & compute results"_s, u"award"_s, u"results"_s},
    };
    for (const auto &op : ops) {
        auto *button = new QPushButton(card);
        button->setObjectName(u"quickOperation"_s);
        button->setProperty("title", op.title);
        // The title is drawn by a child label, so without this a screen reader would find a button
        // with no name.
        button->setAccessibleName(op.title);
        button->setCursor(Qt::PointingHandCursor);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it. The fixed minimum makes room for the 36 pixel icon and the 8 pixel margins
        // above and below, 52 in all.
        button->setMinimumHeight(58);
        auto *icon = named({}, u"quickOperationIcon"_s, button);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        shellstyle::setTintedIcon(icon, op.icon, 18);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(named(op.title, u"quickOperationTitle"_s, button));
        texts->addWidget(named(op.line, u"quickOperationLine"_s, button));
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        // The labels cover most of the button. Letting the mouse pass through them gives presses
        // and hovering to the button itself.
        for (QLabel *l : button->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &QPushButton::clicked, this, [this, tab = op.tab] { m_ctx.tabs->openTab(tab); });
        // A shortcut to a screen the role cannot use would only lead to a refusal.
        if (m_ctx.session && m_ctx.session->state().user)
            button->setVisible(screenaccess::mayUse(*m_ctx.session->state().user, op.tab));
        layout->addWidget(button);
    }
    auto *pending = new QHBoxLayout;
    pending->addWidget(named(u"Offline Actions:"_s, u"offlineActionsLabel"_s, card), 1);
    m_pendingSync = named({}, u"pendingSync"_s, card);
    pending->addWidget(m_pendingSync);
    layout->addSpacing(4);
    layout->addLayout(pending);
    layout->addStretch(1);
    return card;
}

// Four cards in a row and the two panels side by side need a wide window; below that the cards stand
// two by two and the panels one above the other, so nothing is cut off at the smallest window.
void DashboardScreen::arrange(bool narrow)
{
    // Called on every resize, so it does nothing while the mode stays the same. The count test
    // lets the very first call through.
    if (m_cardGrid->count() == m_cards.size() && narrow == m_narrow)
        return;
    m_narrow = narrow;
    const int columns = narrow ? 2 : 4;
    for (int i = 0; i < m_cards.size(); ++i) {
        // Each card leaves its old cell before it gets a new one, so the grid holds it once. The
        // card at index 2 stands in row 0, column 2 when wide (2 / 4, 2 % 4) and in row 1, column
        // 0 when narrow (2 / 2, 2 % 2).
        m_cardGrid->removeWidget(m_cards[i].second);
        m_cardGrid->addWidget(m_cards[i].second, i / columns, i % columns);
    }
    // Runs over all four columns in both modes: when narrow, columns 2 and 3 must lose their
    // stretch, or they would go on taking half the width while empty.
    for (int c = 0; c < 4; ++c)
        m_cardGrid->setColumnStretch(c, c < columns ? 1 : 0);
    // Null during the first call, which comes from buildCards before the panels' layout exists.
    if (m_panels)
        m_panels->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(availableWidth() < kNarrowWidth);
}

// Takes the smaller of the two widths. A dashboard held at 1100 by its cards inside a 900 pixel
// viewport gives 900, which is below 960 and turns the layout narrow; its own width alone would
// keep it wide. Without a parent its own width is all there is.
int DashboardScreen::availableWidth() const
{
    const QWidget *parent = parentWidget();
    return parent ? qMin(width(), parent->width()) : width();
}

// Wide figures can hold four cards in a row wider than a small window; the dashboard then watches the
// area it is shown in, so it still stands its cards two by two instead of scrolling sideways.
bool DashboardScreen::event(QEvent *event)
{
    // At ParentAboutToChange parentWidget() is still the old parent, and at ParentChange it is
    // already the new one, so the filter moves along with the screen. When the router takes the
    // screen out there is no new parent, and none is watched.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

// Needed besides resizeEvent because a parent that shrinks below the dashboard's minimum width may
// leave the dashboard's own size unchanged. The event is only observed and goes on to the parent
// as usual.
bool DashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        arrange(availableWidth() < kNarrowWidth);
    return QWidget::eventFilter(watched, event);
}

// Returns null for an id that has no card, such as "results".
SummaryCard *DashboardScreen::card(const QString &tabId) const
{
    for (const auto &[tab, card] : m_cards) {
        if (tab == tabId)
            return card;
    }
    return nullptr;
}

// Searches the whole tree below the screen. Some names, such as "stripIcon" and
// "quickOperationTitle", are given to several labels, and for those just one of them comes back.
QLabel *DashboardScreen::label(const char *objectName) const
{
    return findChild<QLabel *>(QString::fromLatin1(objectName));
}

void DashboardScreen::refresh()
{
    refreshHeader();
    refreshStrips();
    refreshFigures();
    refreshPending();
}

void DashboardScreen::refreshHeader()
{
    const auto user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    const QString name = user ? user->value(u"name"_s).toString() : QString();
    const QString role = user ? user->value(u"staffType"_s).toString() : QString();
    m_welcome->setText(u"Welcome back, "_s + (name.isEmpty() ? u"School Administrator"_s : name));
    m_role->setText(role.isEmpty() ? u"Director"_s : role);

    const SchoolStore::State *state = m_ctx.school ? &m_ctx.school->state() : nullptr;
    // The signed-in profile names the school for every role; the school context only for those who may
    // read the school's record.
    QString school = user ? user->value(u"school"_s).toObject().value(u"schoolName"_s).toString().trimmed() : QString();
    // Names are trimmed before the test, so one made only of blanks counts as missing and the next
    // source is tried, down to the fixed text below.
    if (school.isEmpty() && state)
        school = state->school.toObject().value(u"schoolName"_s).toString().trimmed();
    m_schoolLine->setText((school.isEmpty() ? u"Korvex Institution"_s : school) + u" • Academic Session:"_s + u" "_s +
                          text(state ? state->currentSession : std::nullopt, u"2025/2026"_s) + u" ("_s +
                          text(state ? state->currentTerm : std::nullopt, u"1st Term"_s) + u")"_s);
}

void DashboardScreen::refreshStrips()
{
    // Without a school store the screen counts as online and both times fall back to their fixed
    // words.
    const bool offline = m_ctx.school && m_ctx.school->isOfflineMode();
    const auto last = m_ctx.school ? m_ctx.school->state().lastSyncTime : std::nullopt;
    m_offlineStrip->setVisible(offline);
    m_onlineStrip->setVisible(!offline);
    const int queued = m_ctx.queue ? int(m_ctx.queue->mutations().size()) : 0;
    // One queued write reads "1 Pending Action Queued", three read "3 Pending Actions Queued"; at
    // zero the badge is hidden.
    m_queueBadge->setText(QString::number(queued) + u" Pending "_s + (queued == 1 ? u"Action"_s : u"Actions"_s) +
                          u" Queued"_s);
    m_queueBadge->setVisible(queued > 0);
    m_lastSynced->setText(u"Last synced: "_s + text(last, u"N/A"_s));
    m_lastUpdated->setText(u"Last updated: "_s + text(last, u"Recently"_s));
    if (m_ctx.school) {
        const auto &error = m_ctx.school->state().dashboardLoadError;
        // The load error is stored for the whole school context, so for a role without the
        // overview it is replaced by an empty message on each refresh.
        m_error->setMessage(m_overviewAllowed ? error.value_or(QString()) : QString());
    }
}

void DashboardScreen::refreshFigures()
{
    // An overview not yet read needs no branch of its own: a missing "summary" or "analytics"
    // turns into an empty object, and a missing distribution into an empty array.
    const QJsonObject overview = m_ctx.school ? m_ctx.school->state().dashboardOverview : QJsonObject{};
    const QJsonObject summary = overview.value(u"summary"_s).toObject();
    card(u"students"_s)->setFigure(count(summary.value(u"totalStudents"_s)));
    card(u"students"_s)->setBadge(count(summary.value(u"activeStudents"_s)) + u" Active"_s);
    card(u"staffs"_s)->setFigure(count(summary.value(u"totalStaffs"_s)));
    card(u"staffs"_s)->setBadge(count(summary.value(u"activeStaffs"_s)) + u" Active"_s);
    card(u"schoolfees"_s)->setFigure(formatNaira(summary.value(u"totalFeesGenerated"_s)));
    card(u"expenses"_s)->setFigure(formatNaira(summary.value(u"totalExpenses"_s)));
    const QJsonArray distribution = overview.value(u"analytics"_s).toObject().value(u"classDistribution"_s).toArray();
    m_distribution->setDistribution(distribution, json::toNumber(summary.value(u"totalStudents"_s)));
}

// Shows the same count as the badge in the offline strip, but also while online and at zero, where
// the status turns from "waiting" to "good".
void DashboardScreen::refreshPending()
{
    const int queued = m_ctx.queue ? int(m_ctx.queue->mutations().size()) : 0;
    m_pendingSync->setText(QString::number(queued) + u" Pending Sync"_s);
    shellstyle::setStyleProperty(m_pendingSync, "status", queued > 0 ? u"waiting"_s : u"good"_s);
}

void DashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_overviewRequested || !m_ctx.school || !m_overviewAllowed)
        return;
    // Set before the request starts, so hiding and showing the screen again does not ask twice,
    // even while the first answer is still on its way. The router builds a new dashboard on each
    // return from another screen, and that one asks again.
    m_overviewRequested = true;
    QCoro::connect(m_ctx.school->fetchDashboardOverview(), this, [] {});
}

// A call during a running sync is dropped. The coroutine runs at once up to its first suspension,
// so m_syncing is already true when this function returns.
void DashboardScreen::syncNow()
{
    if (m_syncing)
        return;
    QCoro::connect(runSyncNow(), this, [] {});
}

QCoro::Task<void> DashboardScreen::runSyncNow()
{
    // The router may delete the screen while a request is pending. This pointer lives in the
    // coroutine's frame, not in the screen, so it can still be tested after each wait.
    QPointer<DashboardScreen> self(this);
    m_syncing = true;
    m_syncNow->setEnabled(false);
    m_syncNow->setText(u"Syncing..."_s);
    shellstyle::setSpinning(m_syncNow, true);
    if (QPointer<ShellSync> sync = m_ctx.sync)
        co_await sync->pushThenSyncDown();
    // This test must come before any member is touched, including m_ctx on the next step. If the
    // screen is gone, its button and flag went with it and nothing is left to restore.
    if (!self)
        co_return;
    // The overview is asked for once the sync call has finished, not alongside it, and is left out
    // for a role that may not read it.
    if (QPointer<SchoolStore> school = m_ctx.school; school && m_overviewAllowed)
        co_await school->fetchDashboardOverview();
    if (!self)
        co_return;
    // The role home is reloaded in the same pass, while the button still shows that work is going
    // on.
    if (m_home)
        m_home->reload();
    // Reached on every path where the screen is still alive, also when there was no sync object or
    // school store to wait for, so the button always comes back into use then.
    m_syncing = false;
    m_syncNow->setEnabled(true);
    m_syncNow->setText(u"Sync Now"_s);
    shellstyle::setSpinning(m_syncNow, false);
}

} // namespace korvex

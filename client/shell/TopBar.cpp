/*
 * Builds the workspace's top bar and keeps it in step with the session, the school data and the
 * mutation queue. The constructor makes the widgets once and ties the stores' changed signals to
 * refresh methods, which read the current state afresh instead of taking it from the signal.
 * Session, school and queue may each be null; the refresh methods then fall back to defaults.
 * Visibility that depends on the bar's width goes through applyWidth, which runs on resizes and at
 * the end of a connectivity refresh. The user menu is made on first use, and the manual sync is a
 * coroutine that checks the bar still exists once it resumes.
 */
#include "TopBar.h"

#include "ElidedLabel.h"
#include "Pulse.h"
#include "NotificationBellCount.h"

#include "ScreenAccess.h"
#include "ShellStyle.h"
#include "ShellSync.h"
#include "StatusTexts.h"
#include "TabStore.h"
#include "UserMenu.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QPushButton *iconButton(const QString &name, const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(38, 38);
    shellstyle::setTintedIcon(button, icon, 18);
    return button;
}

} // namespace

TopBar::TopBar(const ScreenContext &context, QString baseUrl, QWidget *menuHost, QWidget *parent)
    : QFrame(parent), m_ctx(context), m_baseUrl(std::move(baseUrl)), m_menuHost(menuHost)
{
    setObjectName(u"topBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    auto *logo = new QPushButton(this);
    logo->setObjectName(u"topLogo"_s);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setFixedSize(124, 40);
    logo->setToolTip(u"School Dashboard"_s);
    logo->setAccessibleName(u"School Dashboard"_s);
    // Never takes the focus (so never shows a frame); the sidebar's Dashboard item serves the keyboard.
    logo->setFocusPolicy(Qt::NoFocus);
    auto *logoArt = new QSvgWidget(u":/logo-light.svg"_s, logo);
    logoArt->setGeometry(4, 4, 124, 32);
    // The art lies over the button, so it must let the mouse through for the logo to be clickable.
    logoArt->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(logo, &QPushButton::clicked, this, [this] { m_ctx.tabs->openTab(TabStore::kDashboard); });

    m_search = new QPushButton(this);
    m_search->setObjectName(u"searchBox"_s);
    m_search->setCursor(Qt::PointingHandCursor);
    m_search->setFixedHeight(38);
    m_search->setMinimumWidth(200);
    m_search->setMaximumWidth(360);
    auto *searchLayout = new QHBoxLayout(m_search);
    searchLayout->setContentsMargins(12, 0, 8, 0);
    searchLayout->setSpacing(8);
    auto *searchIcon = new QLabel(m_search);
    searchIcon->setObjectName(u"searchIcon"_s);
    shellstyle::setTintedIcon(searchIcon, u"search"_s, 16);
    auto *searchText = new ElidedLabel(u"Search students, classes, records..."_s, m_search);
    searchText->setObjectName(u"searchText"_s);
    // The palette's own key as this system writes it: "⌘K" on macOS, "Ctrl+K" elsewhere.
    auto *hint = new QLabel(QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText), m_search);
    hint->setObjectName(u"searchHint"_s);
    // The labels let the mouse through, so a press anywhere in the box reaches the button. The
    // list type is spelled out because searchText is an ElidedLabel pointer and the others are
    // QLabel pointers, from which no common type would be deduced.
    for (QLabel *l : std::initializer_list<QLabel *>{searchIcon, searchText, hint})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    searchLayout->addWidget(searchIcon);
    searchLayout->addWidget(searchText, 1);
    searchLayout->addWidget(hint);
    m_search->setAccessibleName(searchText->text());
    connect(m_search, &QPushButton::clicked, m_ctx.tabs, &TabStore::toggleCommandPalette);

    m_addStudent = new QPushButton(u"+ Student"_s, this);
    m_addStudent->setObjectName(u"quickButton"_s);
    m_addPayment = new QPushButton(u"+ Fee Payment"_s, this);
    m_addPayment->setObjectName(u"quickButton"_s);
    for (QPushButton *b : {m_addStudent, m_addPayment}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(34);
    }
    connect(m_addStudent, &QPushButton::clicked, this, [this] { m_ctx.tabs->openTab(u"students"_s); });
    connect(m_addPayment, &QPushButton::clicked, this, [this] { m_ctx.tabs->openTab(u"schoolfees"_s); });

    // The tooltip is left empty here because refreshSchool writes it, with the time of the last
    // sync.
    m_sync = iconButton(u"syncButton"_s, u"refresh-cw"_s, {}, this);
    m_syncDot = new QLabel(m_sync);
    m_syncDot->setObjectName(u"syncDot"_s);
    m_syncDot->setFixedSize(9, 9);
    // Placed by hand, not by a layout: 9 px wide from x = 26, it ends at 35 of the button's 38 px,
    // in the upper right corner over the icon.
    m_syncDot->move(26, 5);
    m_sync->setAccessibleName(u"Sync Now"_s);
    connect(m_sync, &QPushButton::clicked, this, &TopBar::runManualSync);

    m_bell = iconButton(u"bellButton"_s, u"bell"_s, u"Campus Notifications"_s, this);
    connect(m_bell, &QPushButton::clicked, this, [this] {
        m_ctx.tabs->openTab(u"notifications"_s, {u"Notifications"_s, {}});
    });
    m_bellCount = new NotificationBellCount(m_ctx, m_bell);
    m_bell->setAccessibleName(u"Campus Notifications"_s);

    m_avatar = new QPushButton(this);
    m_avatar->setObjectName(u"avatar"_s);
    m_avatar->setCursor(Qt::PointingHandCursor);
    m_avatar->setFixedSize(38, 38);
    connect(m_avatar, &QPushButton::clicked, this, &TopBar::toggleUserMenu);

    // The host can change size without the bar doing so, for example in height alone, so its
    // resizes are watched as well; see eventFilter.
    if (m_menuHost)
        m_menuHost->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    layout->addWidget(logo);
    layout->addWidget(buildIdentity(), 1);
    layout->addWidget(m_search, 1);
    layout->addWidget(m_addStudent);
    layout->addWidget(m_addPayment);
    layout->addWidget(buildPill());
    layout->addWidget(m_sync);
    layout->addWidget(m_bell);
    layout->addWidget(m_avatar);

    // Needs the dot that buildPill has just made, and must exist before the first
    // refreshConnectivity, which uses it unchecked.
    m_pulse = new Pulse(m_pillDot);

    // A session change refreshes the school too, because schoolName prefers the school held in the
    // signed-in user's record.
    if (m_ctx.session)
        connect(m_ctx.session, &SessionStore::changed, this, [this] {
            refreshUser();
            refreshSchool();
        });
    // The offline state is read from the school store, so its changes can alter the pill as well
    // as the name and period.
    if (m_ctx.school)
        connect(m_ctx.school, &SchoolStore::changed, this, [this] {
            refreshSchool();
            refreshConnectivity();
        });
    if (m_ctx.queue)
        connect(m_ctx.queue, &MutationQueue::changed, this, &TopBar::refreshConnectivity);
    // The signals report later changes only, so the first state is read here. This has to stay
    // last: the refresh methods use the labels, buttons and pulse without null checks.
    refreshUser();
    refreshSchool();
    refreshConnectivity();
}

bool TopBar::offersAddStudent() const
{
    return screenaccess::mayDo(m_ctx.session, roles::Action::WriteStudents);
}

bool TopBar::offersFeePayment() const
{
    // The two branches differ in type, so the conditional yields a temporary optional; the const
    // reference keeps it alive to the end of the method.
    const auto &user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    // With no user known the button is offered; the access rule is asked only once there is a user
    // to check.
    return !user || screenaccess::mayUse(*user, u"schoolfees"_s);
}

QWidget *TopBar::buildIdentity()
{
    auto *box = new QWidget(this);
    box->setObjectName(u"schoolIdentity"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(0);
    // Shortened with an ellipsis when the bar is narrow, never cut mid-word; the school's name is the
    // service's text, so it is drawn as plain text.
    m_school = new ElidedLabel(box);
    m_school->setObjectName(u"topSchoolName"_s);
    m_period = new ElidedLabel(box);
    m_period->setObjectName(u"topPeriod"_s);
    layout->addStretch(1);
    layout->addWidget(m_school);
    layout->addWidget(m_period);
    layout->addStretch(1);
    // Both labels can shrink to an ellipsis, so this floor keeps the identity from being squeezed
    // away by its neighbours.
    box->setMinimumWidth(120);
    return box;
}

QWidget *TopBar::buildPill()
{
    m_pill = new QFrame(this);
    m_pill->setObjectName(u"connectivityPill"_s);
    m_pill->setAttribute(Qt::WA_StyledBackground);
    m_pill->setFixedHeight(32);
    auto *layout = new QHBoxLayout(m_pill);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(6);
    m_pillDot = new QLabel(m_pill);
    m_pillDot->setObjectName(u"pillDot"_s);
    m_pillDot->setFixedSize(8, 8);
    m_pillIcon = new QLabel(m_pill);
    m_pillIcon->setObjectName(u"pillIcon"_s);
    m_pillText = new QLabel(m_pill);
    m_pillText->setObjectName(u"pillText"_s);
    m_pillBadge = new QLabel(m_pill);
    m_pillBadge->setObjectName(u"pillBadge"_s);
    m_pillBadge->setAlignment(Qt::AlignCenter);
    m_pillBadge->setMinimumWidth(20);
    layout->addWidget(m_pillDot);
    layout->addWidget(m_pillIcon);
    layout->addWidget(m_pillText);
    layout->addWidget(m_pillBadge);
    return m_pill;
}

// Takes the first non-empty name from the user's own record, then the school store, then a fixed
// default. A missing or wrongly typed JSON value reads as an empty string and so falls through to
// the next source.
QString TopBar::schoolName() const
{
    const auto &user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    if (user) {
        const QJsonValue school = user->value(u"school"_s);
        const QString name = school.toObject().value(u"schoolName"_s).toString();
        if (school.isObject() && !name.isEmpty())
            return name;
    }
    if (m_ctx.school) {
        const QString name = m_ctx.school->state().school.toObject().value(u"schoolName"_s).toString();
        if (!name.isEmpty())
            return name;
    }
    return u"Korvex School"_s;
}

// Joins session and term: "2024/2025" and "First Term" give "2024/2025 • First Term". It is empty
// only when there is no school store or both parts are unset, which is what refreshSchool tests to
// hide the line.
QString TopBar::periodText() const
{
    if (!m_ctx.school)
        return {};
    const auto &state = m_ctx.school->state();
    if (!state.currentSession && !state.currentTerm)
        return {};
    QString text = state.currentSession.value_or(QString()) + u" "_s;
    if (state.currentTerm)
        text += u"• "_s + *state.currentTerm;
    return text;
}

void TopBar::refreshUser()
{
    const auto &user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    const QString name = user ? user->value(u"name"_s).toString() : QString();
    m_avatar->setText(statustext::initials(name));
    applyWidth(); // the quick buttons follow the role
    // The menu may not have been made yet; userMenu calls this method again once it has, so the
    // menu still gets the current user.
    if (m_menu)
        m_menu->setUser(name, user ? user->value(u"email"_s).toString() : QString(),
                        user ? user->value(u"staffType"_s).toString() : QString());
}

// Const for callers, yet it builds the menu on the first call and keeps it in m_menu, hence the
// const_cast. The menu is a child of the host, or of the bar when there is no host, and that
// parent owns it.
UserMenu *TopBar::userMenu() const
{
    if (!m_menu) {
        auto *self = const_cast<TopBar *>(this);
        auto *menu = new UserMenu(m_menuHost ? m_menuHost : self);
        connect(menu, &UserMenu::settingsChosen, self, [self, menu] {
            menu->hide();
            self->m_ctx.tabs->openTab(u"settings"_s);
        });
        connect(menu, &UserMenu::signOutChosen, self, [self, menu] {
            menu->hide();
            Q_EMIT self->signOutRequested();
        });
        // Escape gives the focus back to the avatar it opened from.
        connect(menu, &UserMenu::escaped, self, [self] { self->m_avatar->setFocus(Qt::OtherFocusReason); });
        // A menu left open over another tab's page would hide it.
        if (self->m_ctx.tabs)
            connect(self->m_ctx.tabs, &TabStore::activeTabChanged, menu, &QWidget::hide);
        // Set before refreshUser, which fills the menu only through m_menu.
        self->m_menu = menu;
        self->refreshUser();
    }
    return m_menu;
}

void TopBar::refreshSchool()
{
    m_school->setText(schoolName());
    const QString period = periodText();
    m_period->setText(period);
    // With the period hidden, the stretches above and below centre the name alone.
    m_period->setVisible(!period.isEmpty());
    const auto last = m_ctx.school ? m_ctx.school->state().lastSyncTime : std::nullopt;
    m_sync->setToolTip(statustext::syncTooltip(m_baseUrl, last));
}

// Without a school store the bar counts as online, and without a queue nothing counts as waiting.
// With 3 changes queued, the sync dot shows in either state, but the badge reading "3" appears
// only offline; the pill's own dot and its pulse belong to the online state.
void TopBar::refreshConnectivity()
{
    const bool offline = m_ctx.school && m_ctx.school->isOfflineMode();
    const int queued = m_ctx.queue ? int(m_ctx.queue->mutations().size()) : 0;
    shellstyle::setStyleProperty(m_pill, "status", offline ? statustext::kWaiting : statustext::kGood);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pillDot, m_pillIcon, m_pillText})
        shellstyle::setStyleProperty(w, "status", offline ? statustext::kWaiting : statustext::kGood);
    m_pillText->setText(statustext::connectionText(offline));
    shellstyle::setTintedIcon(m_pillIcon, offline ? u"wifi-off"_s : u"wifi"_s, 15);
    m_pillDot->setVisible(!offline);
    m_pillBadge->setText(QString::number(queued));
    m_pillBadge->setVisible(offline && queued > 0);
    m_pill->setToolTip(statustext::pillTooltip(offline, m_baseUrl));
    m_syncDot->setVisible(queued > 0);
    m_pulse->setWanted(!offline);
    applyWidth();
}

// The limits are inclusive and measure the bar, not the window. At 800 px the search box (768) and
// the pill's words (640) show, while the quick buttons (1024) stay hidden; those also need the
// role's permission, so a role change must come through here too.
void TopBar::applyWidth()
{
    const int w = width();
    m_search->setVisible(w >= kSearchMinWidth);
    m_addStudent->setVisible(w >= kQuickMinWidth && offersAddStudent());
    m_addPayment->setVisible(w >= kQuickMinWidth && offersFeePayment());
    m_pillText->setVisible(w >= kPillWordsMinWidth);
}

void TopBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyWidth();
    if (m_menu && m_menu->isVisible())
        placeMenu();
}

bool TopBar::eventFilter(QObject *watched, QEvent *event)
{
    // The open menu follows its corner; a closed one is placed when it opens.
    if (watched == m_menuHost && event->type() == QEvent::Resize && m_menu && m_menu->isVisible())
        placeMenu();
    // The filter only watches: the event goes on to the host as usual.
    return QFrame::eventFilter(watched, event);
}

void TopBar::toggleUserMenu()
{
    UserMenu *menu = userMenu();
    if (menu->isVisible()) {
        menu->hide();
        return;
    }
    placeMenu();
    // Placed before it is shown, so it does not appear at its old spot first; raised because the
    // host's other children may lie above it.
    menu->show();
    menu->raise();
}

// Needs an existing menu, and a host that is an ancestor of the avatar, as mapTo requires. The
// menu's right edge meets the avatar's, 8 px below it. A corner at x = 1000 and a menu 240 px wide
// give a left edge of 760; a corner at 200 would give -40, so 8 is used instead.
void TopBar::placeMenu()
{
    QWidget *host = m_menu->parentWidget();
    m_menu->adjustSize();
    const QPoint corner = m_avatar->mapTo(host, QPoint(m_avatar->width(), m_avatar->height() + 8));
    m_menu->move(qMax(8, corner.x() - m_menu->width()), corner.y());
}

// A public slot, so disabling the button is not enough to keep a second run out; the flag does
// that. The task starts at once and sets the flag before its first wait.
void TopBar::runManualSync()
{
    if (m_manualSyncRunning)
        return;
    QCoro::connect(manualSync(), this, [] {});
}

QCoro::Task<void> TopBar::manualSync()
{
    QPointer<TopBar> self(this);
    m_manualSyncRunning = true;
    m_sync->setEnabled(false);
    shellstyle::setSpinning(m_sync, true);
    // Stays false when there is no sync object too, so that case also logs the warning and then
    // frees the button.
    bool finished = false;
    if (QPointer<ShellSync> sync = m_ctx.sync)
        finished = co_await sync->pushThenSyncDown();
    // The bar may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (!finished)
        qWarning().noquote() << "Manual sync error:"
                             << "the sync-down pass did not finish";
    // Reached after a failed pass as well as a finished one, so the user can try again.
    m_manualSyncRunning = false;
    m_sync->setEnabled(true);
    shellstyle::setSpinning(m_sync, false);
}

} // namespace korvex

/*
 * Builds the navigation column and keeps its buttons in step with the tab store. A click on an
 * item or on the toggle goes to the store, and the store's signals come back to repaint the active
 * item or change the width, so neither state is kept here. A new user replaces the whole set of
 * buttons, after which expansion and highlight are applied again because fresh buttons carry
 * neither. One button at a time is reachable by Tab, and an event filter on the buttons moves that
 * place along the list.
 */
#include "Sidebar.h"

#include "ShellStyle.h"
#include "TabStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

Sidebar::Sidebar(TabStore *tabs, QWidget *parent)
    : QFrame(parent), m_tabs(tabs), m_logo(new QSvgWidget(u":/logo-dark.svg"_s, this)),
      m_smallLogo(new QSvgWidget(u":/logo-loader.svg"_s, this)), m_footerText(new QLabel(u"Korvex Desktop"_s, this)),
      m_toggle(new QPushButton(this)), m_minAnimation(new QPropertyAnimation(this, "minimumWidth", this)),
      m_maxAnimation(new QPropertyAnimation(this, "maximumWidth", this))
{
    setObjectName(u"sidebar"_s);
    setAttribute(Qt::WA_StyledBackground);

    m_logo->setFixedSize(150, 38);
    m_smallLogo->setFixedSize(40, 40);
    auto *header = new QWidget(this);
    header->setObjectName(u"sidebarHeader"_s);
    header->setFixedHeight(72);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 0, 16, 0);
    headerLayout->addWidget(m_logo, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_smallLogo, 0, Qt::AlignCenter);
    headerLayout->addStretch(1);

    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *items = new QWidget;
    items->setObjectName(u"sidebarItems"_s);
    m_itemsLayout = new QVBoxLayout(items);
    m_itemsLayout->setContentsMargins(12, 4, 12, 4);
    m_itemsLayout->setSpacing(2);
    // This stretch stays the last entry and pushes the items to the top; rebuild counts on it when
    // it works out where to insert.
    m_itemsLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"sidebarScroll"_s);
    scroll->setWidget(items);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list scrolls to the item the keyboard reaches; the scroll area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shellstyle::restyleScrollBars(scroll);

    m_footerText->setObjectName(u"sidebarFooterText"_s);
    m_toggle->setObjectName(u"sidebarToggle"_s);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFixedSize(36, 36);
    auto *footer = new QWidget(this);
    footer->setObjectName(u"sidebarFooter"_s);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 10, 16, 10);
    footerLayout->addWidget(m_footerText, 1);
    footerLayout->addWidget(m_toggle, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);
    layout->addWidget(footer);

    // Both animations need the same duration and curve: minimum and maximum then move together,
    // which pins the width at every step.
    for (auto *animation : {m_minAnimation, m_maxAnimation}) {
        animation->setDuration(kAnimationMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_toggle, &QPushButton::clicked, m_tabs, &TabStore::toggleSidebar);
    connect(m_tabs, &TabStore::sidebarChanged, this, [this] { applyExpanded(true); });
    connect(m_tabs, &TabStore::activeTabChanged, this, &Sidebar::highlight);

    rebuild();
    applyExpanded(false);
}

// Read from the store on each call rather than from the widget, so it gives the final width even
// halfway through an animation.
int Sidebar::targetWidth() const
{
    return m_tabs->isSidebarExpanded() ? kExpandedWidth : kCollapsedWidth;
}

void Sidebar::setUser(const QJsonValue &user)
{
    m_user = user;
    rebuild();
}

QPushButton *Sidebar::makeItem(const NavItem &item)
{
    // Built inside the list it stands in, so the style sheet is worked out for it once.
    auto *button = new QPushButton(m_itemsLayout->parentWidget());
    button->setObjectName(u"navItem"_s);
    // The two properties are the button's own record of its item: highlight compares the tab id
    // with the active tab, and applyExpanded takes the label for the tooltip.
    button->setProperty("tabId", item.id);
    button->setProperty("label", item.label);
    // Its words sit in a child label, which a screen reader does not read as the button's name.
    button->setAccessibleName(item.label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(40);
    // A new item can be clicked into but not reached by Tab; setKeyboardItem later raises a single
    // button to StrongFocus.
    button->setFocusPolicy(Qt::ClickFocus);
    button->installEventFilter(this);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(12, 0, 10, 0);
    layout->setSpacing(12);
    auto *icon = new QLabel(button);
    icon->setObjectName(u"navIcon"_s);
    icon->setFixedSize(22, 22);
    icon->setAlignment(Qt::AlignCenter);
    shellstyle::setTintedIcon(icon, item.icon, 18);
    auto *text = new QLabel(item.label, button);
    text->setObjectName(u"navLabel"_s);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    // The labels cover most of the button, so they let the mouse through for clicks and hover to
    // land on the button.
    for (QLabel *child : {icon, text})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The id and label are captured as copies, since a click comes after the item reference has
    // ended.
    connect(button, &QPushButton::clicked, this, [this, id = item.id, label = item.label] {
        m_tabs->openTab(id, {label, {}});
    });
    return button;
}

// Old buttons are deleted later, not here, so they are hidden to take no room in the layout
// meanwhile. Once off the list they are also ignored by eventFilter and highlight.
void Sidebar::rebuild()
{
    for (QPushButton *button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    for (const NavItem &item : navigation::visibleItems(m_user)) {
        QPushButton *button = makeItem(item);
        // The last index belongs to the stretch. On the first build the layout holds one entry, so
        // the first button goes in at 0, the second at 1, and the stretch keeps moving down behind
        // them.
        m_itemsLayout->insertWidget(m_itemsLayout->count() - 1, button);
        m_buttons.append(button);
    }
    applyExpanded(false);
    highlight();
}

// The focus policies themselves hold the answer, so there is no separate field to keep in step.
// StrongFocus contains the TabFocus bit and ClickFocus does not. The result is null when there are
// no items.
QPushButton *Sidebar::keyboardItem() const
{
    for (QPushButton *button : m_buttons) {
        if (button->focusPolicy() & Qt::TabFocus)
            return button;
    }
    return nullptr;
}

// Raises the given button and lowers the others in one pass, which keeps the list to a single Tab
// stop. A null item leaves no stop at all, as happens with an empty list.
void Sidebar::setKeyboardItem(QPushButton *item)
{
    for (QPushButton *button : std::as_const(m_buttons)) {
        const Qt::FocusPolicy policy = button == item ? Qt::StrongFocus : Qt::ClickFocus;
        if (button->focusPolicy() != policy)
            button->setFocusPolicy(policy);
    }
}

bool Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QPushButton *>(watched);
    const qsizetype at = button ? m_buttons.indexOf(button) : -1;
    if (at < 0)
        return QFrame::eventFilter(watched, event);
    // Whatever brought the focus, a click included, makes this item the one Tab returns to.
    // Returning false lets the button still handle the event itself.
    if (event->type() == QEvent::FocusIn) {
        setKeyboardItem(button);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys held with Shift, Ctrl or Alt are left to the button. The keypad flag is exempt because
    // arrow keys can carry it without anything else being held.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    qsizetype next = -1;
    // The ends clamp and do not wrap: with five items, Down on index 4 gives min(4, 5) = 4, and Up
    // on index 0 stays at 0. The key is consumed there too, so it does not scroll the area.
    switch (key->key()) {
    case Qt::Key_Up:
        next = qMax<qsizetype>(0, at - 1);
        break;
    case Qt::Key_Down:
        next = qMin(m_buttons.size() - 1, at + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = m_buttons.size() - 1;
        break;
    default:
        return false;
    }
    // Moving along the list opens nothing: Enter or Space opens the item reached.
    setKeyboardItem(m_buttons[next]);
    // The reason is given as Tab because the focus frame is drawn only for focus the keyboard
    // brought; another reason would move the focus without showing where it went.
    m_buttons[next]->setFocus(Qt::TabFocusReason);
    if (auto *scroll = findChild<QScrollArea *>(u"sidebarScroll"_s))
        scroll->ensureWidgetVisible(m_buttons[next], 0, 8);
    return true;
}

// Works from the store's active tab and the expansion state, and can be run again at any time:
// labels, icons and an existing dot are updated in place.
void Sidebar::highlight()
{
    const bool expanded = m_tabs->isSidebarExpanded();
    // Tab comes back to the active item, unless the keyboard rests on another one now.
    const QPushButton *focused = nullptr;
    for (QPushButton *button : std::as_const(m_buttons)) {
        if (button->hasFocus())
            focused = button;
    }
    if (!focused) {
        QPushButton *active = nullptr;
        for (QPushButton *button : std::as_const(m_buttons)) {
            if (button->property("tabId").toString() == m_tabs->activeTabId())
                active = button;
        }
        // When the active tab has no item in this user's list, the first item becomes the stop so
        // that Tab can still enter the sidebar. value(0) gives null for an empty list instead of
        // failing.
        setKeyboardItem(active ? active : m_buttons.value(0));
    }
    for (QPushButton *button : m_buttons) {
        const bool active = button->property("tabId").toString() == m_tabs->activeTabId();
        shellstyle::setStyleProperty(button, "active", active);
        for (QLabel *child : button->findChildren<QLabel *>())
            shellstyle::setStyleProperty(child, "active", active);
        if (auto *icon = button->findChild<QLabel *>(u"navIcon"_s))
            shellstyle::setTintedIcon(icon, icon->property("_tintIcon").toString(), active ? 20 : 18);
        // Only the active item shows its dot; the others get one when they first need it.
        auto *dot = button->findChild<QLabel *>(u"navDot"_s);
        // While collapsed no dot is made, since there is room for the icon alone. The dot gets its
        // name and property before it joins the layout, so its style rules match from the start.
        if (!dot && active && expanded) {
            dot = new QLabel(button);
            dot->setObjectName(u"navDot"_s);
            dot->setFixedSize(6, 6);
            dot->setAttribute(Qt::WA_TransparentForMouseEvents);
            dot->setProperty("active", true);
            button->layout()->addWidget(dot);
            button->layout()->setAlignment(dot, Qt::AlignVCenter);
        }
        if (dot)
            shellstyle::setShown(dot, active && expanded);
    }
}

// Labels, logos, tooltips and margins switch at once; only the width is animated. The highlight
// has to follow because the dot depends on the expansion as well.
void Sidebar::applyExpanded(bool animate)
{
    const bool expanded = m_tabs->isSidebarExpanded();
    const int width = targetWidth();
    shellstyle::setShown(m_logo, expanded);
    shellstyle::setShown(m_smallLogo, !expanded);
    shellstyle::setShown(m_footerText, expanded);
    m_toggle->setToolTip(expanded ? u"Collapse Sidebar"_s : u"Expand Sidebar"_s);
    shellstyle::setTintedIcon(m_toggle, expanded ? u"panel-left-close"_s : u"panel-left-open"_s, 18);
    shellstyle::setStyleProperty(this, "collapsed", !expanded);
    for (QPushButton *button : m_buttons) {
        const QString label = button->property("label").toString();
        shellstyle::setShown(button->findChild<QLabel *>(u"navLabel"_s), expanded);
        button->setToolTip(expanded ? QString() : label);
        // Collapsed, 13 centres the icon: 72 less the list's margins of 12 on each side leaves a
        // button of 48, and 13 + 22 + 13 = 48. The hidden label takes no space, so the right
        // margin can be 0.
        if (auto *layout = button->layout())
            layout->setContentsMargins(expanded ? 12 : 13, 0, expanded ? 10 : 0, 0);
    }
    highlight();

    // Stopped first in either case, or a running animation would write over the widths set below.
    // Since the start values are the current bounds, a toggle pressed at 150 px turns round from
    // 150 and does not jump.
    m_minAnimation->stop();
    m_maxAnimation->stop();
    if (!animate || !isVisible()) {
        setMinimumWidth(width);
        setMaximumWidth(width);
        return;
    }
    // Moving both bounds keeps the layout from snapping to either end before the animation finishes.
    m_minAnimation->setStartValue(minimumWidth());
    m_minAnimation->setEndValue(width);
    m_maxAnimation->setStartValue(maximumWidth());
    m_maxAnimation->setEndValue(width);
    m_minAnimation->start();
    m_maxAnimation->start();
}

} // namespace korvex

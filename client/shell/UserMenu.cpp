/*
 * Builds the account drop-down and reports what the user picks in it. The constructor lays out the
 * widgets once and leaves the menu hidden; setUser refills the texts at any time. Item clicks are
 * passed on as signals and do not hide the menu here, while Escape hides it and then emits
 * escaped. Showing and hiding switch an application-wide event filter on and off, so keys are
 * watched only while the menu is open.
 */
#include "UserMenu.h"

#include "ShellStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

UserMenu::UserMenu(QWidget *parent)
    : QFrame(parent), m_name(new QLabel(this)), m_email(new QLabel(this)), m_role(new QLabel(this)),
      m_settings(new QPushButton(u" School Settings"_s, this)), m_signOut(new QPushButton(u" Sign Out"_s, this))
{
    setObjectName(u"userMenu"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(260);
    m_name->setObjectName(u"userMenuName"_s);
    m_email->setObjectName(u"userMenuEmail"_s);
    m_role->setObjectName(u"userMenuRole"_s);
    m_name->setWordWrap(true);
    m_email->setWordWrap(true);
    // The profile's texts, as the service gave them.
    for (QLabel *l : {m_name, m_email, m_role})
        l->setTextFormat(Qt::PlainText);
    m_settings->setObjectName(u"userMenuItem"_s);
    m_signOut->setObjectName(u"userMenuSignOut"_s);
    for (QPushButton *item : {m_settings, m_signOut}) {
        item->setCursor(Qt::PointingHandCursor);
        item->setFlat(true);
    }
    shellstyle::setTintedIcon(m_settings, u"settings"_s, 16);
    shellstyle::setTintedIcon(m_signOut, u"log-out"_s, 16);

    auto *head = new QWidget(this);
    head->setObjectName(u"userMenuHead"_s);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(16, 14, 16, 12);
    headLayout->setSpacing(2);
    headLayout->addWidget(m_name);
    headLayout->addWidget(m_email);
    headLayout->addSpacing(6);
    // Left alignment keeps the badge as wide as its text instead of stretching it across the row.
    headLayout->addWidget(m_role, 0, Qt::AlignLeft);
    auto *line = new QFrame(this);
    line->setObjectName(u"userMenuLine"_s);
    line->setFixedHeight(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    layout->addWidget(head);
    layout->addWidget(m_settings);
    layout->addWidget(line);
    layout->addWidget(m_signOut);

    connect(m_settings, &QPushButton::clicked, this, &UserMenu::settingsChosen);
    connect(m_signOut, &QPushButton::clicked, this, &UserMenu::signOutChosen);
    // Without an explicit hide, a child widget would appear together with its parent.
    hide();
}

void UserMenu::setUser(const QString &name, const QString &email, const QString &role)
{
    m_name->setText(name.isEmpty() ? u"Staff Member"_s : name);
    m_email->setText(email);
    // A hidden label takes no room in the layout, so a missing address leaves no blank row.
    m_email->setVisible(!email.isEmpty());
    m_role->setText(role.isEmpty() ? u"Staff"_s : role);
    // A closed menu is sized when it is opened.
    if (isVisible())
        adjustSize();
}

void UserMenu::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Escape closes the menu whichever widget has the focus, so the watch is on the application
    // while the menu is open.
    qApp->installEventFilter(this);
}

void UserMenu::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool UserMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the casts are valid only for key events.
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
                        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
                        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier;
    // A dialog open above the page keeps its own Escape.
    if (escape && isVisible() && !QApplication::activeModalWidget()) {
        event->accept();
        // Qt sends ShortcutOverride ahead of KeyPress; accepting it keeps Escape from firing a
        // shortcut. Hiding already then would remove the filter, and the KeyPress that follows
        // would reach the focused widget.
        if (event->type() == QEvent::KeyPress) {
            hide();
            Q_EMIT escaped();
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace korvex

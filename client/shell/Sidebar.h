#pragma once

#include "Navigation.h"

#include <QFrame>
#include <QJsonValue>
#include <QList>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QSvgWidget;
class QVBoxLayout;

namespace korvex {

class TabStore;

// The navigation sidebar: the items the user's roles allow, one button each; 240 px wide expanded and
// 72 px collapsed (icons only, the label as tooltip), on the primary colour.
class Sidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 240;
    static constexpr int kCollapsedWidth = 72;
    static constexpr int kAnimationMs = 180;

    explicit Sidebar(TabStore *tabs, QWidget *parent = nullptr);

    // The signed-in user's profile, or null; the item list is filtered again.
    void setUser(const QJsonValue &user);

    // The buttons in order; each carries its tab id in the "tabId" property. The items are one Tab stop,
    // the active item's, and Up, Down, Home and End move the keyboard along them as in a list.
    QList<QPushButton *> itemButtons() const { return m_buttons; }
    QPushButton *toggleButton() const { return m_toggle; }
    // The item Tab reaches the sidebar at.
    QPushButton *keyboardItem() const;
    // The width the sidebar settles at (the animation may still be running).
    int targetWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The item Tab stops at: the one the keyboard last rested on, else the active tab's.
    void setKeyboardItem(QPushButton *item);
    void rebuild();
    void applyExpanded(bool animate);
    void highlight();
    QPushButton *makeItem(const NavItem &item);

    TabStore *m_tabs;
    QJsonValue m_user = QJsonValue::Null;
    QSvgWidget *m_logo;
    QSvgWidget *m_smallLogo;
    QVBoxLayout *m_itemsLayout;
    QList<QPushButton *> m_buttons;
    QLabel *m_footerText;
    QPushButton *m_toggle;
    QPropertyAnimation *m_minAnimation;
    QPropertyAnimation *m_maxAnimation;
};

} // namespace korvex

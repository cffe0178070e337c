#pragma once

#include <QFrame>
#include <QPointer>

#include "data/RoleRules.h"

class QHBoxLayout;
class QPushButton;

namespace korvex {

class SessionStore;
class ShellSync;
class TabStore;

// The row under the tab strip whose buttons follow the active tab.
//
// Some buttons act on the screen shown below them: each names a slot the screen offers for it
// ("Add Single Student" calls openEnrol(), "Import Excel" openBulkUpload(), "Export CSV"
// exportRoster()), looked up on the screen widget. A screen without that slot gets no such button,
// so nothing is offered that would not happen.
class TabActionBar : public QFrame {
    Q_OBJECT
public:
    TabActionBar(TabStore *tabs, ShellSync *sync, QWidget *parent = nullptr);

    // The signed-in staff member's session: a button whose work the service refuses to their role is
    // not shown. Without a session, or before a profile is known, every button is.
    void setSession(SessionStore *session);

    // The screen the content area shows now; its slots serve the screen's own actions.
    void setScreen(QWidget *screen);

    // The texts of the buttons shown now, in order.
    QStringList buttonTexts() const;
    QPushButton *button(const QString &text) const;

Q_SIGNALS:
    // A placeholder action of the fee tabs: the text of its message box.
    void messageShown(const QString &text);

private:
    void rebuild();
    QPushButton *add(const QString &text, const QString &icon, bool primary = false);
    void showMessage(const QString &text);
    // A button calling the screen's slot (a signature such as "openEnrol()"), when the screen has it.
    void addScreenAction(const QString &text, const QString &icon, bool primary, const char *slot);

    bool mayDo(roles::Action action) const;

    TabStore *m_tabs;
    QPointer<SessionStore> m_session;
    ShellSync *m_sync;
    QHBoxLayout *m_row;
    QList<QWidget *> m_items;
    QPointer<QWidget> m_screen;
};

} // namespace korvex

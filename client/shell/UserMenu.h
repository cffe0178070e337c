#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace korvex {

// The drop-down under the avatar: name, e-mail, role badge, " School Settings" and " Sign Out".
// It is a plain child of the workspace, not a popup: it closes through its items, the avatar, Escape
// (wherever the focus is while it is open) and a change of tab.
class UserMenu : public QFrame {
    Q_OBJECT
public:
    explicit UserMenu(QWidget *parent);

    void setUser(const QString &name, const QString &email, const QString &role);
    QLabel *nameLabel() const { return m_name; }
    QLabel *emailLabel() const { return m_email; }
    QLabel *roleBadge() const { return m_role; }
    QPushButton *settingsItem() const { return m_settings; }
    QPushButton *signOutItem() const { return m_signOut; }

Q_SIGNALS:
    void settingsChosen();
    void signOutChosen();
    void escaped();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_email;
    QLabel *m_role;
    QPushButton *m_settings;
    QPushButton *m_signOut;
};

} // namespace korvex

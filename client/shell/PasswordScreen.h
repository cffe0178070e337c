#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

class SessionStore;

// "Choose your own password": shown to a signed-in user whose account still has a temporary
// password. Nothing else is reachable until the new password is saved, or the user signs out.
class PasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit PasswordScreen(SessionStore *session, QWidget *parent = nullptr);

    QLineEdit *temporaryField() const { return m_temporary; }
    QLineEdit *newField() const { return m_new; }
    QLineEdit *confirmField() const { return m_confirm; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *signOutButton() const { return m_signOut; }
    QLabel *errorBox() const { return m_error; }
    QLabel *introLine() const { return m_intro; }
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void submit();

Q_SIGNALS:
    // "Sign out" was pressed; the root decides whether to ask first.
    void signOutRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> save(QString temporary, QString newPassword);
    void setBusy(bool busy);
    void setError(const QString &text);
    QLineEdit *passwordField(const QString &name);

    SessionStore *m_session;
    QLabel *m_intro;
    QLineEdit *m_temporary;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QLabel *m_error;
    QPushButton *m_submit;
    QPushButton *m_signOut;
    bool m_busy = false;
};

} // namespace korvex

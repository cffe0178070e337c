#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

class NetworkMonitor;
class SessionStore;

// "School Login": e-mail and password, the offline notice while the operating system reports no
// network, the store's sign-in error, and the offline demonstration session.
class SignInScreen : public QWidget {
    Q_OBJECT
public:
    SignInScreen(SessionStore *session, NetworkMonitor *network, QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *demoButton() const { return m_demo; }
    QLabel *offlineNotice() const { return m_offline; }
    QLabel *errorNotice() const { return m_error; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Which users' changes wait on this computer for their next sign-in.
    QLabel *waitingNotice() const { return m_waiting; }

    // A word about why the screen is shown again (a session the service ended); the next sign-in
    // attempt clears it.
    void setNotice(const QString &text);

public Q_SLOTS:
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> signIn(QString email, QString password);
    QWidget *buildCard(QWidget *parent);
    void refresh();
    void refreshNetwork();
    void refreshWaiting();
    // Gives a wrapped notice of the card the height of its whole text.
    static void fitToText(QLabel *label);
    static constexpr int kCardWidth = 460;
    static constexpr int kCardSideMargin = 40;
    static constexpr int kCardInnerWidth = kCardWidth - 2 * kCardSideMargin;
    bool requireFilled(QLineEdit *field);

    SessionStore *m_session;
    NetworkMonitor *m_network;
    QLabel *m_offline = nullptr;
    QLabel *m_error = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_demo = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_waiting = nullptr;
    QString m_notice;
    QString m_unanswered; // the last attempt got no answer from the service: what happened instead
};

} // namespace korvex

#pragma once

#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvex {

class PasswordField;
class RemoteImage;
class SettingsNotices;

// The signed-in user's own card and picture, their read-only details, and their password change.
class ProfileSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinPasswordLength = 6;

    ProfileSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // GET /staff/me; a failure leaves the placeholders.
    QCoro::Task<void> load();
    void showProfile(const QJsonObject &profile);

    // The first failing check of a password change, or empty when it may be sent.
    static QString passwordProblem(const QString &current, const QString &next, const QString &confirm);

    QToolButton *cameraButton() const { return m_camera; }
    RemoteImage *avatar() const { return m_avatar; }
    QString nameText() const;
    QString roleText() const;
    QString emailText() const;
    QString phoneText() const;
    QLineEdit *field(const QString &label) const; // a read-only field by its label
    PasswordField *currentPassword() const { return m_current; }
    PasswordField *newPassword() const { return m_new; }
    PasswordField *confirmPassword() const { return m_confirm; }
    QPushButton *updatePasswordButton() const { return m_submit; }

public Q_SLOTS:
    void changeAvatar();
    void submitPassword();

Q_SIGNALS:
    void profileLoaded();
    void avatarFinished();
    void passwordFinished();

private:
    QWidget *buildCard();
    QWidget *buildBasicInfo();
    QWidget *buildPassword();
    QCoro::Task<void> uploadAvatar(QString path);
    QCoro::Task<void> sendPassword(QString current, QString next);

    ScreenContext m_context;
    SettingsNotices &m_notices;
    RemoteImage *m_avatar = nullptr;
    QToolButton *m_camera = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_role = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_phone = nullptr;
    QList<QPair<QString, QLineEdit *>> m_fields;
    PasswordField *m_current = nullptr;
    PasswordField *m_new = nullptr;
    PasswordField *m_confirm = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace korvex

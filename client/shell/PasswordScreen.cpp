/*
 * Shows the form that replaces a temporary password and sends the change through the session
 * store. The button and Enter in any field both reach submit(), which requires all three fields,
 * runs the local checks and only then starts save(). save() is a coroutine: it marks the screen
 * busy, waits for the store, and either leaves the rest to the root or shows why the change
 * failed. m_busy allows one save at a time, and signing out is only passed on as a signal.
 */
#include "PasswordScreen.h"

#include "PasswordChecks.h"
#include "ShellStyle.h"

#include "data/SessionStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

PasswordScreen::PasswordScreen(SessionStore *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"passwordScreen"_s);
    setAttribute(Qt::WA_StyledBackground);

    auto *card = new QFrame(this);
    card->setObjectName(u"authCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedWidth(460);
    auto *logo = new QSvgWidget(u":/logo-light.svg"_s, card);
    logo->setFixedSize(176, 45);
    auto *key = new QLabel(card);
    key->setObjectName(u"authKeyIcon"_s);
    key->setFixedSize(52, 52);
    key->setAlignment(Qt::AlignCenter);
    shellstyle::setTintedIcon(key, u"key-round"_s, 24);
    auto *heading = new QLabel(u"Choose your own password"_s, card);
    heading->setObjectName(u"authHeading"_s);
    // The session is read while the screen is being built, so it must not be null. The greeting is
    // fixed from here on: a user named Ada reads "Ada, you're signed in…", one without a name
    // "You're signed in…".
    const auto &user = m_session->state().user;
    const QString name = user ? user->value(u"name"_s).toString() : QString();
    m_intro = new QLabel((name.isEmpty() ? u"You're"_s : name + u", you're"_s) +
                             u" signed in with a temporary password. Set a new one to continue."_s,
                         card);
    m_intro->setObjectName(u"authLine"_s);
    m_intro->setTextFormat(Qt::PlainText); // holds the user's name
    m_intro->setWordWrap(true);
    m_intro->setAlignment(Qt::AlignCenter);

    m_temporary = passwordField(u"temporaryField"_s);
    m_new = passwordField(u"newPasswordField"_s);
    m_confirm = passwordField(u"confirmPasswordField"_s);
    m_error = new QLabel(card);
    m_error->setObjectName(u"authNotice"_s);
    m_error->setProperty("status", u"bad"_s);
    m_error->setTextFormat(Qt::PlainText); // the service's words
    m_error->setWordWrap(true);
    // Hidden until there is a message, so the layout gives it no room.
    m_error->hide();
    m_submit = new QPushButton(u"Save password and continue"_s, card);
    m_submit->setObjectName(u"savePasswordButton"_s);
    m_submit->setProperty("primary", true);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(46);
    m_signOut = new QPushButton(u"Sign out"_s, card);
    m_signOut->setObjectName(u"demoButton"_s);
    m_signOut->setFlat(true);
    m_signOut->setCursor(Qt::PointingHandCursor);
    shellstyle::setTintedIcon(m_signOut, u"log-out"_s, 15);
    connect(m_submit, &QPushButton::clicked, this, &PasswordScreen::submit);
    connect(m_signOut, &QPushButton::clicked, this, &PasswordScreen::signOutRequested);
    // Enter does not pass through the button, so disabling the button alone would not stop a
    // second submit; submit() tests m_busy for that.
    for (QLineEdit *field : {m_temporary, m_new, m_confirm})
        connect(field, &QLineEdit::returnPressed, this, &PasswordScreen::submit);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(40, 36, 40, 28);
    layout->setSpacing(8);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(key, 0, Qt::AlignHCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(m_intro);
    layout->addSpacing(10);
    const std::pair<QString, QLineEdit *> fields[] = {
        {u"Temporary password"_s, m_temporary}, {u"New password"_s, m_new}, {u"Confirm new password"_s, m_confirm}};
    for (const auto &[label, field] : fields) {
        auto *caption = new QLabel(label, card);
        caption->setObjectName(u"fieldLabel"_s);
        layout->addWidget(caption);
        // passwordField() makes the fields children of the screen; here they move into the card,
        // whose layout places them.
        field->setParent(card);
        layout->addWidget(field);
        layout->addSpacing(4);
    }
    layout->addWidget(m_error);
    layout->addSpacing(8);
    layout->addWidget(m_submit);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);

    auto *outer = new QVBoxLayout(this);
    // Equal stretches above and below keep the card centred vertically.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

QLineEdit *PasswordScreen::passwordField(const QString &name)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumHeight(42);
    return field;
}

void PasswordScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus moves only while the first field is empty, so showing a half-filled form again does
    // not pull the user back to the top.
    if (m_temporary->text().isEmpty())
        m_temporary->setFocus(Qt::OtherFocusReason);
}

void PasswordScreen::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void PasswordScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    shellstyle::setTintedIcon(m_submit, busy ? u"loader-circle"_s : QString(), 18);
    shellstyle::setSpinning(m_submit, busy);
    // Takes the loader icon off again, leaving the idle button with its text alone.
    if (!busy)
        m_submit->setIcon({});
}

void PasswordScreen::submit()
{
    if (m_busy)
        return;
    // All three fields are required before any check runs.
    for (QLineEdit *field : {m_temporary, m_new, m_confirm}) {
        // The first empty field gets the focus and no message is shown; with only the temporary
        // password typed, the cursor goes to the new password.
        if (field->text().isEmpty()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Clears the message of the last attempt, so it does not stand beside a new save.
    setError({});
    const QString failure = passwordchecks::firstFailure(m_temporary->text(), m_new->text(), m_confirm->text());
    if (!failure.isEmpty()) {
        setError(failure);
        return;
    }
    // The continuation is empty because save() handles both outcomes itself; the texts are passed
    // as they are now, and later typing does not change the request.
    QCoro::connect(save(m_temporary->text(), m_new->text()), this, [] {});
}

// The passwords are taken by value because the coroutine outlives the call in submit(), whose
// temporary strings are gone by the time it resumes.
QCoro::Task<void> PasswordScreen::save(QString temporary, QString newPassword)
{
    QPointer<PasswordScreen> self(this);
    // Set before the first wait, so the screen is already busy when control returns to the event
    // loop and another Enter can arrive.
    setBusy(true);
    QPointer<SessionStore> session(m_session);
    const ApiResult result = co_await session->completePasswordUpdate(temporary, newPassword);
    // On success the root replaces this screen with the workspace.
    if (!self)
        co_return;
    setBusy(false);
    if (result)
        co_return;
    const ApiError &error = result.error();
    // A response means the service answered and refused: its own message is shown, or a general
    // line when it sent none. Without a response the failure is put down to the connection. The
    // typed fields are kept in both cases, so the user can correct them and try again.
    if (error.response) {
        const QString message = error.serviceMessage();
        setError(message.isEmpty() ? u"Could not update your password."_s : message);
    } else {
        setError(u"You need an internet connection to set your password."_s);
    }
}

} // namespace korvex

/*
 * Joins a password box and its eye button, with setTextShown as the one place that changes the
 * echo mode, icon and tip, so the three stay in step.
 */
#include "PasswordField.h"

#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

PasswordField::PasswordField(const QString &placeholder, const QString &name, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAccessibleName(placeholder);
    m_eye = new QToolButton(this);
    m_eye->setObjectName(name + u"Eye"_s);
    m_eye->setFocusPolicy(Qt::StrongFocus);
    m_eye->setAutoRaise(true);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_eye);
    connect(m_eye, &QToolButton::clicked, this, [this] { setTextShown(!isTextShown()); });
    setTextShown(false);
    // Focus given to the whole widget goes to the text box, not to the eye.
    setFocusProxy(m_edit);
}

QString PasswordField::text() const
{
    return m_edit->text();
}

void PasswordField::clear()
{
    m_edit->clear();
    // Hides the text again, so the next password typed starts out masked.
    setTextShown(false);
}

bool PasswordField::isTextShown() const
{
    // The echo mode itself is the state; there is no separate flag to update.
    return m_edit->echoMode() == QLineEdit::Normal;
}

void PasswordField::setTextShown(bool shown)
{
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(icon(shown ? u"eye-off"_s : u"eye"_s));
    // The tip names what the next click does, not the present state.
    const QString tip = shown ? u"Hide password"_s : u"Show password"_s;
    m_eye->setToolTip(tip);
    m_eye->setAccessibleName(tip);
}

} // namespace korvex

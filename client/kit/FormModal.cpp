/*
 * Runs a form through a save: a click or Enter reaches submit(), setBusy() marks the wait and
 * setError() shows a refusal. Two flags carry a refusal past a close: closing while busy sets
 * m_closedWhileBusy, a non-empty error then sets m_keepError and emits refusedAfterClose(), and
 * the next open() leaves that text standing once. setBusy(true) clears both flags, so it belongs
 * at the start of a save, before an answer can come.
 */
#include "FormModal.h"

#include "kit/ErrorBanner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace korvex {

FormModal::FormModal(QWidget *owner, const QString &title, const QString &submitText)
    : Modal(owner, title), m_form(new QWidget), m_layout(new QVBoxLayout(m_form)), m_error(new ErrorBanner(m_form)),
      m_submitText(submitText)
{
    m_form->setObjectName(QStringLiteral("academicForm"));
    // The modal's body has no inset of its own: the fields keep the same distance as the title.
    m_layout->setContentsMargins(24, 16, 24, 16);
    m_layout->setSpacing(14);
    m_layout->addWidget(m_error);
    setBody(m_form);

    m_cancel = addFooterButton(QStringLiteral("Cancel"));
    m_submit = addFooterButton(submitText, QStringLiteral("primary"));
    connect(m_cancel, &QPushButton::clicked, this, &Modal::requestClose);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            submit();
    });
    connect(this, &Modal::closed, this, [this] {
        if (m_busy)
            m_closedWhileBusy = true;
    });
}

void FormModal::handRefusalsTo(QObject *screen, std::function<void(const QString &)> show)
{
    // The screen is the connection's context object: when it is destroyed the connection goes with
    // it, so show is not called for a screen that is gone.
    connect(this, &FormModal::refusedAfterClose, screen, [show = std::move(show)](const QString &m) { show(m); });
}

void FormModal::handRefusals(QObject *screen, std::initializer_list<FormModal *> forms,
                             const std::function<void(const QString &)> &show)
{
    for (FormModal *form : forms)
        form->handRefusalsTo(screen, show);
}

void FormModal::setError(const QString &message)
{
    m_error->setMessage(message);
    // Clearing the first flag before the signal makes it go out once for each save closed early.
    // m_keepError is set before it too, so a slot that reopens the form at once still finds the
    // refusal.
    if (m_closedWhileBusy && !isOpen() && !message.isEmpty()) {
        m_closedWhileBusy = false;
        m_keepError = true;
        Q_EMIT refusedAfterClose(message);
    }
}

QString FormModal::error() const
{
    return m_error->message();
}

void FormModal::setBusy(bool busy)
{
    // Only the start of a save resets the flags. The end leaves them alone, so setError() may come
    // before or after setBusy(false).
    if (busy) {
        m_closedWhileBusy = false;
        m_keepError = false;
    }
    m_busy = busy;
    m_submit->setEnabled(!busy);
    m_submit->setText(busy && !m_busyText.isEmpty() ? m_busyText : m_submitText);
}

void FormModal::open()
{
    if (!m_keepError)
        setError({});
    m_keepError = false;
    m_closedWhileBusy = false; // an answer that comes now is shown in the open form
    followMultiLineFields();
    Modal::open();
}

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isPressable(QWidget *w)
{
    // Check boxes and radio buttons are QAbstractButtons too, but Enter on them sends the form, so
    // they are left out. With no focused widget the casts give null and the answer is false.
    return qobject_cast<QAbstractButton *>(w) && !qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w);
}

} // namespace

void FormModal::followMultiLineFields()
{
    // Fields a subclass adds after construction are found at every opening.
    for (QPlainTextEdit *edit : m_form->findChildren<QPlainTextEdit *>()) {
        // Repeating this at every opening is harmless: Qt keeps a filter object once per watched
        // object, however often it is installed.
        edit->setTabChangesFocus(true);
        edit->installEventFilter(this);
    }
    for (QTextEdit *edit : m_form->findChildren<QTextEdit *>()) {
        edit->setTabChangesFocus(true);
        edit->installEventFilter(this);
    }
    // Date and time fields would keep Tab for their own parts (day, month, hour); it moves to the next
    // field instead, the arrow keys still move between the parts.
    for (QDateTimeEdit *edit : m_form->findChildren<QDateTimeEdit *>())
        edit->installEventFilter(this);
}

void FormModal::sendFromKeyboard()
{
    // click() does nothing on a disabled button but still fires on a hidden one, so visibility has
    // to be tested here.
    if (!m_busy && m_submit->isVisible() && m_submit->isEnabled())
        m_submit->click();
}

void FormModal::keyPressEvent(QKeyEvent *event)
{
    // A single-line field leaves Enter to its form; a focused button is pressed by the modal.
    const Qt::KeyboardModifiers extra = event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
    // The keypad and Ctrl flags are masked out, so Enter, keypad Enter and Ctrl+Enter send the
    // form, while Shift+Enter or Alt+Enter goes on to the modal.
    if (isEnter(event) && extra == Qt::NoModifier && !isPressable(QApplication::focusWidget())) {
        sendFromKeyboard();
        event->accept();
        return;
    }
    Modal::keyPressEvent(event);
}

bool FormModal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QDateTimeEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Going back can arrive as Backtab or as Tab with Shift, and both give false here.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // In a multi-line field Enter starts a new line; Ctrl+Enter sends.
    if (event->type() == QEvent::KeyPress &&
        (qobject_cast<QPlainTextEdit *>(watched) || qobject_cast<QTextEdit *>(watched))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key) && (key->modifiers() & Qt::ControlModifier)) {
            sendFromKeyboard();
            return true;
        }
    }
    return Modal::eventFilter(watched, event);
}

void FormModal::addField(const QString &label, QWidget *field, QWidget *hint)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(6);
    auto *caption = new QLabel(label, m_form);
    caption->setProperty("fieldLabel", true);
    caption->setBuddy(field);
    box->addWidget(caption);
    box->addWidget(field);
    if (hint)
        box->addWidget(hint);
    m_layout->addLayout(box);
}

void FormModal::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

} // namespace korvex

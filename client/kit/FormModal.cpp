#include "FormModal.h"

#include "kit/ErrorBanner.h"

#include <QLabel>
#include <QPushButton>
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
    Modal::open();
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

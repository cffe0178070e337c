#include "LeaveQuestion.h"

#include "kit/Modal.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

LeaveQuestion::LeaveQuestion(QWidget *owner) : QObject(owner), m_owner(owner)
{
}

QString LeaveQuestion::message(const QString &summary, bool canSave)
{
    const QString first = summary.trimmed().isEmpty() ? u"This screen holds changes that have not been saved."_s
                                                      : summary.trimmed();
    return first + (canSave ? u"\n\nSave them before you leave, or stay on this screen. Leaving without saving "
                              "discards them."_s
                            : u"\n\nLeaving without saving discards them. Stay to save them first."_s);
}

void LeaveQuestion::build()
{
    m_modal = new Modal(m_owner, kTitle);
    m_modal->setObjectName(u"leaveQuestion"_s);
    m_modal->setHeaderIcon(u"triangle-alert"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    // The modal's body has no inset of its own; the text keeps the same distance as the title.
    layout->setContentsMargins(24, 18, 24, 18);
    m_text = new QLabel(body);
    m_text->setObjectName(u"leaveMessage"_s);
    // The sentence may carry names from the service (a subject, a class).
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_modal->setBody(body);
    m_leave = m_modal->addFooterButton(kLeave, u"danger"_s);
    m_leave->setObjectName(u"leaveWithoutSaving"_s);
    m_save = m_modal->addFooterButton(kSave);
    m_save->setObjectName(u"saveAndLeave"_s);
    m_stay = m_modal->addFooterButton(kStay, u"primary"_s);
    m_stay->setObjectName(u"stayOnScreen"_s);
    // Enter presses the focused button: "Stay" unless the user moved to another one on purpose.
    for (QPushButton *b : {m_stay, m_leave, m_save})
        b->setAutoDefault(true);
    connect(m_stay, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_leave, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_onSave || m_saving)
            return;
        m_saving = true;
        m_onLeave = {};
        m_modal->setClosingEnabled(false);
        for (QPushButton *b : {m_stay, m_leave, m_save})
            b->setEnabled(false);
        m_save->setText(kSaving);
        std::function<void()> save = std::exchange(m_onSave, {});
        save();
    });
    // Escape, the close button and a press beside the panel close the modal: that is staying.
    connect(m_modal, &Modal::closed, this, [this] {
        if (m_onLeave)
            finish(false);
    });
}

bool LeaveQuestion::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void LeaveQuestion::ask(const QString &summary, std::function<void()> onLeave, std::function<void()> onSave)
{
    if (!m_modal)
        build();
    if (m_saving)
        return; // a save started here is under way; its answer decides
    m_onLeave = std::move(onLeave);
    m_onSave = std::move(onSave);
    m_save->setVisible(bool(m_onSave));
    m_text->setText(message(summary, bool(m_onSave)));
    m_modal->open();
    m_stay->setFocus(Qt::PopupFocusReason);
}

void LeaveQuestion::finishSaving()
{
    if (!m_saving)
        return;
    m_saving = false;
    m_save->setText(kSave);
    for (QPushButton *b : {m_stay, m_leave, m_save})
        b->setEnabled(true);
    m_modal->setClosingEnabled(true);
    m_modal->close();
}

void LeaveQuestion::finish(bool leave)
{
    std::function<void()> action = std::exchange(m_onLeave, {});
    m_onSave = {};
    if (m_modal && m_modal->isOpen())
        m_modal->close();
    Q_EMIT answered(leave);
    if (leave && action)
        action();
}

} // namespace korvex

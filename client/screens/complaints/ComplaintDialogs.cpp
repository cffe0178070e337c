/*
 * Builds the three popups of the complaints screen: the new-ticket form, the reply form and the
 * thread view. The forms trim and check their input in submit(), then hand it on through the
 * submitted signal; they neither send it nor close themselves. The screen calls clearAfterSave()
 * once a write has succeeded, so typed text survives a failed one. The thread view is refilled by
 * setTicket(), which rebuilds the replies from the ticket's JSON and shows the buttons that fit
 * its state.
 */
#include "ComplaintDialogs.h"

#include "ComplaintRecords.h"

#include "kit/PlainText.h"
#include "kit/QueuedInList.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvex {

FileTicketDialog::FileTicketDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("File Support Ticket"), QStringLiteral("Submit Ticket")),
      m_channel(new QComboBox), m_subject(new QLineEdit), m_description(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("fileTicketDialog"));
    // The second argument is the item's data, which submit() reads back through currentData(); the
    // visible label can be reworded without changing what is sent. The first item added is the one
    // selected at the start.
    m_channel->addItem(QStringLiteral("School to Korvex Platform Support"), complaints::kPlatform);
    m_channel->addItem(QStringLiteral("Staff Member to School Administration"), complaints::kInternal);
    m_subject->setPlaceholderText(QStringLiteral("e.g. Science Laboratory Reagents Shortage"));
    m_description->setPlaceholderText(QStringLiteral("Describe your issue or request in detail..."));
    // Tab moves on to the next control instead of typing a tab character into the text.
    m_description->setTabChangesFocus(true);
    m_description->setMinimumHeight(110);
    addField(QStringLiteral("Channel / Direction *"), m_channel);
    addField(QStringLiteral("Subject / Query Title *"), m_subject);
    addField(QStringLiteral("Detailed Explanation *"), m_description);
}

// The channel is left as chosen, so a second ticket starts on the same one.
void FileTicketDialog::clearAfterSave()
{
    m_subject->clear();
    m_description->clear();
}

void FileTicketDialog::submit()
{
    const QString subject = m_subject->text().trimmed();
    const QString message = m_description->toPlainText().trimmed();
    // While a save is running a second submit is dropped without a message, so one form cannot be
    // sent twice.
    if (isBusy())
        return;
    // Both texts are already trimmed, so spaces alone count as empty. With both missing, the
    // subject is reported first and gets the focus.
    if (subject.isEmpty() || message.isEmpty()) {
        setError(subject.isEmpty() ? QStringLiteral("Enter a subject for the ticket.")
                                   : QStringLiteral("Describe the issue or request."));
        if (subject.isEmpty())
            m_subject->setFocus();
        else
            m_description->setFocus();
        return;
    }
    // Removes the message of an earlier failed attempt before the new one goes out.
    setError({});
    const QString channel = m_channel->currentData().toString();
    // The channel travels twice: as its own argument, from which the screen builds the request
    // path, and inside the ticket as complainType.
    Q_EMIT submitted(channel, QJsonObject{{QStringLiteral("subject"), subject},
                                          {QStringLiteral("message"), message},
                                          {QStringLiteral("complainType"), channel}});
}

ReplyDialog::ReplyDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Post Reply to Ticket"), QStringLiteral("Submit Reply")),
      m_reply(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("replyDialog"));
    m_reply->setPlaceholderText(QStringLiteral("Type investigation note or resolution update..."));
    m_reply->setTabChangesFocus(true);
    m_reply->setMinimumHeight(110);
    addField(QStringLiteral("Your Resolution / Reply *"), m_reply);
}

void ReplyDialog::clearAfterSave()
{
    m_reply->clear();
}

void ReplyDialog::submit()
{
    // Only the ends are trimmed; line breaks inside the reply are kept.
    const QString text = m_reply->toPlainText().trimmed();
    if (isBusy())
        return;
    if (text.isEmpty()) {
        setError(QStringLiteral("Write the reply first."));
        m_reply->setFocus();
        return;
    }
    setError({});
    Q_EMIT submitted(text);
}

ThreadDialog::ThreadDialog(QWidget *owner) : Modal(owner, QStringLiteral("Ticket Thread"))
{
    setObjectName(QStringLiteral("threadDialog"));
    setWide(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(8);
    m_subject = plainLabel({}, body);
    m_subject->setObjectName(QStringLiteral("threadSubject"));
    m_subject->setProperty("heading", true);
    QFont subjectFont = m_subject->font();
    subjectFont.setBold(true);
    // Scales the inherited size, so a 10 point font becomes 13 and the heading follows the
    // application's font.
    subjectFont.setPointSizeF(subjectFont.pointSizeF() * 1.3);
    m_subject->setFont(subjectFont);
    m_subject->setWordWrap(true);
    m_from = plainLabel({}, body);
    m_from->setProperty("hint", true);
    auto *original = new QLabel(QStringLiteral("Original Description:"), body);
    original->setProperty("fieldLabel", true);
    m_filed = plainLabel({}, body);
    m_filed->setProperty("hint", true);
    m_message = plainLabel({}, body);
    m_message->setWordWrap(true);
    auto *heading = new QLabel(QStringLiteral("Investigation Thread & Replies"), body);
    heading->setProperty("fieldLabel", true);
    m_noReplies = new QLabel(QStringLiteral("No administrative replies posted yet."), body);
    m_noReplies->setProperty("hint", true);
    auto *repliesBox = new QWidget;
    m_replies = new QVBoxLayout(repliesBox);
    m_replies->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    // The replies box takes the width of the scroll area, which lets the word-wrapped messages
    // wrap instead of running off to the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(repliesBox);
    scroll->setMinimumHeight(160);
    layout->addWidget(m_subject);
    layout->addWidget(m_from);
    layout->addWidget(original);
    layout->addWidget(m_filed);
    layout->addWidget(m_message);
    layout->addWidget(heading);
    layout->addWidget(m_noReplies);
    layout->addWidget(scroll, 1);
    setBody(body);
    m_resolve = addFooterButton(QStringLiteral("Mark Resolved"));
    m_reply = addFooterButton(QStringLiteral("Reply"), QStringLiteral("primary"));
    QPushButton *closeButton = addFooterButton(QStringLiteral("Close"));
    connect(closeButton, &QPushButton::clicked, this, &Modal::close);
    // Carries no ticket: the screen reads it from ticket() when the reply is posted.
    connect(m_reply, &QPushButton::clicked, this, &ThreadDialog::replyRequested);
    // m_ticket is read at the click, so the signal carries the ticket of the latest setTicket(),
    // not the one from when the button was connected.
    connect(m_resolve, &QPushButton::clicked, this, [this] { Q_EMIT resolveRequested(m_ticket); });
}

// Can be called again while the dialog is open, as the screen does after each change of its list;
// whatever the previous ticket left behind is replaced.
void ThreadDialog::setTicket(const QJsonObject &t)
{
    m_ticket = t;
    setPlainText(m_subject, t.value(QLatin1String("subject")).toString());
    const QString role = complaints::senderRole(t);
    // Both values go into one arg() call, so a "%2" inside a name is not taken for a placeholder.
    // A ticket without sender details reads "From Staff Member (Staff)".
    setPlainText(m_from, QStringLiteral("From %1 (%2)")
                             .arg(complaints::senderName(t), role.isEmpty() ? QStringLiteral("Staff") : role));
    setPlainText(m_filed, complaints::localDateTime(t.value(QLatin1String("createdAt")).toString()));
    setPlainText(m_message, t.value(QLatin1String("message")).toString());
    // The list points at labels inside the cards deleted below, so it is emptied first.
    m_replyMessages.clear();
    // takeAt(0) also returns the stretch from the previous call. That item has no widget, and
    // deleting a null pointer does nothing; left in place, the stretches would pile up between the
    // cards.
    while (QLayoutItem *item = m_replies->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QJsonArray replies = t.value(QLatin1String("replies")).toArray();
    for (const QJsonValue &v : replies) {
        const QJsonObject r = v.toObject();
        auto *card = new QFrame;
        card->setProperty("card", true);
        auto *cl = new QVBoxLayout(card);
        const QString who = r.value(QLatin1String("senderModel")).toString();
        auto *head = plainLabel((who.isEmpty() ? QStringLiteral("Staff") : who) + QStringLiteral(" · ") +
                                    complaints::localDateTime(r.value(QLatin1String("createdAt")).toString()),
                                card);
        head->setProperty("hint", true);
        // A reply kept on this computer says so until the service has it, or why it refused it.
        if (const QString waiting = r.value(QLatin1String("waiting")).toString(); !waiting.isEmpty()) {
            setPlainText(head, head->text() + QStringLiteral(" · ") + waiting);
            head->setWordWrap(true);
            head->setObjectName(QStringLiteral("replyWaiting"));
        }
        auto *text = plainLabel(r.value(QLatin1String("message")).toString(), card);
        text->setWordWrap(true);
        cl->addWidget(head);
        cl->addWidget(text);
        m_replies->addWidget(card);
        // Only the message label is listed, not the head line with sender and date.
        m_replyMessages.append(text);
    }
    // Takes up the spare height below, so a few cards stay together at the top.
    m_replies->addStretch();
    m_noReplies->setVisible(replies.isEmpty());
    // A ticket filed here is answered and resolved once the service has it.
    bool filing = false;
    // A refused filing counts here too, since only the kind is checked: both buttons stay hidden
    // as long as a Create entry is on the ticket.
    for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(t))
        filing = filing || w.kind == queuedinlist::Waiting::Kind::Create;
    m_reply->setVisible(!filing);
    // A resolved ticket loses only this button; it can still be replied to.
    m_resolve->setVisible(!filing && !complaints::isResolved(t));
}

} // namespace korvex

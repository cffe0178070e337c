/*
 * Shows a card with the comment boxes of one result and sends changed texts through the write
 * queue. The boxes are compared with the last stored texts, and that comparison, the busy flag and
 * the presence of a queue decide whether the save button works. A click leads from save through
 * payloadFor to send, a coroutine that waits for the queue and then takes the texts it sent as the
 * stored ones. commentsSaved follows a write that was sent or queued, not one that failed.
 */
#include "CommentsEditor.h"

#include "data/MutationQueue.h"
#include "kit/ErrorText.h"
#include "kit/PlainText.h"
#include "shell/QueuedOutcome.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

// Tab moves the focus on instead of typing a tab, so the keyboard can reach the next box and the
// button.
QPlainTextEdit *commentEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    const QFontMetrics fm(edit->font());
    edit->setFixedHeight(fm.lineSpacing() * 2 + 16); // two lines
    // Typed or pasted text beyond the limit is cut at the limit.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (text.size() <= CommentsEditor::kMaxLength)
            return;
        // Without the blocker, setPlainText would call this handler again from inside itself.
        const QSignalBlocker block(edit);
        edit->setPlainText(text.left(CommentsEditor::kMaxLength));
        // Replacing the whole text puts the cursor at the start, so it is moved back to the end,
        // where typing was cut off.
        QTextCursor c = edit->textCursor();
        c.movePosition(QTextCursor::End);
        edit->setTextCursor(c);
        Q_EMIT edit->textChanged();
    });
    return edit;
}

} // namespace

// The right to write the head teacher's comment is fixed here: without it m_head stays null, and
// the other methods check for that before they touch it.
CommentsEditor::CommentsEditor(const StudentResult &result, bool canWriteHeadComment, MutationQueue *queue,
                               QWidget *parent)
    : QFrame(parent), m_resultId(result.resultId), m_studentName(result.studentName),
      m_canWriteHead(canWriteHeadComment), m_queue(queue)
{
    setObjectName(u"commentsEditor"_s);
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(u"Comments"_s, this);
    title->setProperty("role", u"sectionTitle"_s);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    layout->addWidget(new QLabel(u"Class teacher's comment"_s, this));
    m_teacher = commentEdit(u"teacherComment"_s, this);
    layout->addWidget(m_teacher);
    if (m_canWriteHead) {
        layout->addWidget(new QLabel(u"Head teacher's comment"_s, this));
        m_head = commentEdit(u"headComment"_s, this);
        layout->addWidget(m_head);
    }
    auto *row = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(u"commentsMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    m_save = new QPushButton(u"Save comments"_s, this);
    m_save->setObjectName(u"saveComments"_s);
    m_save->setProperty("role", u"primary"_s);
    row->addWidget(m_save);
    layout->addLayout(row);

    // Must come after the boxes and the button exist, because setStored fills the former and
    // updates the latter.
    setStored(result);
    connect(m_teacher, &QPlainTextEdit::textChanged, this, &CommentsEditor::updateSaveButton);
    if (m_head)
        connect(m_head, &QPlainTextEdit::textChanged, this, &CommentsEditor::updateSaveButton);
    connect(m_save, &QPushButton::clicked, this, &CommentsEditor::save);
}

void CommentsEditor::setStored(const StudentResult &result)
{
    m_storedTeacher = result.teacherFeedback();
    m_storedHead = result.headTeacherComment();
    m_teacher->setPlainText(m_storedTeacher.left(kMaxLength));
    if (m_head)
        m_head->setPlainText(m_storedHead.left(kMaxLength));
    updateSaveButton();
}

// Leaves the head teacher's key out altogether without the right, instead of sending an empty text
// in its place.
QJsonObject CommentsEditor::payloadFor(const QString &teacher, const QString &head, bool canWriteHeadComment)
{
    QJsonObject p{{u"teacherFeedback"_s, teacher.trimmed()}};
    if (canWriteHeadComment)
        p.insert(u"headTeacherComment"_s, head.trimmed());
    return p;
}

// A null queue or a save under way keeps the button off whatever the boxes hold.
void CommentsEditor::updateSaveButton()
{
    const bool changed = m_teacher->toPlainText() != m_storedTeacher ||
                         (m_head && m_head->toPlainText() != m_storedHead);
    m_save->setEnabled(changed && !m_busy && m_queue);
}

void CommentsEditor::save()
{
    if (m_busy || !m_queue)
        return;
    // The continuation is empty because send handles the outcome itself.
    QCoro::connect(send(payloadFor(m_teacher->toPlainText(), m_head ? m_head->toPlainText() : QString(), m_canWriteHead)),
                   this, [] {});
}

// The payload is taken by value so that it lives in the coroutine across the wait; it is read
// again afterwards to update the stored texts.
QCoro::Task<void> CommentsEditor::send(QJsonObject payload)
{
    // The editor can be destroyed while the queue works, so this pointer is checked before any
    // member is used after the wait.
    QPointer<CommentsEditor> self(this);
    MutationDescriptor d;
    d.feature = u"results"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"PATCH"_s;
    d.path = u"/result/"_s + m_resultId + u"/primary-details"_s;
    d.payload = payload;
    d.displaySnapshot = snapshotSaying(u"Result comments · "_s + m_studentName);
    // Set before the wait, since the event loop keeps running meanwhile: typing calls
    // updateSaveButton, which would otherwise enable the button and allow a second save.
    m_busy = true;
    m_save->setEnabled(false);
    m_save->setText(u"Saving…"_s);
    m_message->clear();
    const RunResult result = co_await m_queue->run(std::move(d));
    if (!self)
        co_return;
    m_busy = false;
    m_save->setText(u"Save comments"_s);
    // The stored texts and the boxes are left as they are, so the button comes back for texts that
    // still differ and the user can try again.
    if (!result) {
        m_message->setStyleSheet(u"color: #b91c1c;"_s);
        m_message->setText(errorText(result.error(), u"Could not save comments."_s));
        updateSaveButton();
        co_return;
    }
    const bool queued = result.outcome().pending;
    // A queued write counts as stored too, so the same texts are not offered for saving twice.
    m_storedTeacher = payload.value(u"teacherFeedback"_s).toString();
    // Without this key no head teacher's text was sent, and the stored one stays as it was.
    if (payload.contains(u"headTeacherComment"_s))
        m_storedHead = payload.value(u"headTeacherComment"_s).toString();
    m_message->setStyleSheet(u"color: #047857;"_s);
    const QString queuedText = u"Saved on this computer; will sync when online."_s;
    m_message->setText(queued ? queuedText : u"Comments saved."_s);
    // Only a queued save is followed further; one already sent has its final message.
    if (queued && m_queue) {
        QPointer<QLabel> message = m_message;
        queuedoutcome::followNotice(
            m_message, m_queue, result.outcome().localId, [message] { return message->text(); },
            [message](const QString &text) { message->setText(text); }, queuedText, u"Comments saved."_s);
    }
    // The texts stay as typed; what was saved is the trimmed form, so show that.
    m_teacher->setPlainText(m_storedTeacher);
    if (m_head)
        m_head->setPlainText(m_storedHead);
    // By now the boxes equal the stored texts and the busy flag is down, so the button turns off
    // until the next change.
    updateSaveButton();
    Q_EMIT commentsSaved(m_resultId, payload, queued);
}

} // namespace korvex

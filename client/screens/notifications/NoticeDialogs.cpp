/*
 * Builds the dialogs for composing, editing and reading a notice. None of them sends or saves
 * anything: they collect or show the data and emit signals that carry trimmed texts, a file path
 * or the notice itself, for their owner to act on. When composing, the chosen audience decides
 * both whether the class row is visible and whether submit() demands a class. The details dialog
 * keeps the JSON last given to setNotice() and hands it back with its button signals, so
 * setNotice() has to run before it is shown.
 */
#include "NoticeDialogs.h"

#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace korvex {

ComposeNoticeDialog::ComposeNoticeDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Publish Campus Announcement"), QStringLiteral("Publish Announcement")),
      m_audience(new QComboBox), m_classRow(new QWidget), m_class(new QComboBox), m_headline(new QLineEdit),
      m_message(new QPlainTextEdit), m_attach(new QPushButton(icon(QStringLiteral("paperclip")),
                                                              QStringLiteral("Choose file…"))),
      m_removeFile(new QPushButton(QStringLiteral("Remove"))), m_fileLabel(new QLabel)
{
    setObjectName(QStringLiteral("composeNoticeDialog"));
    setSubtitle(QStringLiteral("Dispatch message to students, teachers or all members"));
    setBusyText(QStringLiteral("Publishing..."));
    m_audience->setObjectName(QStringLiteral("noticeAudience"));
    m_class->setObjectName(QStringLiteral("noticeClass"));
    m_headline->setObjectName(QStringLiteral("noticeHeadline"));
    m_message->setObjectName(QStringLiteral("noticeMessage"));
    m_headline->setPlaceholderText(QStringLiteral("e.g. Mid-Term Resumption Notice"));
    m_message->setPlaceholderText(QStringLiteral("Write announcement body..."));
    // Without this the Tab key would type a tab into the message instead of moving to the next
    // field.
    m_message->setTabChangesFocus(true);
    m_message->setMinimumHeight(110);
    addField(QStringLiteral("Target Audience *"), m_audience);
    // Label and combo box sit in one widget, so that showClassField() can show or hide both with a
    // single call.
    auto *classLayout = new QVBoxLayout(m_classRow);
    classLayout->setContentsMargins(0, 0, 0, 0);
    auto *classLabel = new QLabel(QStringLiteral("Target Class *"));
    classLabel->setProperty("fieldLabel", true);
    classLayout->addWidget(classLabel);
    classLayout->addWidget(m_class);
    addWidget(m_classRow);
    addField(QStringLiteral("Headline / Subject *"), m_headline);
    addField(QStringLiteral("Detailed Message *"), m_message);
    auto *fileRow = new QWidget;
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_attach->setProperty("secondary", true);
    m_removeFile->setProperty("secondary", true);
    // A label guesses its format by default, so a file name that contains markup could be rendered
    // instead of shown as it is.
    m_fileLabel->setTextFormat(Qt::PlainText);
    fileLayout->addWidget(m_attach);
    fileLayout->addWidget(m_fileLabel, 1);
    fileLayout->addWidget(m_removeFile);
    addField(QStringLiteral("Attachment (Optional)"), fileRow);
    // Sets the label, the Remove button and the stored path to the state without a file, the same
    // way the Remove button does later.
    setAttachment({});
    // The dialog opens no file chooser; it asks for one with this signal and expects the path back
    // through setAttachment().
    connect(m_attach, &QPushButton::clicked, this, &ComposeNoticeDialog::chooseFileRequested);
    connect(m_removeFile, &QPushButton::clicked, this, [this] { setAttachment({}); });
    connect(m_audience, &QComboBox::currentIndexChanged, this, &ComposeNoticeDialog::showClassField);
}

void ComposeNoticeDialog::setAudiences(const QList<notices::Audience> &audiences, const QString &initial)
{
    // Clearing and refilling the list changes the current index, which would run showClassField()
    // on a half-filled list. With the signals blocked, the call at the end is what brings the
    // class row up to date.
    const QSignalBlocker block(m_audience);
    m_audience->clear();
    for (const notices::Audience &a : audiences)
        m_audience->addItem(a.label, a.value);
    // findData() returns -1 for an unknown value; max() turns that into 0, so the first audience
    // is chosen.
    m_audience->setCurrentIndex(std::max(0, m_audience->findData(initial)));
    showClassField();
}

void ComposeNoticeDialog::setClasses(const QJsonArray &arms)
{
    // The id is remembered, not the index, so that a reload which adds or reorders classes keeps
    // the user's choice.
    const QString before = m_class->currentData().toString();
    m_class->clear();
    // The placeholder carries an empty id, which is what submit() tests to find that no class was
    // chosen.
    m_class->addItem(QStringLiteral("Select class"), QString());
    // Disabling the entry keeps the user from picking it, while setCurrentIndex(0) can still
    // select it from code.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_class->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &v : arms) {
        const QJsonObject arm = v.toObject();
        // The id is read from "_id" first, and from "id" only when that is missing or empty.
        QString id = arm.value(QLatin1String("_id")).toString();
        if (id.isEmpty())
            id = arm.value(QLatin1String("id")).toString();
        // Trimming drops the joining space when one part is missing: "JSS1" and "A" give "JSS1 A",
        // while "JSS1" alone stays "JSS1".
        const QString label =
            (arm.value(QLatin1String("code")).toString() + ' ' + arm.value(QLatin1String("subclass")).toString())
                .trimmed();
        m_class->addItem(label, id);
    }
    // If the class chosen before is no longer in the list, the choice falls back to the
    // placeholder, so the user has to choose again.
    m_class->setCurrentIndex(std::max(0, m_class->findData(before)));
}

void ComposeNoticeDialog::setAttachment(const QString &path)
{
    // The full path is kept for submitted(), while the label shows only the last part:
    // "/tmp/plan.pdf" appears as "plan.pdf".
    m_file = path;
    m_fileLabel->setText(path.isEmpty() ? QStringLiteral("No file chosen") : QFileInfo(path).fileName());
    m_removeFile->setVisible(!path.isEmpty());
}

void ComposeNoticeDialog::showClassField()
{
    // Hiding the row does not reset the class, so switching the audience away and back keeps the
    // choice; submit() leaves a hidden class out.
    m_classRow->setVisible(m_audience->currentData().toString() == notices::kClassBroadcast);
}

void ComposeNoticeDialog::clearAfterSave()
{
    // The audience is kept for the next announcement, but the class returns to the placeholder, so
    // each class broadcast needs a fresh choice.
    m_headline->clear();
    m_message->clear();
    m_class->setCurrentIndex(0);
    setAttachment({});
}

void ComposeNoticeDialog::submit()
{
    const QString header = m_headline->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    // While a submission is running, a second one is ignored, so the same announcement is not
    // emitted twice.
    if (isBusy())
        return;
    // An empty required field takes the focus and says so.
    if (header.isEmpty() || message.isEmpty()) {
        // When both fields are empty the headline is reported first, and the focus below follows
        // the same order.
        setError(header.isEmpty() ? QStringLiteral("Enter a headline for the announcement.")
                                  : QStringLiteral("Enter the message of the announcement."));
        if (header.isEmpty())
            m_headline->setFocus();
        else
            m_message->setFocus();
        return;
    }
    const QString type = m_audience->currentData().toString();
    QJsonObject body{{QStringLiteral("header"), header},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("notificationType"), type}};
    // The class is checked and added only for a class broadcast; for other audiences the body has
    // no targetClass key, even if a class was picked earlier.
    if (type == notices::kClassBroadcast) {
        const QString cls = m_class->currentData().toString();
        if (cls.isEmpty()) {
            setError(QStringLiteral("A target class is required for class-specific broadcasts."));
            m_class->setFocus();
            return;
        }
        body.insert(QStringLiteral("targetClass"), cls);
    }
    // Removes the message left by an earlier failed check before the announcement is handed over.
    setError({});
    // The fields are not emptied here but in clearAfterSave(), so the input is still in the form
    // while the owner handles the signal.
    Q_EMIT submitted(body, m_file);
}

EditNoticeDialog::EditNoticeDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Edit notice"), QStringLiteral("Save changes")), m_headline(new QLineEdit),
      m_message(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("editNoticeDialog"));
    setBusyText(QStringLiteral("Saving…"));
    m_headline->setObjectName(QStringLiteral("editNoticeHeadline"));
    m_message->setObjectName(QStringLiteral("editNoticeMessage"));
    m_message->setTabChangesFocus(true);
    m_message->setMinimumHeight(110);
    addField(QStringLiteral("Headline"), m_headline);
    addField(QStringLiteral("Message"), m_message);
    auto *note = new QLabel(QStringLiteral("Emails already sent are not changed."));
    note->setProperty("hint", true);
    addWidget(note);
    // Both fields feed the same check, because the button depends on the two texts together.
    connect(m_headline, &QLineEdit::textChanged, this, &EditNoticeDialog::updateSubmit);
    connect(m_message, &QPlainTextEdit::textChanged, this, &EditNoticeDialog::updateSubmit);
}

void EditNoticeDialog::setNotice(const QJsonObject &notice)
{
    // The id is not shown in a field; it is kept so that submit() can tell the receiver which
    // notice the texts belong to.
    m_id = notices::idOf(notice);
    m_headline->setText(notice.value(QLatin1String("header")).toString());
    m_message->setPlainText(notice.value(QLatin1String("message")).toString());
    // A line edit emits no change when it is given the text it already holds, so the button is
    // updated explicitly.
    updateSubmit();
}

void EditNoticeDialog::updateSubmit()
{
    // While a save is running the button is left alone; typing would otherwise enable it again.
    // Text made only of spaces counts as empty.
    if (!isBusy())
        submitButton()->setEnabled(!m_headline->text().trimmed().isEmpty() &&
                                   !m_message->toPlainText().trimmed().isEmpty());
}

void EditNoticeDialog::submit()
{
    const QString header = m_headline->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    // Repeats the button's conditions, so an empty text is not emitted even if submission is
    // reached without the button.
    if (isBusy() || header.isEmpty() || message.isEmpty())
        return;
    Q_EMIT submitted(m_id, QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("message"), message}});
}

NoticeDetailsDialog::NoticeDetailsDialog(QWidget *owner) : Modal(owner)
{
    setObjectName(QStringLiteral("noticeDetailsDialog"));
    setWide(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(10);
    m_headline = plainLabel({}, body);
    m_headline->setObjectName(QStringLiteral("noticeDetailsHeadline"));
    m_headline->setWordWrap(true);
    m_headline->setProperty("heading", true);
    QFont headlineFont = m_headline->font();
    headlineFont.setBold(true);
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.3);
    m_headline->setFont(headlineFont);
    m_badge = plainLabel({}, body);
    m_badge->setProperty("badge", true);
    m_when = plainLabel({}, body);
    m_when->setProperty("hint", true);
    m_from = plainLabel({}, body);
    m_class = plainLabel({}, body);
    m_message = plainLabel({}, body);
    m_message->setObjectName(QStringLiteral("noticeDetailsMessage"));
    m_message->setWordWrap(true);
    // Lets the user select and copy text from the message, which a label does not allow by
    // default.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setMinimumHeight(80);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *top = new QHBoxLayout;
    top->addWidget(m_badge);
    top->addWidget(m_when, 1);
    layout->addWidget(m_headline);
    layout->addLayout(top);
    layout->addWidget(m_from);
    layout->addWidget(m_class);
    layout->addWidget(m_message);
    // The attachment's caption and button share this frame, so setNotice() can hide them together
    // when there is no file.
    m_fileBox = new QFrame(body);
    m_fileBox->setProperty("card", true);
    auto *fileLayout = new QHBoxLayout(m_fileBox);
    fileLayout->addWidget(new QLabel(QStringLiteral("Official Attached Document"), m_fileBox), 1);
    m_viewFile = new QPushButton(icon(QStringLiteral("external-link")), QStringLiteral("View File"), m_fileBox);
    m_viewFile->setObjectName(QStringLiteral("noticeViewFile"));
    m_viewFile->setProperty("secondary", true);
    fileLayout->addWidget(m_viewFile);
    layout->addWidget(m_fileBox);
    // Takes up the spare height, so that a short notice stays packed at the top.
    layout->addStretch();
    setBody(body);
    m_delete = addFooterButton(QStringLiteral("Delete"), QStringLiteral("danger"));
    m_switch = addFooterButton(QStringLiteral("Turn off"));
    m_edit = addFooterButton(QStringLiteral("Edit"));
    QPushButton *closeButton = addFooterButton(QStringLiteral("Close"), QStringLiteral("primary"));
    connect(closeButton, &QPushButton::clicked, this, &Modal::close);
    // These handlers read m_notice at the moment of the click, so connections made once act on
    // whichever notice was set last.
    connect(m_viewFile, &QPushButton::clicked, this,
            [this] { Q_EMIT viewFileRequested(notices::fileUrlOf(m_notice)); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_notice); });
    connect(m_switch, &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(m_notice); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_notice); });
}

void NoticeDetailsDialog::setNotice(const QJsonObject &n, bool manageable)
{
    // Must be replaced together with the labels, or the buttons would act on the notice shown
    // before.
    m_notice = n;
    setTitle(QStringLiteral("Notification"));
    setPlainText(m_headline, n.value(QLatin1String("header")).toString());
    setPlainText(m_badge, notices::badgeOf(n.value(QLatin1String("notificationType")).toString()));
    setPlainText(m_when, notices::localDateTime(n.value(QLatin1String("createdAt")).toString()));
    setPlainText(m_from, QStringLiteral("Issued by: ") + notices::fromOf(n));
    const QString cls = notices::classNameOf(n);
    setPlainText(m_class, QStringLiteral("Target Class: ") + cls);
    // A notice without a class name would otherwise show a bare "Target Class: ".
    m_class->setVisible(!cls.isEmpty());
    setPlainText(m_message, n.value(QLatin1String("message")).toString());
    m_fileBox->setVisible(!notices::fileUrlOf(n).isEmpty());
    // The notice counts as on only if isInactive() is false and its status is exactly "active"; a
    // missing status reads as an empty string and so offers "Turn on". The signal carries the
    // notice, not the direction, so the receiver has to work that out itself.
    m_switch->setText(notices::isInactive(n) || n.value(QLatin1String("status")).toString() != QLatin1String("active")
                          ? QStringLiteral("Turn on")
                          : QStringLiteral("Turn off"));
    // Close and View File are not in this list, as they stay available to readers who may not
    // manage the notice.
    for (QPushButton *b : {m_delete, m_switch, m_edit})
        b->setVisible(manageable);
}

} // namespace korvex

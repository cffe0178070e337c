/*
 * Carries one batch write over a list of students, from laying out the dialog to the service's
 * answer. A subclass calls beginBody, addStudentList and finishBody in that order, because each
 * uses widgets made by the one before. Opening resets the choices and has the subclass rebuild the
 * list; ticks are remembered as differences from the default, so a refill can restore them. The
 * m_filling flag keeps the dialog's own changes from being taken for the user's.
 */
#include "StudentBatchDialog.h"

#include "StudentChecklist.h"
#include "StudentMessages.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

StudentBatchDialog::StudentBatchDialog(QWidget *owner, const QString &title, MutationQueue *queue,
                                       const StudentPrompts *prompts, bool tickedByDefault)
    : Modal(owner, title), m_queue(queue), m_prompts(prompts), m_tickedByDefault(tickedByDefault)
{
}

QVBoxLayout *StudentBatchDialog::beginBody(const QString &text)
{
    m_content = new QWidget;
    QVBoxLayout *column = studentdialog::bodyColumn(m_content, 12);
    auto *line = new QLabel(text, m_content);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setObjectName(u"studentDialogText"_s);
    column->addWidget(line);
    m_partial = new QLabel(m_content);
    m_partial->setTextFormat(Qt::PlainText);
    m_partial->setObjectName(u"studentDialogPartial"_s);
    m_partial->setProperty("banner", u"waiting"_s);
    m_partial->setWordWrap(true);
    m_partial->setMargin(8);
    m_partial->hide();
    column->addWidget(m_partial);
    return column;
}

void StudentBatchDialog::addStudentList(QVBoxLayout *column, const QString &objectName, int minimumHeight,
                                        const QString &emptyText)
{
    m_list = new QListWidget(m_content);
    m_list->setObjectName(objectName);
    m_list->setMinimumHeight(minimumHeight);
    column->addWidget(m_list);
    m_empty = new QLabel(emptyText, m_content);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setObjectName(u"studentDialogEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
}

void StudentBatchDialog::finishBody()
{
    setBody(m_content);

    QPushButton *cancel = addFooterButton(u"Cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    m_submit = addFooterButton(QString(), u"primary"_s);
    connect(m_submit, &QPushButton::clicked, this, &StudentBatchDialog::submit);

    // Records a tick as a difference from the default. With students ticked by default, unticking
    // one inserts its id and ticking it again removes it, so the set ends as it began.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const QString id = studentchecklist::idOf(item);
        if ((item->checkState() == Qt::Checked) != m_tickedByDefault)
            m_changedTicks.insert(id);
        else
            m_changedTicks.remove(id);
        updateButton();
    });
}

void StudentBatchDialog::watchClass(QComboBox *choice)
{
    connect(choice, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_changedTicks.clear();
        rebuildList();
    });
}

void StudentBatchDialog::fillList(const QString &armId, bool activeOnly)
{
    m_filling = true;
    // A student in m_changedTicks gets the opposite of the default: ticked by default and changed
    // gives true != true, so the row starts unticked.
    studentchecklist::fill(m_list, m_students, armId, activeOnly,
                           [this](const QString &id) { return m_tickedByDefault != m_changedTicks.contains(id); });
    m_filling = false;
}

void StudentBatchDialog::open()
{
    // Resetting a watched class choice emits its change signal; the flag mutes that handler, and
    // the list is rebuilt once, below, after the old ticks are cleared.
    m_filling = true;
    resetChoices();
    m_filling = false;
    m_changedTicks.clear();
    rebuildList();
    Modal::open();
}

QCoro::Task<void> StudentBatchDialog::sendBatch(MutationDescriptor descriptor, QString failure)
{
    if (!m_queue)
        co_return;
    // The dialog can be destroyed while the write is awaited, so no member may be touched after
    // the co_await until this pointer is checked.
    QPointer<StudentBatchDialog> self(this);
    m_busy = true;
    updateButton();
    const RunResult result = co_await m_queue->run(std::move(descriptor));
    if (!self)
        co_return;
    m_busy = false;
    updateButton();
    // A refusal leaves the dialog open with its ticks as they were, so the user can submit again.
    if (!result.ok()) {
        if (m_prompts)
            m_prompts->alert(this, studentmessages::serviceOr(result.error(), failure));
        co_return;
    }
    close();
    sent(result.outcome());
}

QString StudentBatchDialog::partialNote() const
{
    // Asks isHidden rather than isVisible, because a child of a dialog not yet shown is not
    // visible even when its note is set.
    return m_partial->isHidden() ? QString() : m_partial->text();
}

void StudentBatchDialog::setPartialNote(const QString &note)
{
    m_partial->setText(note);
    m_partial->setVisible(!note.isEmpty());
}

} // namespace korvex

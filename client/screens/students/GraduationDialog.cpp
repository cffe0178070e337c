#include "GraduationDialog.h"

#include "StudentChecklist.h"
#include "StudentFormKit.h"
#include "StudentMessages.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

GraduationDialog::GraduationDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts)
    : Modal(owner, u"Graduate students"_s), m_queue(queue), m_prompts(prompts)
{
    setObjectName(u"graduationDialog"_s);
    setHeaderIcon(u"graduation-cap"_s);

    auto *body = new QWidget;
    QVBoxLayout *column = studentdialog::bodyColumn(body, 12);
    auto *text = new QLabel(u"Pick the final-year class. Untick anyone who is not leaving."_s, body);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setObjectName(u"studentDialogText"_s);
    column->addWidget(text);
    m_partial = new QLabel(body);
    m_partial->setTextFormat(Qt::PlainText);
    m_partial->setObjectName(u"studentDialogPartial"_s);
    m_partial->setProperty("banner", u"waiting"_s);
    m_partial->setWordWrap(true);
    m_partial->setTextFormat(Qt::PlainText);
    m_partial->setMargin(8);
    m_partial->hide();
    column->addWidget(m_partial);
    m_class = new QComboBox(body);
    fillArmChoice(m_class, u"Select class"_s, {});
    column->addWidget(m_class);
    m_list = new QListWidget(body);
    m_list->setObjectName(u"graduationList"_s);
    m_list->setMinimumHeight(220);
    column->addWidget(m_list);
    m_empty = new QLabel(u"No active students in this class."_s, body);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setObjectName(u"studentDialogEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    setBody(body);

    QPushButton *cancel = addFooterButton(u"Cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    m_submit = addFooterButton(QString(), u"primary"_s);
    connect(m_submit, &QPushButton::clicked, this, &GraduationDialog::submit);

    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_unticked.clear();
        rebuildList();
    });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const QString id = studentchecklist::idOf(item);
        if (item->checkState() == Qt::Checked)
            m_unticked.remove(id);
        else
            m_unticked.insert(id);
        updateButton();
    });
    rebuildList();
}

void GraduationDialog::setData(const QJsonArray &students, const QJsonArray &arms)
{
    m_students = students;
    m_arms = arms;
    m_filling = true;
    fillArmChoice(m_class, u"Select class"_s, arms);
    m_filling = false;
    rebuildList();
}

void GraduationDialog::chooseClass(const QString &armId)
{
    selectValue(m_class, armId);
}

void GraduationDialog::open()
{
    m_filling = true;
    m_class->setCurrentIndex(0);
    m_filling = false;
    m_unticked.clear();
    rebuildList();
    Modal::open();
}

void GraduationDialog::rebuildList()
{
    m_filling = true;
    const QString armId = selectedValue(m_class);
    studentchecklist::fill(m_list, m_students, armId, true,
                           [this](const QString &id) { return !m_unticked.contains(id); });
    m_filling = false;
    m_list->setVisible(m_list->count() > 0);
    m_empty->setVisible(!armId.isEmpty() && m_list->count() == 0);
    updateButton();
}

QStringList GraduationDialog::tickedIds() const
{
    return studentchecklist::tickedIds(m_list);
}

void GraduationDialog::setTicked(const QString &studentId, bool ticked)
{
    studentchecklist::setTicked(m_list, studentId, ticked);
}

void GraduationDialog::updateButton()
{
    const qsizetype n = tickedIds().size();
    m_submit->setText(u"Graduate %1"_s.arg(n));
    m_submit->setEnabled(n > 0 && !m_busy);
}

void GraduationDialog::submit()
{
    const QStringList ids = tickedIds();
    if (ids.isEmpty() || m_busy)
        return;
    const QString question = u"Mark %1 student(s) as graduated? They will leave the active roll."_s.arg(ids.size());
    if (!m_prompts || !m_prompts->confirm(this, question))
        return;
    send(ids);
}

QCoro::Task<void> GraduationDialog::send(QStringList ids)
{
    if (!m_queue)
        co_return;
    QPointer<GraduationDialog> self(this);
    m_busy = true;
    updateButton();
    QJsonObject payload;
    payload.insert(u"studentIds"_s, QJsonArray::fromStringList(ids));
    // Built before the await: GCC 12 would destroy the temporaries of the awaited call twice.
    MutationDescriptor descriptor =
        describedAs(studentchecklist::batchUpdate(u"/student/graduate"_s, payload),
                    ids.size() == 1 ? u"Graduate 1 student"_s : u"Graduate %1 students"_s.arg(ids.size()));
    const RunResult result = co_await m_queue->run(std::move(descriptor));
    if (!self)
        co_return;
    m_busy = false;
    updateButton();
    if (!result.ok()) {
        m_prompts->alert(this, studentmessages::serviceOr(result.error(), u"Could not graduate students."_s));
        co_return;
    }
    close();
    Q_EMIT graduated(result.outcome(), int(ids.size()));
}

QString GraduationDialog::partialNote() const
{
    return m_partial->isHidden() ? QString() : m_partial->text();
}

void GraduationDialog::setPartialNote(const QString &note)
{
    m_partial->setText(note);
    m_partial->setVisible(!note.isEmpty());
}

} // namespace korvex

/*
 * Lists the students of the chosen arm with ticks and sends the ids still ticked as one batch
 * update. rebuildList() refills the list for the current class, then settles what is visible and
 * the count on the button. submit() asks for confirmation first and stores the count that sent()
 * later reports.
 */
#include "GraduationDialog.h"

#include "StudentChecklist.h"
#include "StudentFormKit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

GraduationDialog::GraduationDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts)
    : StudentBatchDialog(owner, u"Graduate students"_s, queue, prompts, true)
{
    setObjectName(u"graduationDialog"_s);
    setHeaderIcon(u"graduation-cap"_s);

    QVBoxLayout *column = beginBody(u"Pick the final-year class. Untick anyone who is not leaving."_s);
    m_class = new QComboBox(column->parentWidget());
    fillArmChoice(m_class, u"Select class"_s, {});
    column->addWidget(m_class);
    addStudentList(column, u"graduationList"_s, 220, u"No active students in this class."_s);
    finishBody();

    watchClass(m_class);
    rebuildList();
}

void GraduationDialog::setData(const QJsonArray &students, const QJsonArray &arms)
{
    m_students = students;
    m_arms = arms;
    // Refilling the combo can change its index. The flag is up meanwhile, and the list is rebuilt
    // once afterwards from the new students and arms.
    m_filling = true;
    fillArmChoice(m_class, u"Select class"_s, arms);
    m_filling = false;
    rebuildList();
}

void GraduationDialog::chooseClass(const QString &armId)
{
    selectValue(m_class, armId);
}

void GraduationDialog::resetChoices()
{
    m_class->setCurrentIndex(0);
}

void GraduationDialog::rebuildList()
{
    const QString armId = selectedValue(m_class);
    fillList(armId, true);
    m_list->setVisible(m_list->count() > 0);
    // The note needs a chosen class with nobody listed; with no class chosen, both list and note
    // stay hidden.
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
    // Without a prompts object nobody can be asked, so nothing is sent.
    if (!m_prompts || !m_prompts->confirm(this, question))
        return;
    QJsonObject payload;
    payload.insert(u"studentIds"_s, QJsonArray::fromStringList(ids));
    // Kept for sent(), as the ticks may differ by the time the outcome arrives.
    m_sentCount = int(ids.size());
    sendBatch(describedAs(studentchecklist::batchUpdate(u"/student/graduate"_s, payload),
                          ids.size() == 1 ? u"Graduate 1 student"_s : u"Graduate %1 students"_s.arg(ids.size())),
              u"Could not graduate students."_s);
}

void GraduationDialog::sent(const RunOutcome &outcome)
{
    Q_EMIT graduated(outcome, m_sentCount);
}

} // namespace korvex

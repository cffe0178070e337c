/*
 * Collects one timetable period and hands it over through periodAdded() once it passes the checks
 * against the periods set beforehand. The dialog does not add the new period to its own list, so
 * the owner must call setPeriods() again before the next one is checked.
 */
#include "AddPeriodDialog.h"

#include "TimetableRecords.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTimeEdit>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

AddPeriodDialog::AddPeriodDialog(QWidget *owner) : FormModal(owner, u"Add Period Slot"_s, u"Add to Grid"_s)
{
    setObjectName(u"addPeriodDialog"_s);
    m_day = new QComboBox;
    m_day->addItems(timetable::kDays);
    m_subject = new QComboBox;
    m_start = new QTimeEdit(QTime(8, 0));
    m_end = new QTimeEdit(QTime(8, 45));
    for (QTimeEdit *t : {m_start, m_end})
        t->setDisplayFormat(u"HH:mm"_s);
    addField(u"Day of Week *"_s, m_day);
    addField(u"Subject *"_s, m_subject);
    addField(u"Start Time"_s, m_start);
    addField(u"End Time"_s, m_end);
    setSubjects({});
}

void AddPeriodDialog::setSubjects(const QJsonArray &subjects)
{
    m_subject->clear();
    m_subject->addItem(u"Select subject"_s, QString());
    // The prompt stays visible but cannot be picked. Its empty data is what submit() recognises as
    // no choice.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_subject->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &v : subjects) {
        const QString name = v.toObject().value(u"subjectName"_s).toString();
        m_subject->addItem(name, name);
    }
    m_subject->setCurrentIndex(0);
}

// Index 0 is the prompt, so the next period needs a fresh choice of subject.
void AddPeriodDialog::clearAfterSave()
{
    m_subject->setCurrentIndex(0);
}

void AddPeriodDialog::submit()
{
    const QString subject = m_subject->currentData().toString().trimmed();
    if (subject.isEmpty()) {
        setError(u"Choose the subject of the period."_s);
        m_subject->setFocus();
        return;
    }
    const QJsonObject period = timetable::newPeriod(m_day->currentText(), m_start->time().toString(u"HH:mm"_s),
                                                    m_end->time().toString(u"HH:mm"_s), subject);
    // Focus goes to the field to correct: 09:00 to 08:30 leads to the end time, while an
    // overlapping 08:00 to 08:45 leads to the start.
    if (const QString problem = timetable::periodProblem(m_periods, period); !problem.isEmpty()) {
        setError(problem);
        (m_end->time() > m_start->time() ? m_start : m_end)->setFocus();
        return;
    }
    setError({});
    Q_EMIT periodAdded(period);
    clearAfterSave();
    close();
}

} // namespace korvex

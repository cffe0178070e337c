#pragma once

#include "kit/FormModal.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QTimeEdit;

namespace korvex {

// "Add Period Slot": a day, a subject of the section, a start and an end time. A period that ends
// before it starts, or overlaps one already on that day of the class, is refused with a sentence and
// the dialog stays open. After a period is added the subject is cleared; the day and times stay for
// the next period.
class AddPeriodDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddPeriodDialog(QWidget *owner);

    void setSubjects(const QJsonArray &subjects);
    // The periods the new one must fit beside.
    void setPeriods(const QJsonArray &periods) { m_periods = periods; }
    QComboBox *dayChoice() const { return m_day; }
    QComboBox *subjectChoice() const { return m_subject; }
    QTimeEdit *startField() const { return m_start; }
    QTimeEdit *endField() const { return m_end; }
    void clearAfterSave() override;

Q_SIGNALS:
    void periodAdded(const QJsonObject &period);

protected:
    void submit() override;

private:
    QComboBox *m_day;
    QComboBox *m_subject;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QJsonArray m_periods;
};

} // namespace korvex

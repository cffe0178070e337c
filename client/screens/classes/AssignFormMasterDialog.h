#pragma once

#include "kit/FormModal.h"
#include "kit/PeriodChoices.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonObject>
#include <QList>

class QComboBox;
class QLineEdit;

namespace korvex {

// "Assign Class Form Master": a teacher for an arm, for a session and term.
class AssignFormMasterDialog : public FormModal {
    Q_OBJECT
public:
    explicit AssignFormMasterDialog(QWidget *owner);

    void setTeachers(const QList<QJsonObject> &teachers);
    // The first of each becomes the default when none is chosen yet.
    void setSessions(const QList<AcademicSession> &sessions);
    void setTerms(const QList<AcademicTerm> &terms);
    // The arm to assign; the teacher choice starts empty for each arm.
    void setArm(const QJsonObject &arm);
    const QJsonObject &arm() const { return m_armRecord; }

    QLineEdit *targetField() const { return m_target; }
    QComboBox *teacherField() const { return m_teacher; }
    QComboBox *sessionField() const { return m_session; }
    QComboBox *termField() const { return m_term; }
    PeriodChoices *periods() const { return m_periods; }

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    static QString chosenId(const QComboBox *box);
    // Refills a choice, keeping what was chosen; otherwise chooses defaultIndex (-1: nothing).
    static void refill(QComboBox *box, const QList<QPair<QString, QString>> &items, int defaultIndex);

    QJsonObject m_armRecord;
    QLineEdit *m_target;
    QComboBox *m_teacher;
    QComboBox *m_session;
    QComboBox *m_term;
    PeriodChoices *m_periods = nullptr;
    std::optional<QString> m_activeSession; // the names of the session and term marked active
    std::optional<QString> m_activeTerm;
};

} // namespace korvex

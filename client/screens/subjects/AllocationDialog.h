#pragma once

#include "SubjectRecords.h"
#include "screens/academic-common/AcademicRecords.h"

#include "kit/FormModal.h"
#include "kit/PeriodChoices.h"

#include <QJsonArray>

class QComboBox;
class QLineEdit;

namespace korvex {

// "Assign Subject to Class": a subject, the class arm, the teacher's e-mail address, the session and
// the term. The arm is sent by its id as well as its code, since the arms of one level share the code.
class AllocationDialog : public FormModal {
    Q_OBJECT
public:
    explicit AllocationDialog(QWidget *owner);

    void setSubjects(const QList<Subject> &subjects);
    void setArms(const QJsonArray &arms);
    void setSessions(const QList<AcademicSession> &sessions);
    void setTerms(const QList<AcademicTerm> &terms);
    void clearAfterSave() override;

    QComboBox *subjectChoice() const { return m_subject; }
    QComboBox *classChoice() const { return m_class; }
    QLineEdit *emailField() const { return m_email; }
    QComboBox *sessionChoice() const { return m_session; }
    QComboBox *termChoice() const { return m_term; }
    PeriodChoices *periods() const { return m_periods; }

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    static void refill(QComboBox *box, const QString &placeholder, const QList<QPair<QString, QString>> &items,
                       bool preselectFirst);

    QComboBox *m_subject;
    QComboBox *m_class;
    QLineEdit *m_email;
    QComboBox *m_session;
    QComboBox *m_term;
    PeriodChoices *m_periods = nullptr;
    QList<Subject> m_subjects;
    QJsonArray m_arms;
};

} // namespace korvex

#pragma once

#include "StudentFormDialog.h"
#include "StudentForms.h"

#include "data/MutationDescriptor.h"

#include <QJsonObject>

namespace korvex {

// "Edit Student Record": names, gender, class and guardian of one student. The registration number,
// address and e-mail addresses are not edited here.
class EditStudentDialog : public StudentFormDialog {
    Q_OBJECT
public:
    EditStudentDialog(QWidget *owner, MutationQueue *queue);

    // Fills the form from the student and clears the error.
    void edit(const QJsonObject &student);
    EditForm form() const;
    void setForm(const EditForm &form);
    QString studentId() const { return m_studentId; }

public Q_SLOTS:
    void submit() override;

Q_SIGNALS:
    void saved(const korvex::RunOutcome &outcome);

private:
    BasedOn basedOn(const QString &id, const QJsonObject &payload) const;
    void sent(const RunOutcome &outcome) override;

    QString m_studentId;
    QJsonObject m_student; // as it was loaded: what an edit is based on
};

} // namespace korvex

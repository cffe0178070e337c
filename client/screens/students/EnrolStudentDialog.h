#pragma once

#include "StudentFormDialog.h"
#include "StudentForms.h"

namespace korvex {

// "Enroll New Student": the enrolment form. The write goes through the mutation queue, so a student
// enrolled without a network is kept on this computer and sent later. Errors keep the dialog open.
class EnrolStudentDialog : public StudentFormDialog {
    Q_OBJECT
public:
    EnrolStudentDialog(QWidget *owner, MutationQueue *queue);

    EnrolForm form() const;
    void setForm(const EnrolForm &form);

    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void open() override; // clears the error
    void submit() override;

Q_SIGNALS:
    // Sent or queued. fallbackName and registrationNumber name the student for the credentials.
    void enrolled(const korvex::RunOutcome &outcome, const QString &fallbackName, const QString &registrationNumber);

private:
    void updateSubmit() override;
    void sent(const RunOutcome &outcome) override;

    EnrolForm m_sentForm;
    QLineEdit *m_registration;
    QLineEdit *m_address;
    QLineEdit *m_city;
    QLineEdit *m_state;
    QLineEdit *m_email;
    QLineEdit *m_guardianEmail;
};

} // namespace korvex

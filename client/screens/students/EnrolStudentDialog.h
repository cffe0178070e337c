#pragma once

#include "StudentForms.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include <QJsonArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvex {

class ErrorBanner;

// "Enroll New Student": the enrolment form. The write goes through the mutation queue, so a student
// enrolled without a network is kept on this computer and sent later. Errors keep the dialog open.
class EnrolStudentDialog : public Modal {
    Q_OBJECT
public:
    EnrolStudentDialog(QWidget *owner, MutationQueue *queue);

    void setArms(const QJsonArray &arms);
    EnrolForm form() const;
    void setForm(const EnrolForm &form);

    QPushButton *submitButton() const { return m_submit; }
    QString errorMessage() const;
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void open() override; // clears the error
    void submit();

Q_SIGNALS:
    // Sent or queued. fallbackName and registrationNumber name the student for the credentials.
    void enrolled(const korvex::RunOutcome &outcome, const QString &fallbackName, const QString &registrationNumber);

private:
    QCoro::Task<void> send(EnrolForm form, QJsonObject payload);
    void updateSubmit();
    void setBusy(bool busy);

    QPointer<MutationQueue> m_queue;
    QJsonArray m_arms;
    bool m_busy = false;
    QLineEdit *m_firstName;
    QLineEdit *m_lastName;
    QLineEdit *m_middleName;
    QComboBox *m_gender;
    QLineEdit *m_registration;
    QComboBox *m_class;
    QLineEdit *m_address;
    QLineEdit *m_city;
    QLineEdit *m_state;
    QLineEdit *m_guardianName;
    QLineEdit *m_guardianPhone;
    QLineEdit *m_relationship;
    QLineEdit *m_email;
    QLineEdit *m_guardianEmail;
    ErrorBanner *m_error;
    QPushButton *m_submit;
};

} // namespace korvex

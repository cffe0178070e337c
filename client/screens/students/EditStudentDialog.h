#pragma once

#include "StudentForms.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include "data/MutationDescriptor.h"
#include <QJsonArray>

#include <QJsonObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvex {

class ErrorBanner;

// "Edit Student Record": names, gender, class and guardian of one student. The registration number,
// address and e-mail addresses are not edited here.
class EditStudentDialog : public Modal {
    Q_OBJECT
public:
    EditStudentDialog(QWidget *owner, MutationQueue *queue);

    void setArms(const QJsonArray &arms);
    // Fills the form from the student and clears the error.
    void edit(const QJsonObject &student);
    EditForm form() const;
    void setForm(const EditForm &form);
    QString studentId() const { return m_studentId; }

    QPushButton *submitButton() const { return m_submit; }
    QString errorMessage() const;

public Q_SLOTS:
    void submit();

Q_SIGNALS:
    void saved(const korvex::RunOutcome &outcome);

private:
    QCoro::Task<void> send(QString id, QJsonObject payload);
    BasedOn basedOn(const QString &id, const QJsonObject &payload) const;
    void updateSubmit();

    QPointer<MutationQueue> m_queue;
    QJsonArray m_arms;
    QString m_studentId;
    QJsonObject m_student; // as it was loaded: what an edit is based on
    bool m_busy = false;
    QLineEdit *m_firstName;
    QLineEdit *m_lastName;
    QLineEdit *m_middleName;
    QComboBox *m_gender;
    QComboBox *m_class;
    QLineEdit *m_guardianName;
    QLineEdit *m_guardianPhone;
    QLineEdit *m_relationship;
    ErrorBanner *m_error;
    QPushButton *m_submit;
};

} // namespace korvex

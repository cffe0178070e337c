#pragma once

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include <QJsonArray>
#include <QPointer>

#include <initializer_list>

#include <qcoro/qcorotask.h>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class ErrorBanner;

// What the enrolment and edit forms of a student have in common: a wide dialog with the error above
// the fields, the student's names, gender and class arm, the guardian's fields under their heading,
// and a footer whose button sends the form through the mutation queue. Errors keep the dialog open.
class StudentFormDialog : public Modal {
    Q_OBJECT
public:
    void setArms(const QJsonArray &arms);
    QPushButton *submitButton() const { return m_submit; }
    QString errorMessage() const;

public Q_SLOTS:
    virtual void submit() = 0;

protected:
    StudentFormDialog(QWidget *owner, const QString &title, MutationQueue *queue);

    // The body's column with the error in it, and the name, gender and class inputs made (not placed).
    QVBoxLayout *beginBody();
    // First, last and middle name and gender, in the first two rows of `grid`.
    void addNameFields(QGridLayout *grid, const QString &lastNameLabel);
    // The guardian's heading and a grid with name, phone and relationship in its first two rows, made
    // and added to `column`; fields for further rows may be added to it. `required` marks the name and
    // the relationship.
    QGridLayout *addGuardianFields(QVBoxLayout *column, bool required, const QString &relationshipPlaceholder);
    // Sets the body, the footer (Cancel, then the button that submits) and follows the inputs: a change
    // updates the button, Enter in a text input submits.
    void finishBody(const QString &submitText, std::initializer_list<QLineEdit *> inputs);
    // Sends the form; a refusal is shown with the service's words, else `failure`. On success the
    // dialog closes and `sent` follows.
    QCoro::Task<void> sendForm(MutationDescriptor descriptor, QString failure);

    // The button stays pressable while nothing is on its way: a press on an incomplete form says what
    // is missing.
    virtual void updateSubmit();
    virtual void sent(const RunOutcome &outcome) = 0;

    QPointer<MutationQueue> m_queue;
    QJsonArray m_arms;
    bool m_busy = false;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_middleName = nullptr;
    QComboBox *m_gender = nullptr;
    QComboBox *m_class = nullptr;
    QLineEdit *m_guardianName = nullptr;
    QLineEdit *m_guardianPhone = nullptr;
    QLineEdit *m_relationship = nullptr;
    ErrorBanner *m_error = nullptr;
    QPushButton *m_submit = nullptr;

private:
    QWidget *m_content = nullptr; // the body while it is laid out
};

} // namespace korvex

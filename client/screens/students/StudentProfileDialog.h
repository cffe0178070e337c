#pragma once

#include "kit/Modal.h"

#include <QJsonObject>

class QLabel;
class QPushButton;

namespace korvex {

// "Student Profile": who the student is, their class and guardian, and the password reset.
class StudentProfileDialog : public Modal {
    Q_OBJECT
public:
    explicit StudentProfileDialog(QWidget *owner);

    void setStudent(const QJsonObject &student);
    QJsonObject student() const { return m_student; }
    // The pairs shown, label -> value, in order (tests read them here).
    QList<QPair<QString, QString>> pairs() const;

    QPushButton *resetButton() const { return m_reset; }
    // Whether the signed-in role may reset a student's password (the button is offered then, but
    // never for a student whose enrolment still waits on this computer).
    void setResetOffered(bool offered);
    // "This student is still waiting to sync…", shown for such a student; hidden otherwise.
    QLabel *waitingNote() const { return m_waiting; }

Q_SIGNALS:
    void resetPasswordRequested(const QJsonObject &student);

private:
    QJsonObject m_student;
    QLabel *m_initials;
    QLabel *m_name;
    QLabel *m_registration;
    QLabel *m_status;
    QList<QPair<QLabel *, QLabel *>> m_pairs;
    QLabel *m_waiting;
    QPushButton *m_reset;
    bool m_resetOffered = true;
};

} // namespace korvex

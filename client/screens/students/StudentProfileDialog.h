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

Q_SIGNALS:
    void resetPasswordRequested(const QJsonObject &student);

private:
    QJsonObject m_student;
    QLabel *m_initials;
    QLabel *m_name;
    QLabel *m_registration;
    QLabel *m_status;
    QList<QPair<QLabel *, QLabel *>> m_pairs;
    QPushButton *m_reset;
};

} // namespace korvex

#pragma once

#include <QJsonObject>
#include <QString>

namespace korvex {

// The values of the enrolment form, as typed.
struct EnrolForm {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender = QStringLiteral("male");
    QString registrationNumber;
    QString classId;
    QString address;
    QString city;
    QString state;
    QString guardianName;
    QString guardianPhone;
    QString relationship;
    QString email;
    QString guardianEmail;

    // Empties every text field; gender and class keep their values for the next student.
    void clearTexts();
};

// The values of the edit form, filled from the student.
struct EditForm {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender = QStringLiteral("male");
    QString classId;
    QString guardianName;
    QString guardianPhone;
    QString relationship;

    static EditForm fromStudent(const QJsonObject &student);
};

namespace studentforms {

// A well-formed e-mail address by the rule browsers apply to e-mail fields (surrounding white space
// ignored). An empty text is not an address.
bool isEmailAddress(const QString &text);

// The form accepts a submission: every required field holds something and each e-mail field is
// empty or an address.
bool enrolFormComplete(const EnrolForm &form);
// After the form accepted it, a submission still goes nowhere when a name or the registration
// number is only white space, or no class is chosen.
bool enrolSubmittable(const EnrolForm &form);
// The body of POST /student/create. `arm` is the chosen class arm (its section decides `section`).
QJsonObject enrolPayload(const EnrolForm &form, const QJsonObject &arm);

bool editFormComplete(const EditForm &form);
bool editSubmittable(const EditForm &form);
// The body of PUT /student/update/<id>.
QJsonObject editPayload(const EditForm &form, const QJsonObject &arm);

// "inactive" for an active student, else "active" (a graduated student is thereby made active).
QString toggledStatus(const QString &status);

} // namespace studentforms
} // namespace korvex

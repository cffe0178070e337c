/*
 * Holds the rules between the student forms and the service: filling the edit form from a student,
 * judging whether a form may be sent, and building the request bodies. Each form has two checks, a
 * first one on the raw texts and a stricter one on trimmed names, and the payload functions trim
 * again and check nothing themselves. A caller therefore runs both checks before asking for a
 * payload.
 */
#include "StudentForms.h"

#include "screens/academic-common/StudentFields.h"

#include <QRegularExpression>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void EnrolForm::clearTexts()
{
    // A text field added to the form must be listed here too, or it carries over to the next
    // student.
    for (QString *field : {&firstName, &lastName, &middleName, &registrationNumber, &address, &city, &state,
                           &guardianName, &guardianPhone, &relationship, &email, &guardianEmail})
        field->clear();
}

EditForm EditForm::fromStudent(const QJsonObject &student)
{
    using namespace studentfields;
    EditForm form;
    form.firstName = text(student, u"firstName"_s);
    form.lastName = text(student, u"lastName"_s);
    form.middleName = text(student, u"middleName"_s);
    // Lower-cased to equal the values of the gender choice, which are compared exactly: "Female"
    // becomes "female". A student without a gender starts as male, like a new form.
    const QString gender = text(student, u"gender"_s).toLower();
    form.gender = gender.isEmpty() ? u"male"_s : gender;
    form.classId = studentfields::classId(student);
    const QJsonObject kin = object(student, u"nextOfKin"_s);
    form.guardianName = text(kin, u"fullName"_s);
    form.guardianPhone = text(kin, u"phoneNumber"_s);
    form.relationship = text(kin, u"relationship"_s);
    return form;
}

namespace studentforms {

bool isEmailAddress(const QString &text)
{
    // The e-mail field rule of HTML forms: a local part of permitted characters, "@", and dot-separated
    // labels of letters, digits and inner hyphens, each at most 63 characters.
    static const QRegularExpression rule(
        uR"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"_s);
    return rule.match(text.trimmed()).hasMatch();
}

namespace {

bool optionalEmailOk(const QString &text)
{
    // White space alone counts as empty here, in step with enrolPayload, which then leaves the key
    // out.
    return text.trimmed().isEmpty() || isEmailAddress(text);
}

void putSection(QJsonObject &payload, const QJsonObject &arm)
{
    // An arm that yields no section id leaves the key out of the body altogether instead of
    // sending it empty.
    if (const auto section = studentfields::armSectionId(arm))
        payload.insert(u"section"_s, *section);
}

} // namespace

bool enrolFormComplete(const EnrolForm &f)
{
    // The texts are tested untrimmed: a first name of one space passes here and is stopped by
    // enrolSubmittable. Middle name, guardian phone and the two e-mails are not required.
    for (const QString *field : {&f.firstName, &f.lastName, &f.gender, &f.registrationNumber, &f.classId, &f.address,
                                 &f.city, &f.state, &f.guardianName, &f.relationship}) {
        if (field->isEmpty())
            return false;
    }
    return optionalEmailOk(f.email) && optionalEmailOk(f.guardianEmail);
}

bool enrolSubmittable(const EnrolForm &f)
{
    return !f.firstName.trimmed().isEmpty() && !f.lastName.trimmed().isEmpty() &&
           !f.registrationNumber.trimmed().isEmpty() && !f.classId.isEmpty();
}

QJsonObject enrolPayload(const EnrolForm &f, const QJsonObject &arm)
{
    QJsonObject p;
    p.insert(u"firstName"_s, f.firstName.trimmed());
    p.insert(u"lastName"_s, f.lastName.trimmed());
    p.insert(u"middleName"_s, f.middleName.trimmed());
    p.insert(u"gender"_s, f.gender);
    p.insert(u"registrationNumber"_s, f.registrationNumber.trimmed());
    p.insert(u"class"_s, f.classId);
    putSection(p, arm);
    p.insert(u"address"_s, f.address.trimmed());
    p.insert(u"city"_s, f.city.trimmed());
    p.insert(u"state"_s, f.state.trimmed());
    p.insert(u"nextOfKinFullname"_s, f.guardianName.trimmed());
    p.insert(u"nextOfKinPhoneNumber"_s, f.guardianPhone.trimmed());
    p.insert(u"nextOfKinRelationship"_s, f.relationship.trimmed());
    // The e-mails are sent only when filled, unlike the middle name and guardian phone, whose keys
    // go out even when empty.
    if (!f.email.trimmed().isEmpty())
        p.insert(u"email"_s, f.email.trimmed());
    if (!f.guardianEmail.trimmed().isEmpty())
        p.insert(u"nextOfKinEmail"_s, f.guardianEmail.trimmed());
    return p;
}

bool editFormComplete(const EditForm &f)
{
    return !f.firstName.isEmpty() && !f.lastName.isEmpty() && !f.gender.isEmpty() && !f.classId.isEmpty();
}

// The class is not looked at here; editFormComplete demands it.
bool editSubmittable(const EditForm &f)
{
    return !f.firstName.trimmed().isEmpty() && !f.lastName.trimmed().isEmpty();
}

QJsonObject editPayload(const EditForm &f, const QJsonObject &arm)
{
    QJsonObject p;
    p.insert(u"firstName"_s, f.firstName.trimmed());
    p.insert(u"lastName"_s, f.lastName.trimmed());
    p.insert(u"middleName"_s, f.middleName.trimmed());
    p.insert(u"gender"_s, f.gender);
    // An empty class id is left out, so the body never carries an empty "class".
    if (!f.classId.isEmpty())
        p.insert(u"class"_s, f.classId);
    putSection(p, arm);
    p.insert(u"nextOfKinFullname"_s, f.guardianName.trimmed());
    p.insert(u"nextOfKinPhoneNumber"_s, f.guardianPhone.trimmed());
    p.insert(u"nextOfKinRelationship"_s, f.relationship.trimmed());
    return p;
}

QString toggledStatus(const QString &status)
{
    // The comparison is exact, so an empty status or "Active" also gives "active".
    return status == u"active"_s ? u"inactive"_s : u"active"_s;
}

} // namespace studentforms
} // namespace korvex

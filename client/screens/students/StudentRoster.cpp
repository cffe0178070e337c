/*
 * Turns student records into export lines by flattening the nested class, section and guardian
 * objects into named columns. rows calls row for each record and keeps the order of the list.
 */
#include "StudentRoster.h"

#include "screens/academic-common/StudentFields.h"

namespace korvex::studentroster {

using namespace Qt::Literals::StringLiterals;
using namespace studentfields;

namespace {
// The member as the service sent it; a missing one leaves its cell empty.
QJsonValue raw(const QJsonObject &record, const QString &key)
{
    return record.value(key);
}
} // namespace

OrderedRecord row(const QJsonObject &student)
{
    const QJsonObject arm = object(student, u"class"_s);
    // Only the section has a fallback: an empty name is exported as "General", while an empty
    // guardian name or class code stays empty.
    const QString section = text(object(student, u"section"_s), u"name"_s);
    const QJsonObject kin = object(student, u"nextOfKin"_s);
    return {
        {u"Registration Number"_s, raw(student, u"registrationNumber"_s)},
        {u"Full Name"_s, fullName(student)},
        {u"Gender"_s, raw(student, u"gender"_s)},
        {u"Class"_s, text(arm, u"code"_s)},
        {u"Arm"_s, text(arm, u"subclass"_s)},
        {u"Section"_s, section.isEmpty() ? u"General"_s : section},
        {u"Status"_s, raw(student, u"status"_s)},
        {u"Guardian Name"_s, text(kin, u"fullName"_s)},
        {u"Guardian Phone"_s, text(kin, u"phoneNumber"_s)},
    };
}

QList<OrderedRecord> rows(const QList<QJsonObject> &students)
{
    QList<OrderedRecord> out;
    // One line comes out per student, so the final size is known before the loop.
    out.reserve(students.size());
    for (const QJsonObject &s : students)
        out.append(row(s));
    return out;
}

} // namespace korvex::studentroster

/*
 * Turns raw request fields into student records that are ready to store, and holds the lookups the
 * student routes share. Input is read through fieldText, so blanks, stray spaces and numeric
 * values are treated alike in every check. checkAdmission gathers all field errors next to a
 * normalised record, and placeBulkRow finds the class for an import row beforehand. Uniqueness of
 * registration numbers is a separate question, answered by registrationTaken, which callers must
 * ask before storing.
 */
#include "StudentRules.h"

#include "RouteHelpers.h"
#include "core/DocumentStore.h"

#include <QLocale>
#include <QRegularExpression>

#include <sodium.h>

namespace korvex::sandbox::students {

namespace {
// Makes names comparable regardless of case and spacing: "SS 1" and "ss1" give the same key. It is
// meant for comparing only; stored values keep their spelling.
QString squash(const QString &s)
{
    QString out = s.toLower();
    out.remove(QRegularExpression(QStringLiteral("\\s+")));
    return out;
}
} // namespace

// Missing keys, nulls, booleans, arrays and objects all come out as an empty string, so callers
// need only one test for "not given".
QString fieldText(const QJsonObject &body, const QString &key)
{
    const QJsonValue v = body.value(key);
    // A number sent for a text field is kept digit for digit: "20260950", never "2.0261e+07".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString().trimmed();
}

bool isEmail(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text).hasMatch();
}

QString fullName(const QJsonObject &s)
{
    // Blank parts are left out before joining, so a student without a middle name gets one space
    // between the names, not two.
    QStringList parts;
    for (const char *k : {"firstName", "middleName", "lastName"}) {
        const QString p = s.value(QString::fromLatin1(k)).toString().trimmed();
        if (!p.isEmpty())
            parts.append(p);
    }
    return parts.join(QLatin1Char(' '));
}

QString temporaryPassword()
{
    // No look-alike characters (0/O, 1/l/I): these are read out and typed by hand.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789";
    QString out;
    // sizeof counts the terminating zero of the string, hence the minus one; without it a NUL
    // could end up in the password. randombytes_uniform avoids the bias towards some letters that
    // a plain modulo could bring.
    for (int i = 0; i < 10; ++i)
        out.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return out;
}

// Compares without regard to case, so "ab1" collides with "AB1". Callers pass a non-empty number,
// and give exceptId when a student must not collide with itself.
bool registrationTaken(ApiContext &ctx, const QString &regNo, const QString &exceptId)
{
    return !ownRecords(ctx, "students", [&](const QJsonObject &s) {
                return s.value("_id").toString() != exceptId &&
                       s.value("registrationNumber").toString().compare(regNo, Qt::CaseInsensitive) == 0;
            }).isEmpty();
}

// Does not stop at the first problem, so a form can show all of them together. The record is
// filled even when there are errors, which lets the import read its registration number; it may be
// stored only if errors is empty.
Admission checkAdmission(ApiContext &ctx, const QJsonObject &body)
{
    Admission a;
    // Notes the error under the request key but still returns the blank value, so the checks
    // simply carry on.
    auto required = [&](const char *key, const QString &label) {
        const QString v = fieldText(body, QString::fromLatin1(key));
        if (v.isEmpty())
            a.errors.insert(QString::fromLatin1(key), label + QStringLiteral(" is required"));
        return v;
    };
    const QString first = required("firstName", "First name");
    const QString last = required("lastName", "Last name");
    const QString regNo = required("registrationNumber", "Registration number");
    const QString address = required("address", "Address");
    const QString city = required("city", "City");
    const QString state = required("state", "State");
    const QString guardian = required("nextOfKinFullname", "Guardian name");
    const QString relationship = required("nextOfKinRelationship", "Relationship");
    const QString gender = fieldText(body, "gender").toLower();
    if (gender != QLatin1String("male") && gender != QLatin1String("female"))
        a.errors.insert("gender", "Gender must be male or female");
    const QString email = fieldText(body, "email");
    if (!email.isEmpty() && !isEmail(email))
        a.errors.insert("email", "Student email is not a valid address");
    const QString guardianEmail = fieldText(body, "nextOfKinEmail");
    if (!guardianEmail.isEmpty() && !isEmail(guardianEmail))
        a.errors.insert("nextOfKinEmail", "Guardian email is not a valid address");
    const QJsonObject arm = ownRecord(ctx, "classes", fieldText(body, "class"));
    if (arm.isEmpty())
        a.errors.insert("class", "Choose an existing class");
    const QString section = fieldText(body, "section");
    // The section is optional and compared only when the class was found; otherwise an unknown
    // class would produce a second, misleading error.
    if (!arm.isEmpty() && !section.isEmpty() && arm.value("section").toString() != section)
        a.errors.insert("section", "The class does not belong to that section");

    // Built from a fixed list of fields, so extra keys in the body, such as a status of the
    // client's choosing, are dropped. The section comes from the class record, not from the
    // request.
    a.record = QJsonObject{{"firstName", first},
                           {"middleName", fieldText(body, "middleName")},
                           {"lastName", last},
                           {"gender", gender},
                           {"registrationNumber", regNo},
                           {"class", arm.value("_id")},
                           {"section", arm.value("section")},
                           {"status", "active"},
                           {"address", address},
                           {"city", city},
                           {"state", state},
                           {"nextOfKin", QJsonObject{{"fullName", guardian},
                                                     {"phoneNumber", fieldText(body, "nextOfKinPhoneNumber")},
                                                     {"relationship", relationship}}}};
    // Blank addresses leave the key out altogether instead of storing an empty string.
    if (!email.isEmpty())
        a.record.insert("email", email);
    if (!guardianEmail.isEmpty()) {
        // toObject() returns a copy, so the nested object has to be inserted again after the
        // change.
        QJsonObject kin = a.record.value("nextOfKin").toObject();
        kin.insert("email", guardianEmail);
        a.record.insert("nextOfKin", kin);
    }
    return a;
}

// Returns the class record, or an empty object with *error set. On success *error is left
// untouched, so the caller must pass a valid pointer to an empty string.
QJsonObject placeBulkRow(ApiContext &ctx, const QJsonObject &row, QString *error)
{
    // The arm's own id decides: the arms of one level share their code and section.
    const QString byId = fieldText(row, "classId").isEmpty() ? fieldText(row, "class") : fieldText(row, "classId");
    // A given id is final: when it is unknown the row fails, even if its code and section would
    // have matched.
    if (!byId.isEmpty()) {
        const QJsonObject arm = ownRecord(ctx, "classes", byId);
        if (arm.isEmpty())
            *error = QStringLiteral("unknown class");
        return arm;
    }
    const QString code = fieldText(row, "classCode");
    const QString sectionName = fieldText(row, "sectionName");
    const QString subclass = fieldText(row, "subclass");
    if (code.isEmpty()) {
        *error = QStringLiteral("class is required");
        return {};
    }
    const auto sections = ownRecords(ctx, "sections", [&](const QJsonObject &s) {
        return squash(s.value("name").toString()) == squash(sectionName);
    });
    // A row placed by code needs a section name as well, since the code is looked up only within
    // that section.
    if (sectionName.isEmpty() || sections.isEmpty()) {
        *error = QStringLiteral("class \"%1\" does not match any class in the school").arg(code);
        return {};
    }
    const QString sectionId = sections.first().value("_id").toString();
    // Without a subclass any arm with that code fits and the first one found is taken. With arms A
    // and B, subclass "b" selects B, while a blank one gives whichever comes first.
    const auto arms = ownRecords(ctx, "classes", [&](const QJsonObject &c) {
        return c.value("section").toString() == sectionId && squash(c.value("code").toString()) == squash(code) &&
               (subclass.isEmpty() || squash(c.value("subclass").toString()) == squash(subclass));
    });
    if (arms.isEmpty()) {
        *error = QStringLiteral("class \"%1\" does not match any class in %2").arg(code, sectionName);
        return {};
    }
    return arms.first();
}

} // namespace korvex::sandbox::students

/*
 * Reads student and class arm records, as loose JSON, into the text, ids and lists that screens
 * show or search. Nearly everything rests on text() and object(), which turn a missing or
 * unsuitable member into an empty value, so the name and label functions need no checks of their
 * own. The last three functions unpack whole service answers instead of single records.
 */
#include "StudentFields.h"

#include "data/Json.h"
#include "kit/Initials.h"

namespace korvex::studentfields {

using namespace Qt::Literals::StringLiterals;

QString text(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    if (v.isString())
        return v.toString();
    // Numbers and booleans are shown as text, so a numeric registration number still displays.
    // Null, arrays and objects fall through to empty.
    if (v.isDouble() || v.isBool())
        return json::toText(v);
    return {};
}

QJsonObject object(const QJsonObject &record, const QString &key)
{
    return record.value(key).toObject();
}

QString searchName(const QJsonObject &student)
{
    // Lower-cased here, so text compared with it must be lower-cased too.
    return (text(student, u"firstName"_s) + u' ' + text(student, u"middleName"_s) + u' ' + text(student, u"lastName"_s))
        .toLower();
}

QString searchRegistration(const QJsonObject &student)
{
    return text(student, u"registrationNumber"_s).toLower();
}

QString listName(const QJsonObject &student)
{
    // Surname first, as in "Obi, Ada Grace".
    return text(student, u"lastName"_s) + u", "_s + text(student, u"firstName"_s) + u' ' +
           text(student, u"middleName"_s);
}

QString shortName(const QJsonObject &student)
{
    return text(student, u"firstName"_s) + u' ' + text(student, u"lastName"_s);
}

QString fullName(const QJsonObject &student)
{
    return (text(student, u"firstName"_s) + u' ' + text(student, u"middleName"_s) + u' ' + text(student, u"lastName"_s))
        .trimmed();
}

QString initials(const QJsonObject &student)
{
    return kit::initials(text(student, u"firstName"_s), text(student, u"lastName"_s));
}

QString capitalised(const QString &word)
{
    if (word.isEmpty())
        return word;
    // Only the first character changes; the rest keeps its case, so "day student" becomes "Day
    // student".
    return word.left(1).toUpper() + word.mid(1);
}

QString classArmText(const QJsonObject &student)
{
    const QJsonObject arm = object(student, u"class"_s);
    const QString code = text(arm, u"code"_s);
    // Code "JSS1" with subclass "A" reads "JSS1 • A"; without a code, "N/A" takes its place.
    QString out = code.isEmpty() ? u"N/A"_s : code;
    const QString subclass = text(arm, u"subclass"_s);
    if (!subclass.isEmpty())
        out += u" • "_s + subclass;
    return out;
}

QString profileClassText(const QJsonObject &student)
{
    const QJsonObject arm = object(student, u"class"_s);
    const QString subclass = text(arm, u"subclass"_s);
    return text(arm, u"code"_s) + u" ("_s + (subclass.isEmpty() ? u"General"_s : subclass) + u')';
}

QString classId(const QJsonObject &student)
{
    // Empty when `class` is a bare identifier, because object() accepts only a nested record.
    return text(object(student, u"class"_s), u"_id"_s);
}

QString armLabel(const QJsonObject &arm)
{
    const QString code = text(arm, u"code"_s);
    const QString subclass = text(arm, u"subclass"_s);
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

std::optional<QString> armSectionId(const QJsonObject &arm)
{
    const QJsonValue section = arm.value(u"section"_s);
    // No value means the section is not a nested record. A nested section without an `_id` gives
    // an empty string instead, so callers can tell the two apart.
    if (!section.isObject())
        return std::nullopt;
    return text(section.toObject(), u"_id"_s);
}

std::optional<QString> armSectionName(const QJsonObject &arm)
{
    const QJsonValue section = arm.value(u"section"_s);
    if (!section.isObject())
        return std::nullopt;
    const QJsonValue name = section.toObject().value(u"name"_s);
    if (!json::present(name))
        return std::nullopt;
    return json::toText(name);
}

QJsonArray flattenClassGroups(const QJsonValue &body)
{
    QJsonArray arms;
    // The answer nests arms as data, then groups, then classes. Arms keep that order, but lose
    // which group they came from.
    const QJsonArray groups = json::member(body, u"data"_s).toArray();
    for (const QJsonValue &group : groups) {
        const QJsonArray classes = json::member(group, u"classes"_s).toArray();
        for (const QJsonValue &arm : classes)
            arms.append(arm);
    }
    return arms;
}

QJsonArray listMember(const QJsonValue &body, const QString &key)
{
    return json::member(body, key).toArray();
}

int announcedTotal(const QJsonValue &body)
{
    // Looks at the answer itself before its `data`, and in each at `total` before
    // `pagination.total`.
    for (const QJsonValue &at : {body, json::member(body, u"data"_s)}) {
        for (const QJsonValue &v :
             {json::member(at, u"total"_s), json::member(json::member(at, u"pagination"_s), u"total"_s)}) {
            // A zero or a number sent as text does not end the search: a `total` of 0 beside a
            // `data.pagination.total` of 812 gives 812.
            if (v.isDouble() && v.toDouble() > 0)
                return int(v.toDouble());
        }
    }
    return 0;
}

} // namespace korvex::studentfields

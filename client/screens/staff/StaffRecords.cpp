/*
 * Turns the service's JSON into staff members and form or sheet data back into JSON, and holds the
 * rules for who may see, pick or grant what. Reading is lenient: values of the wrong type become
 * empty strings or are skipped instead of raising an error. An import runs in two steps,
 * importRowFrom for each sheet row and then planImport over the list, which splits complete rows
 * from those left out. The functions keep no state between calls, and cellText is the shared way
 * to turn a loosely typed value into text.
 */
#include "StaffRecords.h"

#include "data/RoleRules.h"
#include "kit/Initials.h"
#include "kit/QueuedInList.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace korvex::staff {

namespace {

// Gives an empty string for a missing key and for a value that is not a string, numbers included.
// Fields that may arrive as numbers go through cellText instead.
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Headings must match exactly, case included, and the first of two equal headings wins. A missing
// heading gives Undefined, which cellText turns into an empty string.
QJsonValue cell(const OrderedRecord &row, const QString &heading)
{
    for (const auto &[key, value] : row)
        if (key == heading)
            return value;
    return QJsonValue(QJsonValue::Undefined);
}

// A cell of spaces is not filled, but the number 0 is, because its text is "0".
bool filled(const QJsonValue &v)
{
    return !cellText(v).trimmed().isEmpty();
}

// Compared with Manager::staffType, which fromUser lower-cases, so these entries must stay lower
// case.
const QStringList kHeadRoles = {QStringLiteral("director"), QStringLiteral("principal"), QStringLiteral("head-master"),
                                QStringLiteral("head-mistress")};

} // namespace

QString roleLabel(const QString &role)
{
    QString label = role;
    const qsizetype hyphen = label.indexOf(QLatin1Char('-'));
    if (hyphen >= 0)
        label[hyphen] = QLatin1Char(' ');
    return label;
}

StaffMember StaffMember::fromJson(const QJsonObject &o)
{
    StaffMember m;
    m.raw = o;
    m.id = textOf(o, "_id");
    m.firstName = textOf(o, "firstName");
    m.otherName = textOf(o, "otherName");
    m.surname = textOf(o, "surname");
    // The ID and the phone number may be JSON numbers: 1024 becomes "1024", where textOf would
    // give an empty string.
    m.staffId = cellText(o.value(QLatin1String("staffId")));
    m.email = textOf(o, "email");
    m.phoneNumber = cellText(o.value(QLatin1String("phoneNumber")));
    m.gender = textOf(o, "gender");
    m.staffType = textOf(o, "staffType");
    m.status = textOf(o, "status");
    m.waitingMark = queuedinlist::markOf(o);
    m.queuedCreate = queuedinlist::isQueuedCreate(o);
    for (const QJsonValue &p : o.value(QLatin1String("permissions")).toArray())
        if (p.isString())
            m.permissions.append(p.toString());
    // The service lists a subject once for every class it is taught in; the directory shows it once.
    for (const QJsonValue &a : o.value(QLatin1String("subjectAssign")).toArray()) {
        const QJsonValue subject = a.toObject().value(QLatin1String("subject"));
        const QString name = subject.isObject() ? textOf(subject.toObject(), "subjectName") : QString();
        if (name.isEmpty())
            continue;
        const QJsonValue cls = a.toObject().value(QLatin1String("class"));
        // Trimming drops the joining space when one half is missing: code "JSS1" without a
        // subclass gives "JSS1".
        const QString label =
            cls.isObject()
                ? (textOf(cls.toObject(), "code") + QLatin1Char(' ') + textOf(cls.toObject(), "subclass")).trimmed()
                : QString();
        // Entries are merged by subject name. Yoruba Language listed for JSS1 A and again for JSS2
        // B ends as one Teaching with two classes.
        auto it = std::find_if(m.teaching.begin(), m.teaching.end(),
                               [&](const StaffMember::Teaching &t) { return t.subject == name; });
        if (it == m.teaching.end()) {
            m.teaching.append({name, {}});
            m.subjects.append(name);
            // The iterator is fetched again because append may move the list's storage, which
            // makes the old one invalid.
            it = std::prev(m.teaching.end());
        }
        if (!label.isEmpty() && !it->classes.contains(label))
            it->classes.append(label);
    }
    // These classes come from a separate list and are kept in its order; unlike the classes of a
    // subject, repeats are not removed.
    for (const QJsonValue &a : o.value(QLatin1String("classAssign")).toArray()) {
        const QJsonValue cls = a.toObject().value(QLatin1String("class"));
        if (!cls.isObject())
            continue;
        const QString label =
            (textOf(cls.toObject(), "code") + QLatin1Char(' ') + textOf(cls.toObject(), "subclass")).trimmed();
        if (!label.isEmpty())
            m.classes.append(label);
    }
    return m;
}

// A subject without classes is written without brackets. Passing both texts to a single arg() call
// fills them in one pass, so a percent sign in a subject name is not taken for a placeholder.
QString StaffMember::subjectsText() const
{
    QStringList parts;
    for (const Teaching &t : teaching)
        parts.append(t.classes.isEmpty()
                         ? t.subject
                         : QStringLiteral("%1 (%2)").arg(t.subject, t.classes.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral(", "));
}

QString StaffMember::fullName() const
{
    QStringList parts;
    // Empty parts are skipped so that a missing other name does not leave two spaces.
    for (const QString &p : {firstName, otherName, surname})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(QLatin1Char(' '));
}

QString StaffMember::initials() const
{
    return kit::initials(firstName, surname);
}

QList<StaffMember> membersFrom(const QJsonValue &body)
{
    QList<StaffMember> out;
    for (const QJsonValue &v : body.toObject().value(QLatin1String("staffMembers")).toArray())
        if (v.isObject())
            out.append(StaffMember::fromJson(v.toObject()));
    return out;
}

Manager Manager::fromUser(const QJsonObject &user)
{
    Manager m;
    m.staffType = textOf(user, "staffType").toLower();
    m.universalDirector = user.value(QLatin1String("isUniversalDirector")).toBool();
    // The role must go in first, even when empty: mayActOn drops the first entry to get the
    // permissions alone.
    m.held.append(m.staffType);
    for (const QJsonValue &p : user.value(QLatin1String("permissions")).toArray())
        if (p.isString())
            m.held.append(p.toString().toLower());
    return m;
}

// Every role outside kHeadRoles is limited, an empty one included, unless the user is a universal
// director.
bool Manager::isLimited() const
{
    return !universalDirector && !kHeadRoles.contains(staffType);
}

QStringList Manager::roleChoices() const
{
    return isLimited() ? kLimitedRoles : kRoleChoices;
}

// A limited manager opening a member whose role is "exam-officer" gets that role followed by the
// four limited ones. An empty current role adds nothing.
QStringList Manager::roleChoicesFor(const QString &currentRole) const
{
    QStringList choices = roleChoices();
    if (!currentRole.isEmpty() && !choices.contains(currentRole))
        choices.prepend(currentRole);
    return choices;
}

// Rebuilds both sides in the JSON shape that roles::mayManageMember takes, so the decision itself
// stays in that one function. mid(1) leaves out the role that fromUser put at the front of held.
bool Manager::mayActOn(const StaffMember &member) const
{
    QJsonObject manager{{QStringLiteral("staffType"), staffType},
                        {QStringLiteral("isUniversalDirector"), universalDirector},
                        {QStringLiteral("permissions"), QJsonArray::fromStringList(held.mid(1))}};
    QJsonObject target{{QStringLiteral("staffType"), member.staffType},
                       {QStringLiteral("permissions"), QJsonArray::fromStringList(member.permissions)}};
    return roles::mayManageMember(manager, target);
}

// For a limited manager the role counts as well as the permissions, since held contains both: one
// whose role is "exam-officer" may grant "exam-officer".
QStringList Manager::grantablePermissions() const
{
    if (!isLimited())
        return kDelegablePermissions;
    QStringList out;
    for (const QString &p : kDelegablePermissions)
        if (held.contains(p))
            out.append(p);
    return out;
}

// Both filters must pass. The role is compared exactly, while the search ignores case and may hit
// the full name, email, staff ID or a subject. The name is searched as one string, so "ada obi"
// finds Ada Obi but not Ada Grace Obi.
bool matches(const StaffMember &m, const QString &search, const QString &role)
{
    if (role != kAllRoles && m.staffType != role)
        return false;
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    if (m.fullName().toLower().contains(needle) || m.email.toLower().contains(needle) ||
        m.staffId.toLower().contains(needle))
        return true;
    return std::any_of(m.subjects.begin(), m.subjects.end(),
                       [&](const QString &s) { return s.toLower().contains(needle); });
}

QList<StaffMember> filtered(const QList<StaffMember> &all, const QString &search, const QString &role)
{
    QList<StaffMember> out;
    for (const StaffMember &m : all)
        if (matches(m, search, role))
            out.append(m);
    return out;
}

QJsonObject newMemberBody(const MemberForm &f)
{
    QJsonObject body{{QStringLiteral("firstName"), f.firstName.trimmed()},
                     {QStringLiteral("surname"), f.surname.trimmed()},
                     {QStringLiteral("otherName"), f.otherName.trimmed()},
                     {QStringLiteral("email"), f.email.trimmed()},
                     {QStringLiteral("phoneNumber"), f.phoneNumber.trimmed()},
                     {QStringLiteral("gender"), f.gender},
                     {QStringLiteral("staffType"), f.staffType},
                     {QStringLiteral("staffId"), f.staffId.trimmed()}};
    // The key is sent only when at least one permission was ticked.
    if (!f.permissions.isEmpty())
        body.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(f.permissions));
    return body;
}

// Leaves permissions out altogether, as the edit form does not offer them.
QJsonObject updateBody(const MemberForm &f)
{
    return QJsonObject{{QStringLiteral("firstName"), f.firstName.trimmed()},
                       {QStringLiteral("surname"), f.surname.trimmed()},
                       {QStringLiteral("otherName"), f.otherName.trimmed()},
                       {QStringLiteral("staffId"), f.staffId.trimmed()},
                       {QStringLiteral("phoneNumber"), f.phoneNumber.trimmed()},
                       {QStringLiteral("email"), f.email.trimmed()},
                       {QStringLiteral("gender"), f.gender},
                       {QStringLiteral("staffType"), f.staffType}};
}

QString cellText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Infinity and NaN have no usable text, and casting them to an integer below would be
        // undefined.
        if (!std::isfinite(d))
            return {};
        // Whole numbers print without a decimal point, so a phone cell of 8012345678 stays
        // "8012345678". The 1e18 bound keeps the cast within qint64, whose limit is about 9.2e18.
        if (d == std::floor(d) && std::abs(d) < 1e18)
            return QString::number(qint64(d));
        // Fixed notation avoids exponents. 12.5 first becomes "12.5000000000", then loses its
        // zeros to give "12.5". The point is removed separately when no decimals remain.
        QString text = QString::number(d, 'f', 10);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

QJsonObject ImportRow::toJson() const
{
    QJsonObject o{{QStringLiteral("firstName"), firstName},     {QStringLiteral("surname"), surname},
                  {QStringLiteral("staffId"), staffId},         {QStringLiteral("gender"), gender},
                  {QStringLiteral("phoneNumber"), phoneNumber}, {QStringLiteral("email"), email},
                  {QStringLiteral("staffType"), staffType}};
    // A line of 0 means unknown, so no rowNumber is sent rather than a wrong one.
    if (sheetRow > 0)
        o.insert(QStringLiteral("rowNumber"), sheetRow);
    return o;
}

// Email is optional, and gender and role are not listed because importRowFrom fills in defaults
// for them.
QStringList ImportRow::missing() const
{
    QStringList out;
    if (firstName.trimmed().isEmpty())
        out.append(QStringLiteral("first name"));
    if (surname.trimmed().isEmpty())
        out.append(QStringLiteral("surname"));
    if (staffId.trimmed().isEmpty())
        out.append(QStringLiteral("staff ID"));
    if (phoneNumber.trimmed().isEmpty())
        out.append(QStringLiteral("phone number"));
    return out;
}

ImportRow importRowFrom(const OrderedRecord &sheetRow)
{
    ImportRow r;
    const QStringList words = cellText(cell(sheetRow, QStringLiteral("Full Name"))).trimmed().split(QLatin1Char(' '));
    // Splitting an empty string yields one empty word; this turns it into no words at all.
    const QStringList nameWords = words.size() == 1 && words.first().isEmpty() ? QStringList() : words;
    const QJsonValue first = cell(sheetRow, QStringLiteral("First Name"));
    // The separate column wins over Full Name, and value(0) gives an empty string when there are
    // no words. "Ada Grace Obi" in Full Name alone gives first name "Ada" and surname "Grace Obi".
    r.firstName = filled(first) ? cellText(first) : nameWords.value(0);
    const QJsonValue surname = cell(sheetRow, QStringLiteral("Surname"));
    const QJsonValue lastName = cell(sheetRow, QStringLiteral("Last Name"));
    r.surname = filled(surname)    ? cellText(surname)
                : filled(lastName) ? cellText(lastName)
                                   : QStringList(nameWords.mid(1)).join(QLatin1Char(' '));
    r.staffId = cellText(cell(sheetRow, QStringLiteral("Staff ID")));
    const QJsonValue gender = cell(sheetRow, QStringLiteral("Gender"));
    r.gender = filled(gender) ? cellText(gender) : QStringLiteral("Male");
    r.phoneNumber = cellText(cell(sheetRow, QStringLiteral("Phone")));
    r.email = cellText(cell(sheetRow, QStringLiteral("Email")));
    const QJsonValue role = cell(sheetRow, QStringLiteral("Role"));
    // Lower-cased to match the role values used elsewhere, so "Teacher" is sent as "teacher"; an
    // empty cell also becomes "teacher".
    r.staffType = filled(role) ? cellText(role).toLower() : QStringLiteral("teacher");
    return r;
}

ImportPlan planImport(const QList<ImportRow> &rows)
{
    ImportPlan plan;
    for (int i = 0; i < rows.size(); ++i) {
        // A copy is numbered, leaving the caller's rows unchanged. importRowFrom does not set
        // sheetRow, so its rows get their line here, while a row that already has one keeps it.
        ImportRow r = rows.at(i);
        // The sheet's first line holds the headings, so its rows start on line 2.
        if (r.sheetRow <= 0)
            r.sheetRow = i + 2;
        const QStringList missing = r.missing();
        if (missing.isEmpty()) {
            plan.kept.append(r);
            continue;
        }
        // Trimmed because either name may be the missing field; with neither present the brackets
        // are left out.
        const QString name = (r.firstName + QLatin1Char(' ') + r.surname).trimmed();
        plan.leftOut.append(QStringLiteral("Row %1%2: %3")
                                .arg(r.sheetRow)
                                .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                                .arg(missing.join(QStringLiteral(", "))));
    }
    return plan;
}

// Role is written as the raw value, not its label, and the first five headings are ones
// importRowFrom reads, so renaming them here would stop an exported sheet from being read back.
QList<OrderedRecord> exportRows(const QList<StaffMember> &members)
{
    QList<OrderedRecord> rows;
    for (const StaffMember &m : members) {
        rows.append(OrderedRecord{{QStringLiteral("Staff ID"), m.staffId},
                                  {QStringLiteral("Full Name"), m.fullName()},
                                  {QStringLiteral("Email"), m.email},
                                  {QStringLiteral("Phone"), m.phoneNumber},
                                  {QStringLiteral("Role"), m.staffType},
                                  {QStringLiteral("Assigned Subjects"), m.subjectsText()},
                                  {QStringLiteral("Assigned Classes"), m.classes.join(QStringLiteral(", "))},
                                  {QStringLiteral("Status"), m.status}});
    }
    return rows;
}

} // namespace korvex::staff

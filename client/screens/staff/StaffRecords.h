#pragma once

#include "data/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::staff {

inline const QStringList kRoleChoices = {
    QStringLiteral("principal"),     QStringLiteral("head-master"),  QStringLiteral("head-mistress"),
    QStringLiteral("admin-officer"), QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
    QStringLiteral("teacher"),       QStringLiteral("non-academic"), QStringLiteral("librarian"),
    QStringLiteral("counselor"),     QStringLiteral("proprietor"),   QStringLiteral("chairman")};
inline const QStringList kLimitedRoles = {QStringLiteral("teacher"), QStringLiteral("non-academic"),
                                          QStringLiteral("librarian"), QStringLiteral("counselor")};
inline const QStringList kDelegablePermissions = {QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
                                                  QStringLiteral("admin-officer")};
inline const QString kAllRoles = QStringLiteral("ALL");

// A role as the screen shows it: its first hyphen as a space ("head master").
QString roleLabel(const QString &role);

// A staff member as GET /staff lists it.
struct StaffMember {
    QString id;
    QString firstName, otherName, surname;
    QString staffId, email, phoneNumber, gender, staffType, status;
    QStringList permissions;
    QStringList subjects; // assigned subjects' names
    QStringList classes;  // assigned classes, "JSS1 A"
    QJsonObject raw;

    static StaffMember fromJson(const QJsonObject &o);
    QString fullName() const;
    QString initials() const;
    bool isActive() const { return status == QLatin1String("active"); }
};
QList<StaffMember> membersFrom(const QJsonValue &body); // body.staffMembers, else empty

// What the signed-in user may do in the directory. A limited manager (not a head role, not a
// universal director) gives only the limited roles, acts only on members whose role is exactly one
// of them and hold no delegated permission beyond the manager's own, and grants only the delegated
// permissions their own role or permissions hold.
struct Manager {
    QString staffType; // lower case
    bool universalDirector = false;
    QStringList held; // their role and their delegated permissions, lower case

    static Manager fromUser(const QJsonObject &user);
    bool isLimited() const;
    QStringList roleChoices() const;
    // The role choices of an edit: the member's current role first when it is not among them.
    QStringList roleChoicesFor(const QString &currentRole) const;
    bool mayActOn(const StaffMember &member) const;
    QStringList grantablePermissions() const;
};

// The search (lower-cased, not trimmed) and the role filter, as the directory reads them.
bool matches(const StaffMember &member, const QString &search, const QString &role);
QList<StaffMember> filtered(const QList<StaffMember> &all, const QString &search, const QString &role);

// The add and edit forms.
struct MemberForm {
    QString firstName, surname, otherName, staffId, email, phoneNumber, gender, staffType;
    QStringList permissions;
};
QJsonObject newMemberBody(const MemberForm &form);
QJsonObject updateBody(const MemberForm &form);

// One row of a staff sheet, as POST /staff/bulk-create takes it.
struct ImportRow {
    QString firstName, surname, staffId, gender, phoneNumber, email, staffType;
    QJsonObject toJson() const;
    // The required fields this row lacks ("first name", "surname", "staff ID", "phone number").
    QStringList missing() const;
};
ImportRow importRowFrom(const OrderedRecord &sheetRow);
// A cell as exact text: numbers without exponent or decimals they do not have.
QString cellText(const QJsonValue &cell);

struct ImportPlan {
    QList<ImportRow> kept;
    QStringList leftOut; // "Row 3 (Ada Obi): phone number", in sheet order
};
ImportPlan planImport(const QList<ImportRow> &rows);

// The export's rows, in the column order the directory file uses.
QList<OrderedRecord> exportRows(const QList<StaffMember> &members);

} // namespace korvex::staff

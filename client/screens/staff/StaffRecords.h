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
    // A subject the member teaches, once, with the classes they teach it in ("JSS1 A").
    struct Teaching {
        QString subject;
        QStringList classes;
    };
    QList<Teaching> teaching; // in the order the subjects first appear
    QStringList subjects;     // assigned subjects' names, each once
    QStringList classes;  // assigned classes, "JSS1 A"
    QJsonObject raw;
    // "Waiting to sync", "Refused: <reason>": a write of this computer waits for the member.
    QString waitingMark{};
    // An account added on this computer that the service has not created yet.
    bool queuedCreate = false;

    static StaffMember fromJson(const QJsonObject &o);
    QString fullName() const;
    QString initials() const;
    // "Yoruba Language (JSS1 A, JSS2 B), Mathematics": each subject once, with its classes when the
    // service names them; empty when none.
    QString subjectsText() const;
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
    // The row's line in the sheet (the headings are line 1), sent as `rowNumber` so that a refusal
    // names the line the user sees, not the row's place among those sent; 0 when unknown.
    int sheetRow = 0;
    QJsonObject toJson() const;
    // The required fields this row lacks ("first name", "surname", "staff ID", "phone number").
    QStringList missing() const;
};
ImportRow importRowFrom(const OrderedRecord &sheetRow);
// A cell as exact text: numbers without exponent or decimals they do not have.
QString cellText(const QJsonValue &cell);

struct ImportPlan {
    QList<ImportRow> kept; // each with its sheet line
    QStringList leftOut; // "Row 3 (Ada Obi): phone number", in sheet order
};
ImportPlan planImport(const QList<ImportRow> &rows);

// The export's rows, in the column order the directory file uses.
QList<OrderedRecord> exportRows(const QList<StaffMember> &members);

} // namespace korvex::staff

/*
 * Answers the staff requests of a school: listing members, creating one or a whole sheet of them,
 * editing, switching status and resetting passwords. Both ways of creating run the body through
 * checkMember, then withTemporaryPassword, and only then insert into the staff collection. The
 * handlers that change an existing member first load the record through ownRecord and ask
 * mayManage, before they act on the request's values. checkMember stores nothing itself: it
 * returns a cleaned partial record or the first problem with its HTTP status, and the handler
 * decides what to do with it.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "StudentRules.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Secrets.h"
#include "core/Services.h"

#include <QJsonArray>
#include <QSet>

namespace korvex::sandbox {

namespace {

// Exactly 500 rows are accepted and 501 are refused.
constexpr int kMaxBulkRows = 500;

// The roles a request may assign, matched with exact case. director is absent on purpose of the
// check in checkMember, which accepts it only during an update.
const QStringList kRoleChoices = {"principal",    "head-master",     "head-mistress", "admin-officer",
                                  "exam-officer", "finance-officer", "teacher",       "non-academic",
                                  "librarian",    "counselor",       "proprietor",    "chairman"};
// The only roles a caller who is not a head may assign.
const QStringList kLimitedRoles = {"teacher", "non-academic", "librarian", "counselor"};
// The only values accepted in a new member's permissions list.
const QStringList kDelegable = {"exam-officer", "finance-officer", "admin-officer"};

// Either the flag on the account or a head role is enough. checkMember uses this to lift its
// limits on which roles and permissions may be given.
bool isHead(const ApiContext &ctx)
{
    return ctx.staff.value("isUniversalDirector").toBool() || roles::kHead.contains(ctx.role());
}

// What the caller holds: their own role and the extra roles delegated to them.
QStringList heldRoles(const ApiContext &ctx)
{
    // Delegated permissions are lower-cased to match the spelling in kDelegable, which checkMember
    // compares them with.
    QStringList held{ctx.role()};
    for (const QJsonValue &p : ctx.staff.value("permissions").toArray())
        held.append(p.toString().toLower());
    return held;
}

// A manager below the head roles looks after the limited roles only, and only members who hold no
// delegated right beyond the manager's own: resetting such a member's password would hand those rights over.
bool mayManage(const ApiContext &ctx, const QJsonObject &member)
{
    return korvex::roles::mayManageMember(ctx.staff, member);
}

// Blank parts are left out before joining, so a member without an other name gets Ada Obi with a
// single space.
QString fullName(const QJsonObject &s)
{
    QStringList parts;
    for (const char *k : {"firstName", "otherName", "surname"}) {
        const QString p = s.value(QString::fromLatin1(k)).toString().trimmed();
        if (!p.isEmpty())
            parts.append(p);
    }
    return parts.join(QLatin1Char(' '));
}

// Looks for another member of the caller's school with the same value, ignoring case and outer
// spaces. An empty value counts as free, so many members can go without an e-mail. exceptId leaves
// out the member being edited, who would otherwise clash with their own record.
bool taken(ApiContext &ctx, const QString &field, const QString &value, const QString &exceptId = {})
{
    if (value.isEmpty())
        return false;
    return !ctx.store
                .find("staff",
                      [&](const QJsonObject &s) {
                          return s.value("school").toString() == ctx.schoolId() &&
                                 s.value("_id").toString() != exceptId &&
                                 s.value(field).toString().trimmed().compare(value, Qt::CaseInsensitive) == 0;
                      })
                .isEmpty();
}

struct Checked {
    // Holds only the keys checkMember copied, in cleaned form. It is fit to store only when
    // problem is empty.
    QJsonObject record;
    QString problem;
    int status = 0; // 422, 403 or 409 when `problem` is set
};

// The fields of a new member, with what the caller may grant. `creating` false checks an update.
Checked checkMember(ApiContext &ctx, const QJsonObject &body, bool creating, const QString &exceptId = {})
{
    Checked c;
    // The first problem wins and later ones are dropped, though the checks run on. Their order
    // therefore decides the answer: a row with no first name and a role the caller may not give is
    // reported as 422, not 403.
    const auto fail = [&](int status, const QString &message) {
        if (c.problem.isEmpty()) {
            c.problem = message;
            c.status = status;
        }
    };
    // Creating sets all six keys, blank when not sent; an update sets only those sent. Keys
    // outside those this function names, such as status or passwordHash, are not copied, so a body
    // cannot set them.
    for (const char *k : {"firstName", "surname", "otherName", "email", "phoneNumber", "staffId"}) {
        const QString key = QString::fromLatin1(k);
        if (creating || body.contains(key))
            c.record.insert(key, trimmed(body, key));
    }
    if (creating || body.contains("firstName"))
        if (trimmed(body, "firstName").isEmpty())
            fail(422, "First name is required");
    if (creating || body.contains("surname"))
        if (trimmed(body, "surname").isEmpty())
            fail(422, "Surname is required");
    if (creating && trimmed(body, "staffId").isEmpty())
        fail(422, "Staff ID is required");
    if (creating && trimmed(body, "phoneNumber").isEmpty())
        fail(422, "Phone number is required");
    // This runs for updates too. A missing e-mail reads as empty and passes, so the address is
    // optional.
    const QString email = trimmed(body, "email");
    if (!email.isEmpty() && !students::isEmail(email))
        fail(422, "Email is not a valid address");
    if (creating || body.contains("gender")) {
        const QString g = trimmed(body, "gender");
        // Any letter case is accepted and stored in one spelling, so FEMALE becomes Female. A
        // blank value means Male when creating but is refused in an update, where it was sent
        // explicitly.
        const QString gender = g.compare("female", Qt::CaseInsensitive) == 0 ? "Female"
                               : g.compare("male", Qt::CaseInsensitive) == 0 ? "Male"
                               : g.isEmpty() && creating                     ? "Male"
                                                                             : QString();
        if (gender.isEmpty())
            fail(422, "Gender must be Male or Female");
        c.record.insert("gender", gender);
    }
    if (creating || body.contains("staffType")) {
        const QString role = trimmed(body, "staffType");
        // director passes only in an update, and updateStaff has already refused it for anyone who
        // is not a director. The 403 branch is reached only for a role that exists, so an unknown
        // role gives 422 to every caller.
        if (!kRoleChoices.contains(role) && !(role == "director" && !creating))
            fail(422,
                 QStringLiteral("%1 is not a staff role").arg(role.isEmpty() ? QStringLiteral("An empty role") : role));
        else if (!isHead(ctx) && !kLimitedRoles.contains(role))
            fail(403, QStringLiteral("Your role cannot give the %1 role").arg(role));
        c.record.insert("staffType", role);
    }
    // Permissions are read only when creating. An update leaves the key out of the record, so the
    // stored list stays as it was whatever the body says.
    if (creating) {
        const QJsonValue pv = body.value("permissions");
        QJsonArray permissions;
        if (!pv.isUndefined() && !pv.isNull() && !pv.isArray())
            fail(422, "permissions must be a list");
        const QStringList held = heldRoles(ctx);
        for (const QJsonValue &p : pv.toArray()) {
            const QString perm = p.toString();
            // Each entry must be delegable, then within the caller's reach, and is added once. A
            // caller who is not a head and holds admin-officer and exam-officer may pass on those
            // two, while finance-officer gives 403.
            if (!kDelegable.contains(perm))
                fail(422, QStringLiteral("%1 cannot be delegated").arg(perm));
            else if (!isHead(ctx) && !held.contains(perm))
                fail(403,
                     QStringLiteral("You cannot grant the %1 permission, which your role does not hold").arg(perm));
            else if (!permissions.contains(perm))
                permissions.append(perm);
        }
        c.record.insert("permissions", permissions);
    }
    // The store is searched only once the fields themselves are in order. An update without a
    // staffId passes an empty value, which taken treats as free.
    if (c.problem.isEmpty()) {
        if (taken(ctx, "email", email, exceptId))
            fail(409, QStringLiteral("A staff member with the email %1 already exists").arg(email));
        else if (taken(ctx, "staffId", trimmed(body, "staffId"), exceptId))
            fail(409,
                 QStringLiteral("A staff member with the staff ID %1 already exists").arg(trimmed(body, "staffId")));
    }
    return c;
}

HttpResponse listStaff(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    const QString type = ctx.query("staffType").toLower();
    const QString status = ctx.query("status");
    // A blank filter matches everyone. The role is compared in lower case on both sides, while the
    // status must match exactly.
    const auto all = ctx.store.find("staff", [&](const QJsonObject &s) {
        return s.value("school").toString() == ctx.schoolId() &&
               (type.isEmpty() || s.value("staffType").toString().toLower() == type) &&
               (status.isEmpty() || s.value("status").toString() == status);
    });
    QJsonArray items;
    for (const QJsonObject &s : paging.slice(all))
        items.append(views::staff(ctx.store, s));
    return HttpResponse::json(200, QJsonObject{{"message", "Staff"},
                                               {"staffMembers", items},
                                               {"total", paging.total},
                                               {"pagination", paging.meta()}});
}

// A new account signs in first with a temporary password and must choose its own; the password is
// kept only as a hash and handed out once, in this answer.
QJsonObject withTemporaryPassword(QJsonObject record, QString *password)
{
    *password = students::temporaryPassword();
    // Only the hash enters the record; the plain text leaves through the pointer, and the caller
    // must put it in the answer because it cannot be recovered from the hash.
    record.insert("passwordHash", secrets::hashPassword(*password));
    record.insert("passwordUpdateRequired", true);
    return record;
}

QJsonObject credentialsBody(ApiContext &ctx, const QJsonObject &member, const QString &password, const QString &message)
{
    // The same view goes out under data and staff. emailSent is fixed at false because no mail is
    // sent here, so whoever made the request has to pass the password on.
    const QJsonObject view = views::staff(ctx.store, member);
    return QJsonObject{
        {"message", message}, {"data", view}, {"staff", view}, {"temporaryPassword", password}, {"emailSent", false}};
}

HttpResponse createStaff(ApiContext &ctx)
{
    Checked c = checkMember(ctx, ctx.bodyObject(), true);
    if (!c.problem.isEmpty())
        return reply::error(c.status, c.problem);
    QString password;
    QJsonObject record = withTemporaryPassword(c.record, &password);
    // Both values are set after checkMember, so a new account starts active and without the
    // director flag whatever the body held.
    record.insert("status", "active");
    record.insert("isUniversalDirector", false);
    const QJsonObject member = ctx.store.insert("staff", stamped(ctx, record));
    return HttpResponse::json(201, credentialsBody(ctx, member, password, "Staff member created successfully"));
}

HttpResponse updateStaff(ApiContext &ctx)
{
    QJsonObject member = ownRecord(ctx, "staff", ctx.param("id"));
    if (member.isEmpty())
        return reply::notFound("Staff member");
    // The right to manage is settled on the stored member, before the new values are looked at.
    if (!mayManage(ctx, member))
        return reply::forbidden("Your role cannot change this staff member");
    const QJsonObject body = ctx.bodyObject();
    // A director keeps their role through an edit that lists it first; nobody is made a director here.
    if (trimmed(body, "staffType") == "director" && member.value("staffType").toString() != "director")
        return reply::invalid("director is not a staff role", {{"staffType", "Choose a staff role"}});
    // The member's own id is passed so that sending back an unchanged e-mail or staff ID does not
    // count as a duplicate.
    const Checked c = checkMember(ctx, body, false, member.value("_id").toString());
    if (!c.problem.isEmpty())
        return reply::error(c.status, c.problem);
    // The checked fields are laid over the full stored record, so the password hash, status and
    // permissions are carried along. An empty e-mail or phone number that was sent does clear the
    // old one.
    for (auto it = c.record.begin(); it != c.record.end(); ++it) {
        if (it.key() == "staffId" && it.value().toString().isEmpty())
            continue; // the staff ID is the school's own number and is not cleared by an edit
        member.insert(it.key(), it.value());
    }
    ctx.store.update("staff", member);
    return reply::data(views::staff(ctx.store, ctx.store.get("staff", member.value("_id").toString())),
                       "Staff member updated successfully");
}

HttpResponse setStaffStatus(ApiContext &ctx)
{
    QJsonObject member = ownRecord(ctx, "staff", ctx.param("id"));
    if (member.isEmpty())
        return reply::notFound("Staff member");
    if (!mayManage(ctx, member))
        return reply::forbidden("Your role cannot change this staff member");
    // The query wins over the body: status=active in the address with inactive in the body
    // activates the member. When neither gives one, the empty text is refused below.
    const QString status =
        ctx.query("status").isEmpty() ? ctx.bodyObject().value("status").toString() : ctx.query("status");
    if (status != "active" && status != "inactive")
        return reply::invalid("status must be active or inactive", {{"status", "Must be active or inactive"}});
    // Only switching oneself off is refused, which keeps a caller from locking themselves out;
    // setting one's own account to active goes through.
    if (member.value("_id").toString() == ctx.staffId() && status == "inactive")
        return reply::conflict("You cannot deactivate your own account");
    member.insert("status", status);
    ctx.store.update("staff", member);
    return reply::data(views::staff(ctx.store, member),
                       status == "active" ? "Staff member activated" : "Staff member deactivated");
}

HttpResponse resetStaffPassword(ApiContext &ctx)
{
    QJsonObject member = ownRecord(ctx, "staff", ctx.param("id"));
    if (member.isEmpty())
        return reply::notFound("Staff member");
    if (!mayManage(ctx, member))
        return reply::forbidden("Your role cannot reset this staff member's password");
    QString password;
    // The new hash replaces the old one, so the previous password stops matching, and the account
    // is again marked as needing a password change.
    member = withTemporaryPassword(member, &password);
    member.remove("seedPassword");
    ctx.store.update("staff", member);
    return HttpResponse::json(200, credentialsBody(ctx, member, password, "Password reset successfully"));
}

// A refusal names a row by its line in the sender's sheet when the row says which it is, else by its
// place in the list sent.
int rowNumber(const QJsonObject &row, qsizetype index)
{
    // A missing, non-numeric, zero or negative rowNumber falls back to the position counted from
    // one, so index 0 is row 1. A number sent as text also falls back, since toInt does not parse
    // strings.
    const int line = row.value("rowNumber").toInt(0);
    return line > 0 ? line : int(index) + 1;
}

HttpResponse bulkCreateStaff(ApiContext &ctx)
{
    const QJsonValue rowsValue = ctx.bodyObject().value("staffArray");
    const QJsonArray rows = rowsValue.toArray();
    // A missing list, a value that is not a list and an empty list all get the same answer.
    if (!rowsValue.isArray() || rows.isEmpty())
        return HttpResponse::json(
            422, QJsonObject{{"message", "No staff to import"}, {"errors", QJsonArray{"The staff list is empty"}}});
    // The size is checked before the rows, because each valid row costs searches through the
    // stored staff.
    if (rows.size() > kMaxBulkRows)
        return HttpResponse::json(
            422, QJsonObject{{"message", QStringLiteral("At most %1 staff can be imported at once").arg(kMaxBulkRows)},
                             {"errors", QJsonArray{QStringLiteral("%1 rows sent").arg(rows.size())}}});
    // Every row is checked before any is stored: a refused import creates nobody, so it can be fixed
    // and sent again without duplicates.
    QList<QJsonObject> planned;
    QJsonArray errors;
    // checkMember compares a row only with stored staff, so these sets catch repeats within the
    // sheet itself. Their values are lower-cased to agree with taken: T-01 followed by t-01 is
    // refused at the second row.
    QSet<QString> emails, ids;
    // The whole import gets one status: 403 if any row failed on the caller's rights, otherwise
    // 422, even for a row that clashed with a stored member.
    int worst = 422;
    for (int i = 0; i < rows.size(); ++i) {
        // An entry that is not an object becomes an empty one and fails on its missing first name.
        const QJsonObject row = rows.at(i).toObject();
        const Checked c = checkMember(ctx, row, true);
        QString problem = c.problem;
        const QString email = c.record.value("email").toString().toLower();
        const QString id = c.record.value("staffId").toString().toLower();
        // Blank e-mails are skipped because several members may have none. The ID needs no such
        // test, since a row without one already has a problem from checkMember.
        if (problem.isEmpty() && !email.isEmpty() && emails.contains(email))
            problem = QStringLiteral("the email %1 appears twice in the file").arg(email);
        else if (problem.isEmpty() && ids.contains(id))
            problem =
                QStringLiteral("the staff ID %1 appears twice in the file").arg(c.record.value("staffId").toString());
        if (c.status == 403)
            worst = 403;
        if (!problem.isEmpty()) {
            // The name and the problem are filled in by one arg call, so a percent sign followed
            // by a digit in a name is not taken for a placeholder. A result reads like Row 3
            // (Ada): Surname is required.
            errors.append(QStringLiteral("Row %1 (%2): %3").arg(rowNumber(row, i)).arg(fullName(row), problem));
            continue;
        }
        // Only accepted rows are remembered, so a row that repeats the ID of a refused one is not
        // reported as a duplicate in this round.
        if (!email.isEmpty())
            emails.insert(email);
        ids.insert(id);
        planned.append(c.record);
    }
    if (!errors.isEmpty())
        return HttpResponse::json(
            worst, QJsonObject{{"message", QStringLiteral("%1 of %2 row(s) could not be imported; nobody was created")
                                               .arg(errors.size())
                                               .arg(rows.size())},
                               {"errors", errors},
                               {"createdCount", 0}});
    QJsonArray created, credentials;
    // All refusals are behind this point and the loop has no early return, so begin() is matched
    // by the commit() after it. A new check that returns belongs above this line.
    ctx.store.begin();
    // The loop takes a copy of each planned record, and each member gets a temporary password of
    // their own.
    for (QJsonObject record : planned) {
        QString password;
        record = withTemporaryPassword(record, &password);
        record.insert("status", "active");
        record.insert("isUniversalDirector", false);
        const QJsonObject member = ctx.store.insert("staff", stamped(ctx, record));
        created.append(views::staff(ctx.store, member));
        const QString email = member.value("email").toString();
        // One login per entry: the e-mail when the member has one, else the staff ID.
        QJsonObject entry{{"name", fullName(member)}, {"temporaryPassword", password}, {"emailSent", false}};
        if (email.isEmpty())
            entry.insert("staffId", member.value("staffId"));
        else
            entry.insert("email", email);
        // The entries follow the order of the rows, as does created, and this answer is where the
        // plain passwords are given out.
        credentials.append(entry);
    }
    ctx.store.commit();
    return HttpResponse::json(201, QJsonObject{{"message", QStringLiteral("%1 staff imported").arg(created.size())},
                                               {"createdCount", created.size()},
                                               {"credentials", credentials},
                                               {"data", created}});
}

} // namespace

void addStaffRoutes(Router &router, Services &)
{
    router.add("GET", "/staff", roles::of(roles::Action::ReadStaff), listStaff);
    // The role group only opens the route. Creating is narrowed further by checkMember, and the
    // routes with an id by mayManage as well.
    router.add("POST", "/staff/create", roles::of(roles::Action::ManageStaff), createStaff);
    router.add("POST", "/staff/bulk-create", roles::of(roles::Action::ManageStaff), bulkCreateStaff);
    router.add("PUT", "/staff/:id", roles::of(roles::Action::ManageStaff), updateStaff);
    // Despite its path this route also activates a member, depending on the status sent.
    router.add("PATCH", "/staff/deactivate/:id", roles::of(roles::Action::ManageStaff), setStaffStatus);
    router.add("POST", "/staff/:id/reset-password", roles::of(roles::Action::ManageStaff), resetStaffPassword);
}

} // namespace korvex::sandbox

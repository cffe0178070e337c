/*
 * Manages a school's branches: listing with search, creating, editing, deleting and choosing the
 * main campus. The main rule is that one branch carries isMainBranch: creation gives it to the
 * first branch, deletion refuses the branch that has it, and setMain() moves it inside a
 * transaction. Codes are compared through codeTaken() without regard to case, whether typed or
 * generated. Input goes through checkText(), which fills the document and reports errors together,
 * so callers must check the errors before saving.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "StudentRules.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QJsonArray>

#include <algorithm>

namespace korvex::sandbox {

namespace {

// Optional text copied as it comes by checkText(). The name and code are left out because they
// have rules of their own.
const QStringList kTextFields = {"address", "city", "state", "lga", "phoneNumber", "email", "description"};

QJsonObject view(ApiContext &ctx, QJsonObject b)
{
    b.remove("school");
    const QString managerId = b.value("branchManager").toString();
    if (!managerId.isEmpty()) {
        // The stored id is swapped for a small object, with the staff record's surname sent as
        // lastName. If the staff record is gone, the field stays a plain id string, so clients may
        // meet either form.
        const QJsonObject m = ctx.store.get("staff", managerId);
        if (!m.isEmpty())
            b.insert(
                "branchManager",
                QJsonObject{{"_id", managerId}, {"firstName", m.value("firstName")}, {"lastName", m.value("surname")}});
    }
    return b;
}

bool matches(const QJsonObject &b, const QString &q)
{
    if (q.isEmpty())
        return true;
    // One field containing the text is enough, in upper or lower case: "lek" finds a branch in
    // "Lekki".
    for (const char *k : {"branchName", "branchCode", "state", "address", "city"})
        if (b.value(QString::fromLatin1(k)).toString().contains(q, Qt::CaseInsensitive))
            return true;
    return false;
}

HttpResponse listBranches(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx, 9);
    const QString q = ctx.query("q").trimmed();
    QJsonArray items;
    for (const QJsonObject &b :
         paging.slice(ownRecords(ctx, "branches", [&](const QJsonObject &b) { return matches(b, q); })))
        items.append(view(ctx, b));
    QJsonObject meta = paging.meta();
    meta.insert("totalItems", paging.total);
    return HttpResponse::json(200, QJsonObject{{"message", "Branches"}, {"data", items}, {"pagination", meta}});
}

bool codeTaken(ApiContext &ctx, const QString &code)
{
    // Case is ignored, so "lc-001" clashes with "LC-001".
    return !ownRecords(ctx, "branches", [&](const QJsonObject &b) {
                return b.value("branchCode").toString().compare(code, Qt::CaseInsensitive) == 0;
            }).isEmpty();
}

QString generatedCode(ApiContext &ctx, const QString &name)
{
    QString letters;
    // Takes the first character of up to three words and skips words that begin with a symbol:
    // "Lekki - North Campus" gives "LNC".
    for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.at(0).isLetterOrNumber() && letters.size() < 3)
            letters.append(word.at(0).toUpper());
    if (letters.isEmpty())
        letters = QStringLiteral("BR");
    // The count is only a starting point, because deleted branches or hand-typed codes can leave
    // that number in use. With four branches stored, "Lekki Campus" tries LC-005, then LC-006 if
    // that is taken. Numbers are padded to three digits and simply grow longer past 999.
    for (int n = ctx.store.count("branches") + 1;; ++n) {
        const QString code = QStringLiteral("%1-%2").arg(letters).arg(n, 3, 10, QLatin1Char('0'));
        if (!codeTaken(ctx, code))
            return code;
    }
}

QJsonObject checkText(const QJsonObject &body, QJsonObject *branch)
{
    QJsonObject errors;
    // Only fields present in the body are touched, so an update keeps the others, while a field
    // sent blank is cleared.
    for (const QString &key : kTextFields)
        if (body.contains(key))
            branch->insert(key, trimmed(body, key));
    const QString email = trimmed(body, "email");
    if (!email.isEmpty() && !students::isEmail(email))
        errors.insert("email", "Email is not a valid address");
    return errors;
}

HttpResponse createBranch(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    QJsonObject branch;
    QJsonObject errors = checkText(body, &branch);
    if (trimmed(body, "branchName").isEmpty())
        errors.insert("branchName", "Branch name is required");
    const QString schoolId = trimmed(body, "schoolId");
    // Naming another school is refused before field errors are reported. Leaving schoolId out is
    // fine.
    if (!schoolId.isEmpty() && schoolId != ctx.schoolId())
        return reply::forbidden("A branch can only be added to your own school");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    QString code = trimmed(body, "branchCode");
    if (!code.isEmpty() && codeTaken(ctx, code))
        return reply::conflict(QStringLiteral("A branch with the code %1 already exists").arg(code));
    if (code.isEmpty())
        code = generatedCode(ctx, trimmed(body, "branchName"));
    // Fills the fields that were not sent with empty strings, so a new branch is stored with the
    // complete set.
    for (const QString &key : kTextFields)
        if (!branch.contains(key))
            branch.insert(key, QString());
    branch.insert("branchName", trimmed(body, "branchName"));
    branch.insert("branchCode", code);
    branch.insert("status", "active");
    // The first campus of a school is its main one, so there is always exactly one.
    branch.insert("isMainBranch", ownRecords(ctx, "branches").isEmpty());
    branch.insert("studentCount", 0);
    branch.insert("staffCount", 0);
    return reply::created(view(ctx, ctx.store.insert("branches", stamped(ctx, branch))), "Branch created");
}

HttpResponse updateBranch(ApiContext &ctx)
{
    QJsonObject branch = ownRecord(ctx, "branches", ctx.param("id"));
    if (branch.isEmpty())
        return reply::notFound("Branch");
    const QJsonObject body = ctx.bodyObject();
    // Changes the local copy even when it finds errors; returning before the update is what keeps
    // a refused edit out of the store. branchCode is not read, so the code stays fixed once
    // created.
    QJsonObject errors = checkText(body, &branch);
    if (body.contains("branchName") && trimmed(body, "branchName").isEmpty())
        errors.insert("branchName", "Branch name is required");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    if (body.contains("branchName"))
        branch.insert("branchName", trimmed(body, "branchName"));
    ctx.store.update("branches", branch);
    return reply::data(view(ctx, ctx.store.get("branches", branch.value("_id").toString())), "Branch updated");
}

HttpResponse deleteBranch(ApiContext &ctx)
{
    const QJsonObject branch = ownRecord(ctx, "branches", ctx.param("id"));
    if (branch.isEmpty())
        return reply::notFound("Branch");
    // Refusing here keeps a school from being left without a main campus.
    if (branch.value("isMainBranch").toBool())
        return reply::conflict("The main campus cannot be deleted; make another branch the main campus first");
    ctx.store.remove("branches", branch.value("_id").toString());
    return reply::data(QJsonObject{{"_id", branch.value("_id")}}, "Branch deleted");
}

HttpResponse setMain(ApiContext &ctx)
{
    const QJsonObject chosen = ownRecord(ctx, "branches", ctx.param("id"));
    if (chosen.isEmpty())
        return reply::notFound("Branch");
    // Clearing the old flag and setting the new one belong to one transaction, so the moment
    // between them, with no main campus or two, is not left as the final state.
    ctx.store.begin();
    for (QJsonObject b : ownRecords(ctx, "branches")) {
        const bool main = b.value("_id") == chosen.value("_id");
        // Only branches whose flag differs are written: normally two, or none when the chosen
        // branch is already the main one.
        if (b.value("isMainBranch").toBool() != main) {
            b.insert("isMainBranch", main);
            ctx.store.update("branches", b);
        }
    }
    ctx.store.commit();
    // Read again because the chosen copy was taken before its flag changed.
    return reply::data(view(ctx, ctx.store.get("branches", chosen.value("_id").toString())), "Main campus set");
}

} // namespace

void addBranchRoutes(Router &router, Services &)
{
    router.add("GET", "/branches", roles::of(roles::Action::ManageBranches), listBranches);
    router.add("POST", "/branches", roles::of(roles::Action::ManageBranches), createBranch);
    router.add("PUT", "/branches/:id", roles::of(roles::Action::ManageBranches), updateBranch);
    router.add("DELETE", "/branches/:id", roles::of(roles::Action::ManageBranches), deleteBranch);
    router.add("PATCH", "/branches/:id/set-main", roles::of(roles::Action::ManageBranches), setMain);
}

} // namespace korvex::sandbox

/*
 * Records school expenses and takes each one from pending to approved or rejected. Creating and
 * editing share readForm, which checks the whole form and fills the output only when every field
 * has passed. A decision goes through decide for both outcomes and is possible only while the
 * expense is pending. Every change is written to the expenses collection, and the replies are
 * built by views::expense.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <cmath>

namespace korvex::sandbox {

namespace {

// Recording and editing: the heads and the finance officer. Deciding: the heads only, and never on an
// expense one recorded oneself, so that spending always passes a second pair of eyes.

std::optional<HttpResponse> readForm(ApiContext &ctx, QJsonObject *out)
{
    // Errors are gathered for the whole form instead of stopping at the first, so one reply can
    // mark each wrong field. An edit uses the same rules and must therefore send all five fields.
    const QJsonObject body = ctx.bodyObject();
    QJsonObject errors;
    const QString reason = trimmed(body, "reason");
    if (reason.isEmpty())
        errors.insert("reason", "The purpose of the expense is required");
    double amount = 0;
    bool amountOk = false;
    const QJsonValue a = body.value("amountSpent");
    if (a.isDouble()) {
        amount = a.toDouble();
        amountOk = true;
    } else if (a.isString()) {
        amount = a.toString().trimmed().toDouble(&amountOk);
    }
    // Text that is not a number leaves amountOk false, and "inf" converts but fails the finite
    // test. So "1500.50" is accepted, while "abc", 0 and -20 are refused.
    if (!amountOk || !std::isfinite(amount) || amount <= 0)
        errors.insert("amountSpent", "The amount spent must be greater than zero");
    // Each entry gives the body key, the collection to look in and the word for the message.
    for (const auto &[key, collection, what] : {std::tuple{"section", "sections", "section"},
                                                std::tuple{"term", "terms", "term"},
                                                std::tuple{"session", "sessions", "session"}}) {
        if (ownRecord(ctx, collection, trimmed(body, key)).isEmpty())
            errors.insert(key, QStringLiteral("Choose an existing %1").arg(what));
    }
    // The headline message is the first by key order. With a blank reason and an amount of 0, it
    // is the one for "amountSpent", and both stand in the errors.
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    out->insert("reason", reason);
    out->insert("amountSpent", amount);
    out->insert("section", trimmed(body, "section"));
    out->insert("term", trimmed(body, "term"));
    out->insert("session", trimmed(body, "session"));
    return std::nullopt;
}

HttpResponse createExpense(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = readForm(ctx, &doc))
        return *refused;
    doc.insert("status", "pending");
    const QJsonObject saved = ctx.store.insert("expenses", stamped(ctx, doc));
    return reply::created(views::expense(ctx.store, saved), "Expense recorded successfully");
}

HttpResponse updateExpense(ApiContext &ctx)
{
    QJsonObject expense = ownRecord(ctx, "expenses", ctx.param("id"));
    if (expense.isEmpty())
        return reply::notFound("Expense");
    if (expense.value("status").toString() == QLatin1String("approved"))
        return reply::conflict("An approved expense can no longer be edited");
    QJsonObject form;
    if (auto refused = readForm(ctx, &form))
        return *refused;
    // Only the form's five fields are overwritten. The form holds no status, so an edit leaves the
    // standing of the expense unchanged.
    for (auto it = form.begin(); it != form.end(); ++it)
        expense.insert(it.key(), it.value());
    ctx.store.update("expenses", expense);
    return reply::data(views::expense(ctx.store, ctx.store.get("expenses", expense.value("_id").toString())),
                       "Expense updated successfully");
}

HttpResponse decide(ApiContext &ctx, bool approve)
{
    QJsonObject expense = ownRecord(ctx, "expenses", ctx.param("id"));
    if (expense.isEmpty())
        return reply::notFound("Expense");
    // Comes before the status check, so the person who recorded the expense gets this refusal even
    // if it has already been decided.
    if (expense.value("createdBy").toString() == ctx.staffId())
        return reply::forbidden(approve ? "You cannot approve an expense you recorded"
                                        : "You cannot reject an expense you recorded");
    // A decision is final here: a second attempt on an approved expense answers "This expense has
    // already been approved".
    if (expense.value("status").toString() != QLatin1String("pending"))
        return reply::conflict(QStringLiteral("This expense has already been %1").arg(expense.value("status").toString()));
    const QString note = trimmed(ctx.bodyObject(), "note");
    // A note is optional when approving and required when rejecting.
    if (!approve && note.isEmpty())
        return reply::invalid("A rejection note is required", {{"note", "Required"}});
    expense.insert("status", approve ? "approved" : "rejected");
    // The outcome picks the field names, so an approval fills approvedBy and approvedAt and a
    // rejection fills rejectedBy and rejectedAt.
    expense.insert(approve ? "approvedBy" : "rejectedBy", ctx.staffId());
    expense.insert(approve ? "approvedAt" : "rejectedAt", DocumentStore::nowIso());
    if (!note.isEmpty())
        expense.insert("note", note);
    ctx.store.update("expenses", expense);
    return reply::data(views::expense(ctx.store, ctx.store.get("expenses", expense.value("_id").toString())),
                       approve ? "Expense approved" : "Expense rejected");
}

} // namespace

void addExpenseRoutes(Router &router, Services &)
{
    // Recording and deciding use separate role sets, and the two decision routes differ only in
    // the flag they pass to decide.
    router.add("POST", "/expenses", roles::of(roles::Action::WriteExpenses), createExpense);
    router.add("PUT", "/expenses/:id", roles::of(roles::Action::WriteExpenses), updateExpense);
    router.add("PATCH", "/expenses/approve/:id", roles::of(roles::Action::DecideExpenses),
               [](ApiContext &ctx) { return decide(ctx, true); });
    router.add("PATCH", "/expenses/reject/:id", roles::of(roles::Action::DecideExpenses),
               [](ApiContext &ctx) { return decide(ctx, false); });
}

} // namespace korvex::sandbox

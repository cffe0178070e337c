#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

// Newest first, as a ledger is read.
QList<QJsonObject> newestFirst(QList<QJsonObject> docs)
{
    // The dates are compared as text, which follows time as long as they share one ISO format.
    // Records with equal dates keep their order, so pages do not shuffle between calls, and a
    // record without a date sorts last.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    return docs;
}

HttpResponse listFees(ApiContext &ctx)
{
    // The paging object learns the list's size from slice, so total and meta() must be read after
    // that call.
    Paging paging = Paging::from(ctx);
    QJsonArray items;
    for (const QJsonObject &f : paging.slice(newestFirst(ownRecords(ctx, "schoolFees"))))
        items.append(views::feeSchedule(ctx.store, f));
    return HttpResponse::json(200, QJsonObject{{"message", "School fees"},
                                               {"schoolFeess", items},
                                               {"total", paging.total},
                                               {"pagination", paging.meta()}});
}

HttpResponse listPayments(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    const QString status = ctx.query("status");
    QJsonArray items;
    // The filter runs before slicing, so the page counts cover matching payments only. An empty
    // status lets all through.
    for (const QJsonObject &p : paging.slice(newestFirst(ownRecords(ctx, "payments", [&](const QJsonObject &d) {
             return status.isEmpty() || d.value("status").toString() == status;
         }))))
        items.append(views::payment(ctx.store, p));
    return HttpResponse::json(
        200, QJsonObject{{"message", "School fees transactions"}, {"data", items}, {"pagination", paging.meta()}});
}

HttpResponse listExpenses(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    QJsonArray items;
    for (const QJsonObject &e : paging.slice(newestFirst(ownRecords(ctx, "expenses"))))
        items.append(views::expense(ctx.store, e));
    return HttpResponse::json(
        200, QJsonObject{
                 {"message", "Expenses"}, {"expenses", items}, {"total", paging.total}, {"pagination", paging.meta()}});
}

} // namespace

void addFinanceRoutes(Router &router, Services &)
{
    router.add("GET", "/schoolfees", roles::of(roles::Action::ReadFinance), listFees);
    router.add("GET", "/payment/get-all-school-fees-transaction", roles::of(roles::Action::ReadFinance), listPayments);
    router.add("GET", "/expenses", roles::of(roles::Action::ReadFinance), listExpenses);
}

} // namespace korvex::sandbox

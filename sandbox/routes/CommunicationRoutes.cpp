#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

// Heads see every notice; other staff see the live notices addressed to staff, and their own.
bool visibleTo(const ApiContext &ctx, const QJsonObject &n)
{
    if (roles::kHead.contains(ctx.role()) || ctx.staff.value("isUniversalDirector").toBool())
        return true;
    if (n.value("createdBy").toString() == ctx.staffId())
        return true;
    static const QStringList forStaff = {"school-to-both", "school-to-all", "school-to-teachers", "admin-to-schools"};
    return n.value("status").toString() == "active" && forStaff.contains(n.value("notificationType").toString());
}

HttpResponse listNotifications(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    auto all = ownRecords(ctx, "notifications", [&](const QJsonObject &n) { return visibleTo(ctx, n); });
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    QJsonArray items;
    for (const QJsonObject &n : paging.slice(all))
        items.append(views::notification(ctx.store, n));
    return reply::data(QJsonObject{{"notifications", items}, {"pagination", paging.meta()}}, "Notifications");
}

HttpResponse listComplaints(ApiContext &ctx)
{
    const bool head = roles::kManagement.contains(ctx.role());
    QJsonArray items;
    for (const QJsonObject &c : ownRecords(ctx, "complaints", [&](const QJsonObject &d) {
             return head || d.value("senderId").toString() == ctx.staffId();
         }))
        items.append(views::complaint(ctx.store, c));
    return reply::data(items, "Complaints");
}

HttpResponse listCalendar(ApiContext &ctx)
{
    QJsonArray items;
    for (QJsonObject e : ownRecords(ctx, "calendar")) {
        e.remove("school");
        e.insert("createdBy", views::person(ctx.store, e.value("createdBy").toString()));
        items.append(e);
    }
    return reply::data(items, "Calendar events");
}

} // namespace

void addCommunicationRoutes(Router &router, Services &)
{
    router.add("GET", "/notification", listNotifications);
    router.add("GET", "/complain/school", listComplaints);
    router.add("GET", "/calendar", listCalendar);
}

} // namespace korvex::sandbox

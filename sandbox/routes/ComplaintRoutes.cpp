/*
 * Runs the complaints desk, where tickets are filed, listed, answered and resolved. Tickets from
 * both filing routes go into one collection and differ only in complainType. Who may see a ticket
 * is decided in visibleTo, which the list uses as a filter and which visibleTicket applies before
 * a reply or a resolution. Replies are kept inside the ticket document, so adding one rewrites the
 * whole document.
 */
#include "CommunicationAreas.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

// Management sees the whole desk; other staff see the tickets they filed.
bool visibleTo(const ApiContext &ctx, const QJsonObject &c)
{
    // Any one of the three conditions is enough. The director flag is read from the staff record,
    // so it counts whatever the role is.
    return roles::kManagement.contains(ctx.role()) || ctx.staff.value("isUniversalDirector").toBool() ||
           c.value("senderId").toString() == ctx.staffId();
}

HttpResponse listComplaints(ApiContext &ctx)
{
    QJsonArray items;
    for (const QJsonObject &c : ownRecords(ctx, "complaints", [&](const QJsonObject &d) { return visibleTo(ctx, d); }))
        items.append(views::complaint(ctx.store, c));
    return reply::data(items, "Complaints");
}

// The channel is fixed by the route and the sender comes from the context, so neither can be set
// through the body.
HttpResponse fileComplaint(ApiContext &ctx, const QString &channel)
{
    const QJsonObject body = ctx.bodyObject();
    const QString subject = trimmed(body, "subject");
    const QString message = trimmed(body, "message");
    if (subject.isEmpty() || message.isEmpty())
        return reply::invalid("Subject and message are required");
    const QJsonObject saved = ctx.store.insert("complaints", QJsonObject{{"subject", subject},
                                                                         {"message", message},
                                                                         {"complainType", channel},
                                                                         {"status", "pending"},
                                                                         {"senderId", ctx.staffId()},
                                                                         {"replies", QJsonArray()},
                                                                         {"school", ctx.schoolId()}});
    return reply::created(views::complaint(ctx.store, saved), "Ticket filed");
}

// Loads the ticket named in the path into doc. An empty result means the caller may go on;
// otherwise it holds the reply to send back.
std::optional<HttpResponse> visibleTicket(ApiContext &ctx, QJsonObject *doc)
{
    *doc = ownRecord(ctx, "complaints", ctx.param("id"));
    // A hidden ticket gets the same not-found reply as a missing one, so the answer does not
    // reveal that the id exists.
    if (doc->isEmpty() || !visibleTo(ctx, *doc))
        return reply::notFound("Complaint");
    return std::nullopt;
}

HttpResponse replyToComplaint(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = visibleTicket(ctx, &doc))
        return *refused;
    const QString message = trimmed(ctx.bodyObject(), "message");
    if (message.isEmpty())
        return reply::invalid("A reply needs a message");
    // toArray returns a separate value, so the extended list must be put back into doc before the
    // update, or the reply would be lost.
    QJsonArray replies = doc.value("replies").toArray();
    // Only the role counts here. A director whose role is outside management sees every ticket
    // through visibleTo but is recorded as "Staff".
    const bool management = roles::kManagement.contains(ctx.role());
    replies.append(QJsonObject{{"message", message},
                               {"createdAt", DocumentStore::nowIso()},
                               {"senderModel", management ? "Admin" : "Staff"},
                               {"sender", ctx.staffId()}});
    doc.insert("replies", replies);
    ctx.store.update("complaints", doc);
    return HttpResponse::json(
        201, QJsonObject{{"message", "Reply posted"}, {"complaint", views::complaint(ctx.store, doc)}});
}

// Anyone who can see the ticket can resolve it, including the person who filed it. Resolving it
// again leaves the status as it is.
HttpResponse resolveComplaint(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = visibleTicket(ctx, &doc))
        return *refused;
    doc.insert("status", "resolved");
    ctx.store.update("complaints", doc);
    return reply::data(views::complaint(ctx.store, doc), "Complaint resolved");
}

} // namespace

void addComplaintRoutes(Router &router, Services &)
{
    // All the routes share one role set; the finer choice by ticket is left to visibleTo.
    router.add("GET", "/complain/school", roles::of(roles::Action::UseComplaintsDesk), listComplaints);
    router.add("POST", "/complain/school-to-admin", roles::of(roles::Action::UseComplaintsDesk),
               [](ApiContext &ctx) { return fileComplaint(ctx, "school-to-admin"); });
    router.add("POST", "/complain/staff-to-school", roles::of(roles::Action::UseComplaintsDesk),
               [](ApiContext &ctx) { return fileComplaint(ctx, "staff-to-school"); });
    router.add("POST", "/complain/school/:id/reply", roles::of(roles::Action::UseComplaintsDesk), replyToComplaint);
    router.add("PATCH", "/complain/school/:id/resolve", roles::of(roles::Action::UseComplaintsDesk), resolveComplaint);
}

} // namespace korvex::sandbox

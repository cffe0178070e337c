/*
 * Keeps the school calendar: events are listed whole, without paging, and created, replaced or
 * deleted by id. Creating and updating share readEvent(), which validates the body and fills the
 * document only once every check has passed. An empty optional from it means the event was
 * accepted; otherwise it holds the answer to send back.
 */
#include "CommunicationAreas.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

const QStringList kCategories = {"holiday", "exam", "meeting", "event", "other"};

QJsonObject eventView(ApiContext &ctx, QJsonObject e)
{
    e.remove("school");
    e.insert("createdBy", views::person(ctx.store, e.value("createdBy").toString()));
    return e;
}

HttpResponse listCalendar(ApiContext &ctx)
{
    QJsonArray items;
    for (const QJsonObject &e : ownRecords(ctx, "calendar"))
        items.append(eventView(ctx, e));
    return reply::data(items, "Calendar events");
}

// The event's fields from a body, or the refusal. Dates are calendar days (YYYY-MM-DD).
std::optional<HttpResponse> readEvent(ApiContext &ctx, QJsonObject *doc)
{
    const QJsonObject body = ctx.bodyObject();
    const QString title = trimmed(body, "title");
    const QString description = trimmed(body, "description");
    const QString category = body.contains("category") ? trimmed(body, "category") : QStringLiteral("event");
    // Keeps the date part of a longer timestamp: "2025-05-01T08:00" becomes "2025-05-01".
    const QString start = trimmed(body, "startDate").left(10);
    const QJsonValue endValue = body.value("endDate");
    // A null, missing or non-text end date becomes an empty string here and is stored as null
    // below.
    const QString end = endValue.isString() ? endValue.toString().trimmed().left(10) : QString();
    if (title.isEmpty() || start.isEmpty())
        return reply::invalid("Title and start date are required.");
    // QString counts UTF-16 units, so a character such as an emoji uses two of the 120.
    if (title.size() > 120)
        return reply::invalid("The title may have at most 120 characters");
    if (description.size() > 500)
        return reply::invalid("The details may have at most 500 characters");
    if (!kCategories.contains(category))
        return reply::invalid("Choose a valid event type");
    if (!isIsoDate(start) || (!end.isEmpty() && !isIsoDate(end)))
        return reply::invalid("Dates must be written as YYYY-MM-DD");
    // Text comparison works only because both dates were just confirmed as ISO dates. An event may
    // end on the day it starts.
    if (!end.isEmpty() && end < start)
        return reply::invalid("The end date must be on or after the start date.");
    doc->insert("title", title);
    doc->insert("description", description);
    doc->insert("category", category);
    doc->insert("startDate", start);
    doc->insert("endDate", end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(end));
    return std::nullopt;
}

HttpResponse createEvent(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = readEvent(ctx, &doc))
        return *refused;
    return reply::created(eventView(ctx, ctx.store.insert("calendar", stamped(ctx, doc))), "Event created");
}

HttpResponse updateEvent(ApiContext &ctx)
{
    QJsonObject doc = ownRecord(ctx, "calendar", ctx.param("id"));
    if (doc.isEmpty())
        return reply::notFound("Event");
    // The body replaces the event's editable fields rather than merging with them: leaving out
    // category resets it to "event", and leaving out endDate clears it. Other stored fields, such
    // as _id and createdBy, are kept because the document starts from the saved record.
    if (auto refused = readEvent(ctx, &doc))
        return *refused;
    ctx.store.update("calendar", doc);
    return reply::data(eventView(ctx, doc), "Event updated");
}

HttpResponse deleteEvent(ApiContext &ctx)
{
    // The lookup must come first, because remove() is given only the id and nothing about the
    // school.
    if (ownRecord(ctx, "calendar", ctx.param("id")).isEmpty())
        return reply::notFound("Event");
    ctx.store.remove("calendar", ctx.param("id"));
    return reply::data(QJsonObject{{"_id", ctx.param("id")}}, "Event deleted");
}

} // namespace

void addCalendarRoutes(Router &router, Services &)
{
    // Reading is registered without a role list, unlike the three routes that change events.
    router.add("GET", "/calendar", listCalendar);
    router.add("POST", "/calendar", roles::of(roles::Action::WriteCalendar), createEvent);
    router.add("PUT", "/calendar/:id", roles::of(roles::Action::WriteCalendar), updateEvent);
    router.add("DELETE", "/calendar/:id", roles::of(roles::Action::WriteCalendar), deleteEvent);
}

} // namespace korvex::sandbox

#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QRegularExpression>

namespace korvex::sandbox {

namespace {

// Day names are matched exactly as written here, so "monday" or "Mon" is refused.
const QStringList kDays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Wants two digits on each side: "09:30" and "23:59" pass, "9:30" and "24:00" do not.
bool isClockTime(const QString &text)
{
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return hhmm.match(text).hasMatch();
}

struct Keys {
    QString session, term, arm, section;
};

// Returns the reply to send when an id is wrong, or nullopt when the handler may go on. Errors are
// gathered for all four ids before replying.
std::optional<HttpResponse> refuseKeys(ApiContext &ctx, const Keys &k)
{
    QJsonObject errors;
    if (ownRecord(ctx, "sessions", k.session).isEmpty())
        errors.insert("session", "Choose an existing session");
    if (ownRecord(ctx, "terms", k.term).isEmpty())
        errors.insert("term", "Choose an existing term");
    const QJsonObject arm = ownRecord(ctx, "classes", k.arm);
    if (arm.isEmpty())
        errors.insert("class", "Choose an existing class");
    if (ownRecord(ctx, "sections", k.section).isEmpty())
        errors.insert("section", "Choose an existing section");
    else if (!arm.isEmpty() && arm.value("section").toString() != k.section)
        errors.insert("class", "The class is not in this section");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    return std::nullopt;
}

QJsonObject findTimetable(ApiContext &ctx, const Keys &k)
{
    const auto found = ownRecords(ctx, "timetables", [&](const QJsonObject &t) {
        return t.value("session").toString() == k.session && t.value("term").toString() == k.term &&
               t.value("class").toString() == k.arm && t.value("section").toString() == k.section;
    });
    return found.isEmpty() ? QJsonObject() : found.first();
}

QJsonObject timetableView(ApiContext &ctx, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    // The stored arm id is swapped for the arm's view, while session, term and section go out as
    // the ids they are.
    o.insert("class", views::classArm(ctx.store, doc.value("class").toString()));
    return o;
}

HttpResponse getTimetable(ApiContext &ctx)
{
    const Keys k{ctx.query("session"), ctx.query("term"), ctx.query("class"), ctx.query("section")};
    if (auto refusal = refuseKeys(ctx, k))
        return *refusal;
    const QJsonObject doc = findTimetable(ctx, k);
    // No timetable yet is a 404, which the timetable screen shows as an empty week.
    if (doc.isEmpty())
        return reply::notFound("Timetable");
    return reply::data(QJsonArray{timetableView(ctx, doc)}, "Timetable");
}

HttpResponse manageTimetable(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const Keys k{trimmed(body, "session"), trimmed(body, "term"), trimmed(body, "class"), trimmed(body, "section")};
    if (auto refusal = refuseKeys(ctx, k))
        return *refusal;
    if (!body.value("timeSlots").isArray())
        return reply::invalid("timeSlots must be a list", {{"timeSlots", "Send the periods as a list"}});
    QJsonArray periods;
    const QJsonArray sent = body.value("timeSlots").toArray();
    for (int i = 0; i < sent.size(); ++i) {
        QJsonObject slot = sent.at(i).toObject();
        const QString where = QStringLiteral("Period %1: ").arg(i + 1);
        if (!kDays.contains(slot.value("dayOfWeek").toString()))
            return reply::invalid(where + "unknown day", {{"dayOfWeek", "Use a day name such as Monday"}});
        if (!isClockTime(slot.value("startTime").toString()) || !isClockTime(slot.value("endTime").toString()))
            return reply::invalid(where + "times must be HH:MM", {{"startTime", "Use 24-hour HH:MM"}});
        if (slot.value("subject").toObject().value("subjectName").toString().trimmed().isEmpty())
            return reply::invalid(where + "a subject is required", {{"subject", "Name the subject"}});
        // HH:MM times order as text.
        const QString start = slot.value("startTime").toString(), end = slot.value("endTime").toString();
        if (end <= start)
            return reply::invalid(where + "it must end after it starts", {{"endTime", "End after the start time"}});
        for (int j = 0; j < i; ++j) {
            const QJsonObject other = sent.at(j).toObject();
            if (other.value("dayOfWeek") == slot.value("dayOfWeek") && start < other.value("endTime").toString() &&
                other.value("startTime").toString() < end)
                return reply::invalid(QStringLiteral("Period %1 overlaps period %2 on %3")
                                          .arg(i + 1)
                                          .arg(j + 1)
                                          .arg(slot.value("dayOfWeek").toString()),
                                      {{"timeSlots", "Periods of one day must not overlap"}});
        }
        if (slot.value("_id").toString().isEmpty())
            slot.insert("_id", ctx.store.newId());
        periods.append(slot);
    }
    // The list sent replaces the class's whole timetable for the term.
    QJsonObject doc = findTimetable(ctx, k);
    if (doc.isEmpty()) {
        doc = ctx.store.insert("timetables", stamped(ctx, {{"session", k.session},
                                                           {"term", k.term},
                                                           {"class", k.arm},
                                                           {"section", k.section},
                                                           {"timeSlots", periods}}));
    } else {
        doc.insert("timeSlots", periods);
        ctx.store.update("timetables", doc);
        doc = ctx.store.get("timetables", doc.value("_id").toString());
    }
    return reply::data(timetableView(ctx, doc), "Timetable saved");
}

} // namespace

void addTimetableRoutes(Router &router, Services &)
{
    router.add("GET", "/timetable/get", roles::of(roles::Action::ReadTimetable), getTimetable);
    router.add("POST", "/timetable/manage", roles::of(roles::Action::ManageTimetable), manageTimetable);
}

} // namespace korvex::sandbox

/*
 * Decides whether the body of a read's answer has the form its screen needs. A request path is
 * stripped of query and fragment, then compared segment by segment with a fixed table; the first
 * matching row says where to look and whether a list or a record must be there. ApiClient asks
 * this before it stores a fresh answer, updates a held copy or serves one offline, so a wrong row
 * makes good answers fail. Paths without a row pass unchecked.
 */
#include "AnswerShapes.h"

#include "Json.h"

#include <QStringList>

#include <algorithm>

namespace korvex::answershapes {

using namespace Qt::Literals::StringLiterals;

const QList<Shape> &table()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<Shape> shapes{
        // The dashboard's counters.
        {u"/schools/dashboard/overview"_s, u"summary"_s, Kind::Record},
        // Lists under a named member.
        {u"/session"_s, u"sessions"_s, Kind::List},
        {u"/term"_s, u"terms"_s, Kind::List},
        {u"/section"_s, u"sections"_s, Kind::List},
        {u"/student"_s, u"students"_s, Kind::List},
        {u"/staff"_s, u"staffMembers"_s, Kind::List},
        {u"/schoolfees"_s, u"schoolFeess"_s, Kind::List},
        {u"/expenses"_s, u"expenses"_s, Kind::List},
        {u"/notification"_s, u"notifications"_s, Kind::List},
        {u"/inventory"_s, u"items"_s, Kind::List},
        {u"/activity-logs/school"_s, u"activities"_s, Kind::List},
        {u"/subscriptions-plan/public"_s, u"plans"_s, Kind::List},
        // Lists that are the payload itself.
        {u"/class"_s, {}, Kind::List},
        {u"/subject"_s, {}, Kind::List},
        {u"/subject-class/get"_s, {}, Kind::List},
        {u"/calendar"_s, {}, Kind::List},
        {u"/application"_s, {}, Kind::List},
        {u"/admission"_s, {}, Kind::List},
        {u"/branches"_s, {}, Kind::List},
        {u"/complain/school"_s, {}, Kind::List},
        {u"/teacherClass/history"_s, {}, Kind::List},
        {u"/payment/get-all-school-fees-transaction"_s, {}, Kind::List},
        {u"/subscriptions/get-all-subscription-transactions"_s, {}, Kind::List},
        // Records that are the payload.
        {u"/school-settings"_s, {}, Kind::Record},
        {u"/subscriptions/check-status"_s, {}, Kind::Record},
    };
    return shapes;
}

namespace {

bool matches(const QString &pattern, const QString &path)
{
    // Empty parts are skipped, so "/student/" matches "/student", while "/student/42" has two
    // segments and does not.
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want.at(i) != u"*"_s && want.at(i) != have.at(i))
            return false;
    }
    return true;
}

// Only the JSON type counts: an empty list or an empty object passes.
bool isKind(const QJsonValue &v, Kind kind)
{
    return kind == Kind::List ? v.isArray() : v.isObject();
}

} // namespace

std::optional<Shape> shapeFor(const QString &path)
{
    // "/student?page=2#top" becomes "/student".
    const QString bare = path.section(u'?', 0, 0).section(u'#', 0, 0);
    for (const Shape &shape : table()) {
        if (matches(shape.pattern, bare))
            return shape;
    }
    return std::nullopt;
}

bool fits(const QString &path, const QJsonValue &body)
{
    const std::optional<Shape> shape = shapeFor(path);
    if (!shape)
        return true;
    const QJsonValue payload = json::payload(body);
    if (shape->where.isEmpty()) {
        // With {"data": null} the payload falls back to the whole body, an object, so a list is
        // refused.
        if (shape->kind == Kind::List)
            return payload.isArray();
        // A record is the body's `data`, or the body itself when it comes bare; a wrapper with
        // nothing but its own members ({"message": "ok"}, {"data": null}) holds no record.
        if (json::member(body, u"data"_s).isObject())
            return true;
        if (!body.isObject())
            return false;
        static const QStringList wrapper{u"data"_s,   u"message"_s,    u"success"_s,
                                         u"status"_s, u"statusCode"_s, u"error"_s};
        const QStringList members = body.toObject().keys();
        // One member outside the wrapper names is enough: {"message": "ok", "plan": "x"} passes,
        // {} does not.
        return std::any_of(members.begin(), members.end(), [](const QString &m) { return !wrapper.contains(m); });
    }
    if (isKind(json::member(payload, shape->where), shape->kind))
        return true;
    // Finds a member that sits beside `data`, as in {"data": {"page": 1}, "students": []}.
    return isKind(json::member(body, shape->where), shape->kind);
}

} // namespace korvex::answershapes

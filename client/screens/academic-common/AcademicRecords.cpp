/*
 * Converts the service's JSON into session, term and section records. Each listFrom() goes through
 * listOf(), which calls the type's own fromJson() for every object in the array. Status passes
 * through academic::normaliseStatus() on the way in, which is what lets isActive() compare against
 * a single spelling.
 */
#include "AcademicRecords.h"

#include "AcademicFormat.h"

namespace korvex {

namespace {
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

template <typename Record> QList<Record> listOf(const QJsonValue &items)
{
    QList<Record> out;
    const QJsonArray array = items.toArray();
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        // Entries that are not objects are dropped, so the list can be shorter than the array; a
        // value that is no array gives an empty list.
        if (item.isObject())
            out.append(Record::fromJson(item.toObject()));
    }
    return out;
}
} // namespace

AcademicSession AcademicSession::fromJson(const QJsonObject &o)
{
    // Values are matched to fields by position. Most are strings, so swapping two here or in the
    // struct still compiles and silently mixes them up.
    return {text(o, "_id"),
            text(o, "session"),
            text(o, "openDate"),
            text(o, "closeDate"),
            academic::normaliseStatus(o.value(QLatin1String("status"))),
            o.value(QLatin1String("createdBy"))};
}

QList<AcademicSession> AcademicSession::listFrom(const QJsonValue &items)
{
    return listOf<AcademicSession>(items);
}

AcademicTerm AcademicTerm::fromJson(const QJsonObject &o)
{
    return {text(o, "_id"),
            text(o, "term"),
            text(o, "session"),
            text(o, "openDate"),
            text(o, "closeDate"),
            academic::normaliseStatus(o.value(QLatin1String("status"))),
            o.value(QLatin1String("createdBy"))};
}

QList<AcademicTerm> AcademicTerm::listFrom(const QJsonValue &items)
{
    return listOf<AcademicTerm>(items);
}

SchoolSection SchoolSection::fromJson(const QJsonObject &o)
{
    return {text(o, "_id"), text(o, "name"), academic::normaliseStatus(o.value(QLatin1String("status"))),
            o.value(QLatin1String("createdBy")), text(o, "createdAt")};
}

QList<SchoolSection> SchoolSection::listFrom(const QJsonValue &items)
{
    return listOf<SchoolSection>(items);
}

} // namespace korvex

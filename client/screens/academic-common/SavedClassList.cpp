/*
 * Picks one class arm's students out of a saved student list and reports how far that list can be
 * relied on to cover the school. studentsOfArm() first reduces the two saved shapes to one array,
 * noting size and paging, then filters it by enrolment.
 */
#include "SavedClassList.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace korvex::savedclasslist {

using namespace Qt::Literals::StringLiterals;

namespace {

QString idText(const QJsonValue &v)
{
    // A reference may be a whole record with an `_id` or the bare identifier; both come down to
    // comparable text.
    if (v.isObject())
        return json::toText(v.toObject().value(u"_id"_s));
    if (v.isString() || v.isDouble())
        return json::toText(v);
    return {};
}

} // namespace

ClassList studentsOfArm(const QJsonValue &savedList, const QString &armId)
{
    ClassList out;
    QJsonArray students;
    if (savedList.isArray()) {
        students = savedList.toArray();
        out.maybePartial = students.size() >= kDirectoryReadLimit;
    } else if (savedList.isObject()) {
        const QJsonObject body = savedList.toObject();
        const QJsonValue inner = body.value(u"data"_s);
        students = (inner.isObject() ? inner.toObject() : body).value(u"students"_s).toArray();
        const int total = int(json::toNumber(body.value(u"total"_s)));
        const QJsonObject paging = body.value(u"pagination"_s).toObject();
        const int pages = int(json::toNumber(paging.value(u"totalPages"_s)));
        const int pagingTotal = int(json::toNumber(paging.value(u"total"_s)));
        // Takes the larger of the two announced counts, ignoring negatives. With 500 students
        // saved and a total of 1200, schoolSize is 1200 and the list is marked partial.
        out.schoolSize = std::max(total > 0 ? total : 0, pagingTotal > 0 ? pagingTotal : 0);
        out.maybePartial = out.schoolSize > students.size() || pages > 1;
    }
    // Counted before the filter, so this is the whole saved list and not the arm.
    out.listSize = int(students.size());
    for (const QJsonValue &v : std::as_const(students)) {
        const QJsonObject s = v.toObject();
        const QJsonArray enrolments = s.value(u"enrollments"_s).toArray();
        // One enrolment must meet both conditions: a past place in this arm beside an active one
        // elsewhere does not count. A student with two matching enrolments is still added once.
        const bool enrolled = std::any_of(enrolments.begin(), enrolments.end(), [&](const QJsonValue &e) {
            const QJsonObject enrolment = e.toObject();
            return idText(enrolment.value(u"class"_s)) == armId && enrolment.value(u"status"_s).toString() == u"active";
        });
        if (enrolled)
            out.students.append(s);
    }
    return out;
}

QString fullName(const QJsonObject &student)
{
    QStringList parts;
    for (const char *key : {"firstName", "middleName", "lastName"}) {
        const QString part = student.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

} // namespace korvex::savedclasslist

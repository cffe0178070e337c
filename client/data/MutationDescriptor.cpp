/*
 * Builds the description of a write and puts it into words a person can read. The summary comes
 * from the words carried in displaySnapshot when there are some, and is otherwise composed from
 * the operation, the path and the payload. The area comes from the feature, or from the path's
 * first segment when the feature is too general to tell. The functions keep no state between calls
 * apart from a constant lookup table, so they can be called in any order.
 */
#include "MutationDescriptor.h"

#include <QHash>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace korvex {

// Leaves displaySnapshot and basedOn unset: the queue replays such a write without reading the
// record first, unless the caller fills in basedOn.
MutationDescriptor makeWrite(QString feature, QString operation, QString method, QString path,
                             std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    MutationDescriptor d;
    d.feature = std::move(feature);
    d.operation = std::move(operation);
    d.method = std::move(method);
    d.path = std::move(path);
    d.payload = std::move(payload);
    d.entityId = std::move(entityId);
    return d;
}

namespace {

QString capitalised(QString words)
{
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

// A path's first segment ("/inventory/7/issue?x=1" gives "inventory").
QString firstSegmentOf(const QString &path)
{
    QStringView p(path);
    // The query goes first, so that a slash inside it is not taken for the end of the segment:
    // "/staff?next=a/b" gives "staff".
    if (const qsizetype query = p.indexOf(u'?'); query >= 0)
        p = p.left(query);
    // A slash left at the front would make the first segment empty; "//staff/3" gives "staff".
    while (p.startsWith(u'/'))
        p = p.mid(1);
    if (const qsizetype slash = p.indexOf(u'/'); slash >= 0)
        p = p.left(slash);
    return p.toString();
}

// The area a path changes, in words: its first segment without separators.
QString pathAreaOf(const QString &path)
{
    QString area = firstSegmentOf(path);
    area.replace(u'-', u' ').replace(u'_', u' ');
    return capitalised(area);
}

// The name a write's body gives its record, when it has one a person would know it by.
QString nameIn(const std::optional<QJsonValue> &payload)
{
    if (!payload || !payload->isObject())
        return {};
    const QJsonObject body = payload->toObject();
    // Missing or non-text values read as empty, so either name alone is enough; the outer trim
    // then drops the joining space.
    const QString first = body.value(u"firstName"_s).toString().trimmed();
    const QString last = body.value(u"surname"_s).toString().trimmed();
    if (!first.isEmpty() || !last.isEmpty())
        return (first + u' ' + last).trimmed();
    // The order decides: the first key holding text that is not blank names the record.
    for (const char *key : {"name", "itemName", "title", "header", "eventName", "subjectName", "className",
                            "branchName", "reason", "message"}) {
        const QJsonValue v = body.value(QLatin1String(key));
        if (v.isString() && !v.toString().trimmed().isEmpty()) {
            // Line breaks and runs of spaces become single spaces. A text of 60 characters stays
            // whole; a longer one keeps 59 and the ellipsis.
            QString text = v.toString().simplified();
            if (text.size() > 60)
                text = text.left(59) + u'…';
            return text;
        }
    }
    return {};
}

} // namespace

QString summaryOf(const MutationDescriptor &descriptor)
{
    if (descriptor.displaySnapshot) {
        const QJsonValue &snapshot = *descriptor.displaySnapshot;
        const QString words =
            (snapshot.isString() ? snapshot.toString() : snapshot.toObject().value(u"summary"_s).toString()).trimmed();
        // A blank text, or a snapshot without a "summary" text, falls through to the composed
        // words.
        if (!words.isEmpty())
            return words;
    }
    // An UPDATE of "/inventory/7" with itemName "Chalk" gives "Change · Inventory · Chalk"; an
    // empty area or name is left out with its separator.
    const QString op = descriptor.operation.toUpper();
    const QString kind = op == u"CREATE"_s   ? u"New"_s
                         : op == u"UPDATE"_s ? u"Change"_s
                         : op == u"DELETE"_s ? u"Delete"_s
                         : op == u"RECORD"_s ? u"Record"_s
                                             : u"Change"_s;
    QStringList words{kind};
    if (const QString area = pathAreaOf(descriptor.path); !area.isEmpty())
        words.append(area);
    if (const QString name = nameIn(descriptor.payload); !name.isEmpty())
        words.append(name);
    return words.join(u" · "_s);
}

QString areaOf(const MutationDescriptor &descriptor)
{
    if (descriptor.feature.compare(u"general"_s, Qt::CaseInsensitive) != 0 && !descriptor.feature.isEmpty())
        return capitalised(descriptor.feature);
    // The screens whose writes are filed under "general", by the first segment of the paths they write.
    static const QHash<QString, QString> screens{
        {u"inventory"_s, u"Inventory"_s},
        {u"staff"_s, u"Staff"_s},
        {u"teacher"_s, u"Staff"_s},
        {u"branches"_s, u"Branches"_s},
        {u"subject"_s, u"Subjects"_s},
        {u"subject-class"_s, u"Subjects"_s},
        {u"complain"_s, u"Complaints"_s},
        {u"calendar"_s, u"Calendar"_s},
        {u"application"_s, u"Admissions"_s},
        {u"admission"_s, u"Admissions"_s},
        {u"notification"_s, u"Notifications"_s},
        {u"session"_s, u"Academic setup"_s},
        {u"term"_s, u"Academic setup"_s},
        {u"section"_s, u"Academic setup"_s},
        {u"timetable"_s, u"Timetable"_s},
        {u"schools"_s, u"Settings"_s},
        {u"school-settings"_s, u"Settings"_s},
        {u"school-bank-details"_s, u"Settings"_s},
        {u"exam-settings"_s, u"Exam settings"_s},
        {u"subscriptions"_s, u"Subscription"_s},
        {u"student"_s, u"Students"_s},
        {u"class"_s, u"Classes"_s},
        {u"expenses"_s, u"Expenses"_s},
        {u"result"_s, u"Results"_s},
        {u"attendance"_s, u"Attendance"_s},
        {u"schoolfees"_s, u"Fees"_s},
        {u"payment"_s, u"Fees"_s},
    };
    // Lower-cased because the table's keys are and the lookup is case-sensitive.
    const QString segment = firstSegmentOf(descriptor.path).toLower();
    if (const auto found = screens.constFind(segment); found != screens.cend())
        return *found;
    // Reached with a "general" or empty feature only, so an unlisted path gives "General" or an
    // empty text.
    return capitalised(descriptor.feature);
}

QJsonValue snapshotSaying(const QString &summary)
{
    // The key must stay the one summaryOf reads.
    return QJsonObject{{u"summary"_s, summary}};
}

MutationDescriptor describedAs(MutationDescriptor descriptor, const QString &summary)
{
    // Replaces any earlier snapshot, in this copy only.
    descriptor.displaySnapshot = snapshotSaying(summary);
    return descriptor;
}

} // namespace korvex

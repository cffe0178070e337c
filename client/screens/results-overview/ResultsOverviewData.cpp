/*
 * Turns the service's nested result JSON into flat records, and derives from them the groups and
 * texts to be shown. flatten() walks the list and has StudentResult::from() parse each result
 * object; group() then collects the rows by class, session and term. Parsing is lenient: a missing
 * or oddly typed field becomes an empty text, a zero or no value, not an error. The scale
 * functions compare generation times with the last change of the grading scale, and
 * olderScaleLines() works on groups such as group() returns.
 */
#include "ResultsOverviewData.h"

#include <QCollator>
#include <QHash>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

// Numbers are accepted too, so a subclass sent as 2 reads "2". Null, booleans, arrays and objects
// give an empty string.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return {};
}

std::optional<double> numberOf(const QJsonValue &v)
{
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

} // namespace

StudentResult StudentResult::from(const QJsonObject &r, const QString &section)
{
    StudentResult s;
    s.raw = r;
    // The section stands on the enclosing group and not in the result itself, so the caller passes
    // it in.
    s.section = section;
    s.resultId = textOf(r.value(u"resultId"_s));
    s.reference = textOf(r.value(u"resultReference"_s));
    const QJsonObject student = r.value(u"studentInfo"_s).toObject();
    s.studentName = textOf(student.value(u"name"_s));
    s.registrationNumber = textOf(student.value(u"registrationNumber"_s));
    s.classLabel = results::classLabel(r.value(u"classInfo"_s).toObject());
    s.sessionName = textOf(r.value(u"session"_s).toObject().value(u"session"_s));
    s.termName = textOf(r.value(u"term"_s).toObject().value(u"term"_s));
    const QJsonObject info = r.value(u"academicInfo"_s).toObject();
    // A missing average becomes 0 and shows as "0.0%", while a missing position stays unset.
    s.average = numberOf(info.value(u"average"_s)).value_or(0);
    // The cast cuts off a fraction: 2.9 becomes 2.
    if (const auto p = numberOf(info.value(u"position"_s)))
        s.position = int(*p);
    s.rankingMethod = textOf(info.value(u"rankingMethod"_s));
    // A missing or malformed time gives an invalid QDateTime, which gradedBeforeScale() passes
    // over.
    s.generatedAt = QDateTime::fromString(r.value(u"generatedAt"_s).toString(), Qt::ISODateWithMs);
    return s;
}

// An empty or unknown method also gives no position. There is no check for values above 0 here,
// unlike on the card.
std::optional<int> StudentResult::overviewPosition() const
{
    return rankingMethod == u"position"_s ? position : std::nullopt;
}

// A result with position 3 and no ranking method shows "3rd" on the card but a dash in the
// overview.
std::optional<int> StudentResult::cardPosition() const
{
    if (rankingMethod == u"average"_s || !position || *position <= 0)
        return std::nullopt;
    return position;
}

// Made from the visible texts and not from ids, so rows that read the same fall into one group.
QString StudentResult::groupKey() const
{
    return classLabel + u'|' + sessionName + u'|' + termName;
}

QString StudentResult::teacherFeedback() const
{
    return raw.value(u"teacherFeedback"_s).toString();
}

QString StudentResult::headTeacherComment() const
{
    return raw.value(u"headTeacherComment"_s).toString();
}

// Replaces top-level keys and leaves the others alone. The parsed fields are not refreshed, so
// only what is read from raw, such as the two comments, changes.
void StudentResult::mergeComments(const QJsonObject &payload)
{
    for (auto it = payload.begin(); it != payload.end(); ++it)
        raw.insert(it.key(), it.value());
}

namespace results {

QString ordinal(int n)
{
    const int tens = std::abs(n) % 100;
    const int last = std::abs(n) % 10;
    QString suffix = u"th"_s;
    // 11, 12 and 13 keep "th" whatever their last digit: 111 has tens 11 and stays "111th", while
    // 121 has tens 21 and becomes "121st".
    if (tens < 11 || tens > 13) {
        if (last == 1)
            suffix = u"st"_s;
        else if (last == 2)
            suffix = u"nd"_s;
        else if (last == 3)
            suffix = u"rd"_s;
    }
    return QString::number(n) + suffix;
}

QString classLabel(const QJsonObject &classInfo)
{
    const QString code = textOf(classInfo.value(u"code"_s));
    const QString sub = textOf(classInfo.value(u"subclass"_s));
    // The trim covers an empty code: subclass "A" alone gives "A" without a leading space.
    return sub.isEmpty() ? code : (code + u' ' + sub).trimmed();
}

// Missing lists read as empty arrays and add nothing; entries that are not objects are skipped.
QList<StudentResult> flatten(const QJsonArray &sectionGroups)
{
    QList<StudentResult> rows;
    for (const QJsonValue &g : sectionGroups) {
        const QJsonObject group = g.toObject();
        const QString section = textOf(group.value(u"section"_s));
        for (const QJsonValue &c : group.value(u"classes"_s).toArray())
            for (const QJsonValue &r : c.toObject().value(u"results"_s).toArray())
                if (r.isObject())
                    rows.append(StudentResult::from(r.toObject(), section));
    }
    return rows;
}

QList<ClassResultGroup> group(const QList<StudentResult> &rows)
{
    QList<ClassResultGroup> groups;
    // Holds positions in groups, not pointers, because appending may move the elements.
    QHash<QString, qsizetype> index;
    for (const StudentResult &r : rows) {
        const QString key = r.groupKey();
        auto it = index.find(key);
        if (it == index.end()) {
            // The size is read before the append, so it is the index the new group is about to
            // get.
            it = index.insert(key, groups.size());
            groups.append(ClassResultGroup{key, r.classLabel, r.sessionName, r.termName, {}});
        }
        groups[*it].results.append(r);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (ClassResultGroup &g : groups)
        std::stable_sort(g.results.begin(), g.results.end(), [&](const StudentResult &a, const StudentResult &b) {
            // Ties go on to the name, and the stable sort keeps the incoming order when the names
            // compare equal too.
            const int pa = a.position.value_or(9999), pb = b.position.value_or(9999);
            if (pa != pb)
                return pa < pb;
            return collator.compare(a.studentName, b.studentName) < 0;
        });
    return groups;
}

QString percent(double value)
{
    return QString::number(value, 'f', 1) + u'%';
}

QString mark(const QJsonValue &value)
{
    // Ten significant digits drop trailing zeros and binary noise: 72.0 prints "72" and 0.1 + 0.2
    // prints "0.3". A zero is a real mark and prints "0", not a dash.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 10);
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return value.toString().trimmed();
    return u"—"_s;
}

QDateTime scaleChangedAt(const QJsonValue &schoolSettings)
{
    return QDateTime::fromString(schoolSettings.toObject().value(u"gradeBandsUpdatedAt"_s).toString(),
                                 Qt::ISODateWithMs);
}

// A result generated at the very moment of the change counts as following the new scale. An
// invalid change time gives no answer at all.
std::optional<QDateTime> gradedBeforeScale(const QList<StudentResult> &list, const QDateTime &changedAt)
{
    std::optional<QDateTime> earliest;
    if (!changedAt.isValid())
        return earliest;
    for (const StudentResult &r : list)
        if (r.generatedAt.isValid() && r.generatedAt < changedAt && (!earliest || r.generatedAt < *earliest))
            earliest = r.generatedAt;
    return earliest;
}

QString olderScaleText(const QDateTime &generatedAt)
{
    // The day is that of the user's time zone: 23:30 UTC already reads as the next day one hour
    // further east.
    return u"graded with the scale in force on "_s + generatedAt.toLocalTime().date().toString(u"d MMM yyyy"_s) +
           u"; generate again to apply the new scale"_s;
}

QStringList olderScaleLines(const QList<ClassResultGroup> &groups, const QDateTime &changedAt)
{
    // Keyed by period and date, in order of first appearance.
    QStringList keys;
    // Classes of one term graded on different days have different keys, so they end up on separate
    // lines.
    QHash<QString, QStringList> classes;
    QHash<QString, QString> heads;
    for (const ClassResultGroup &g : groups) {
        const auto when = gradedBeforeScale(g.results, changedAt);
        if (!when)
            continue;
        const QString head = g.sessionName + u" · "_s + g.termName;
        const QString key = head + u'|' + olderScaleText(*when);
        if (!classes.contains(key)) {
            keys.append(key);
            heads.insert(key, head);
        }
        classes[key].append(g.classLabel.isEmpty() ? u"Class"_s : g.classLabel);
    }
    QStringList lines;
    // The key carries the finished sentence after its first '|', and section() takes it back from
    // there. This relies on the session and term names holding no '|'.
    for (const QString &key : std::as_const(keys))
        lines.append(heads.value(key) + u", "_s + classes.value(key).join(u", "_s) + u": "_s + key.section(u'|', 1) +
                     u'.');
    return lines;
}

} // namespace results

} // namespace korvex

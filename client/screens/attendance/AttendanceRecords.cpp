#include "AttendanceRecords.h"

#include "data/Json.h"
#include "screens/academic-common/SavedClassList.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace korvex::attendance {

using namespace Qt::Literals::StringLiterals;

QString statusLabel(const QString &status)
{
    if (status == u"present")
        return u"Present"_s;
    if (status == u"late")
        return u"Late"_s;
    if (status == u"absent")
        return u"Absent"_s;
    if (status == u"excused")
        return u"Excused"_s;
    return {};
}

QString statusForKey(const QString &keyText)
{
    const QString k = keyText.toLower();
    if (k == u"p")
        return u"present"_s;
    if (k == u"l")
        return u"late"_s;
    if (k == u"a")
        return u"absent"_s;
    if (k == u"e")
        return u"excused"_s;
    return {};
}

QJsonArray flattenArms(const QJsonValue &body)
{
    QJsonArray arms;
    for (const QJsonValue &item : json::member(body, u"data"_s).toArray()) {
        const QJsonValue classes = json::member(item, u"classes"_s);
        if (classes.isArray()) {
            for (const QJsonValue &arm : classes.toArray())
                arms.append(arm);
        } else if (item.isObject()) {
            arms.append(item);
        }
    }
    return arms;
}

QDate schoolToday()
{
    return schoolDateAt(QDateTime::currentDateTimeUtc());
}

QDate schoolDateAt(const QDateTime &moment)
{
    return moment.toLocalTime().date();
}

namespace {

QString idText(const QJsonValue &v)
{
    if (v.isObject())
        return json::toText(v.toObject().value(u"_id"_s));
    if (v.isString() || v.isDouble())
        return json::toText(v);
    return {};
}

} // namespace

bool isExactRegister(const QJsonObject &body, const QString &armId, const QString &date)
{
    if (body.value(u"_offlineApproximate"_s).toBool())
        return false;
    const QJsonValue data = body.value(u"data"_s);
    if (!data.isObject())
        return false;
    const QJsonObject reg = data.toObject();
    return idText(reg.value(u"class"_s)) == armId && reg.value(u"date"_s).toString() == date;
}

Register registerFromBody(const QJsonObject &body)
{
    Register r;
    const QJsonObject reg = body.value(u"data"_s).toObject();
    for (const QJsonValue &v : reg.value(u"students"_s).toArray()) {
        const QJsonObject s = v.toObject();
        const QString status = s.value(u"status"_s).toString();
        r.rows.append({json::toText(s.value(u"studentId"_s)), s.value(u"name"_s).toString(),
                       s.value(u"registrationNumber"_s).toString(), kStatuses.contains(status) ? status : QString()});
    }
    r.taken = reg.value(u"taken"_s).toBool();
    r.takenAt = reg.value(u"takenAt"_s).toString();
    r.offline = body.value(u"_fromOfflineCache"_s).toBool();
    r.cachedAt = r.offline ? body.value(u"_cachedAt"_s).toString() : QString();
    return r;
}

Register registerFromStudentList(const QJsonValue &cachedList, const QString &armId)
{
    Register r;
    r.offline = true;
    r.builtFromStudents = true;
    const savedclasslist::ClassList list = savedclasslist::studentsOfArm(cachedList, armId);
    r.maybePartial = list.maybePartial;
    r.schoolSize = list.schoolSize;
    r.listSize = list.listSize;
    for (const QJsonObject &s : list.students)
        r.rows.append({json::toText(s.value(u"_id"_s)), savedclasslist::fullName(s),
                       s.value(u"registrationNumber"_s).toString(), QString()});
    return r;
}

Counts countMarks(const QList<RegisterRow> &rows)
{
    Counts c;
    for (const RegisterRow &row : rows) {
        if (row.status == u"present")
            ++c.present;
        else if (row.status == u"late")
            ++c.late;
        else if (row.status == u"absent")
            ++c.absent;
        else if (row.status == u"excused")
            ++c.excused;
        else
            ++c.unmarked;
    }
    return c;
}

QString statusLine(bool taken, const Counts &c)
{
    const QString head = taken ? u"Register already taken for this day."_s : u"Register not taken yet for this day."_s;
    return head + u" · "_s +
           u"%1 present · %2 late · %3 absent · %4 excused"_s.arg(c.present).arg(c.late).arg(c.absent).arg(c.excused);
}

QJsonArray recordsOf(const QList<RegisterRow> &rows)
{
    QJsonArray records;
    for (const RegisterRow &row : rows)
        records.append(QJsonObject{{u"studentId"_s, row.studentId}, {u"status"_s, row.status}});
    return records;
}

Range defaultRange(const QDate &today)
{
    return {today.addDays(-29), today};
}

bool acceptsFrom(const Range &range, const QDate &from)
{
    return from.isValid() && from <= range.to;
}

bool acceptsTo(const Range &range, const QDate &to, const QDate &today)
{
    return to.isValid() && to >= range.from && to <= today;
}

QList<SummaryRow> summaryFromBody(const QJsonObject &body)
{
    QList<SummaryRow> rows;
    for (const QJsonValue &v : body.value(u"data"_s).toObject().value(u"students"_s).toArray()) {
        const QJsonObject s = v.toObject();
        SummaryRow row{json::toText(s.value(u"studentId"_s)), s.value(u"name"_s).toString(),
                       s.value(u"registrationNumber"_s).toString(), 0, 0, 0, 0, std::nullopt};
        row.present = int(json::toNumber(s.value(u"present"_s)));
        row.late = int(json::toNumber(s.value(u"late"_s)));
        row.absent = int(json::toNumber(s.value(u"absent"_s)));
        row.excused = int(json::toNumber(s.value(u"excused"_s)));
        if (json::present(s.value(u"attendanceRate"_s)))
            row.rate = json::toNumber(s.value(u"attendanceRate"_s));
        rows.append(row);
    }
    return rows;
}

QString rateText(const std::optional<double> &rate)
{
    if (!rate || std::isnan(*rate))
        return u"—"_s;
    return json::toText(QJsonValue(*rate)) + u"%"_s;
}

QList<SummaryBar> summaryBars(const QList<SummaryRow> &rows)
{
    QList<SummaryBar> bars;
    QStringList regNumbers;
    QHash<QString, int> uses;
    for (const SummaryRow &row : rows) {
        if (!row.rate)
            continue;
        const QStringList parts = row.name.split(u' ', Qt::SkipEmptyParts);
        QString label = parts.value(0);
        if (parts.size() > 1)
            label += u' ' + parts.last().left(1).toUpper() + u'.';
        if (label.isEmpty())
            label = row.registrationNumber;
        QString who = row.name.isEmpty() ? row.registrationNumber : row.name;
        if (!row.name.isEmpty() && !row.registrationNumber.isEmpty())
            who += u" ("_s + row.registrationNumber + u')';
        bars.append({label, who + u": "_s + rateText(row.rate), *row.rate});
        regNumbers.append(row.registrationNumber);
        ++uses[label.toCaseFolded()];
    }
    for (qsizetype i = 0; i < bars.size(); ++i) {
        SummaryBar &bar = bars[i];
        if (uses.value(bar.label.toCaseFolded()) > 1 && !regNumbers.at(i).isEmpty() && bar.label != regNumbers.at(i))
            bar.label += u" ("_s + regNumbers.at(i) + u')';
    }
    return bars;
}

} // namespace korvex::attendance

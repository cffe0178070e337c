/*
 * Turns the JSON entries of an activity log into what a log list shows: labels, author, local
 * time, search hits and groups by day. The functions hold no state and leave the entries they are
 * given unchanged. Time stamps are read in one place and turned into a text key for their local
 * day, and grouping compares those keys rather than dates. Missing or oddly typed fields read as
 * empty text, so an incomplete entry still gets a line.
 */
#include "ActivityRecords.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

namespace korvex::activity {

namespace {
// Reads the stamp with milliseconds first, then without. A stamp marked as UTC moves to this
// computer's zone, so its day can change: "2024-03-05T23:30:00Z" is 00:30 on 6 March at UTC+1.
// Unreadable text stays an invalid date and time, which callers must expect.
QDateTime localTime(const QString &iso)
{
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(iso, Qt::ISODate);
    return t.toLocalTime();
}

// The C locale keeps the day and month names English whatever the computer's language. Unreadable
// days share one key, so their entries end up in one group instead of being dropped.
QString keyOf(const QDate &day)
{
    return day.isValid() ? QLocale::c().toString(day, QStringLiteral("ddd MMM dd yyyy")) : QStringLiteral("Invalid Date");
}
} // namespace

QStringList moduleValues()
{
    return {"auth", "staff", "student", "class", "subject", "fees", "result", "exam", "expense", "session", "term"};
}

QString moduleLabel(const QString &module)
{
    // The copy is needed because replace() changes the string it is called on.
    return QString(module).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString badgeOf(const QString &module)
{
    // Only the comparison ignores case. A module without a badge of its own goes to moduleLabel
    // with its original capitals, so "Class_Room" becomes "Class Room".
    const QString m = module.toLower();
    if (m == QLatin1String("result") || m == QLatin1String("exam"))
        return QStringLiteral("Results");
    if (m == QLatin1String("fees") || m == QLatin1String("school_fees_payment") || m == QLatin1String("expense"))
        return QStringLiteral("Finance");
    if (m == QLatin1String("student"))
        return QStringLiteral("Students");
    if (m == QLatin1String("school_settings") || m == QLatin1String("exam_settings"))
        return QStringLiteral("Settings");
    if (m == QLatin1String("auth"))
        return QStringLiteral("Authentication");
    return moduleLabel(module);
}

QString author(const QJsonObject &entry)
{
    // When userId is not an object, toObject() gives an empty one and the author falls back to
    // "Staff".
    const QJsonObject user = entry.value(QLatin1String("userId")).toObject();
    QString first = user.value(QLatin1String("firstName")).toString();
    if (first.isEmpty())
        first = QStringLiteral("Staff");
    QString text = first + QLatin1Char(' ') + user.value(QLatin1String("surname")).toString();
    const QString role = user.value(QLatin1String("staffType")).toString();
    // Trimmed before the role is added, so a missing surname leaves "Staff (Bursar)" with one
    // space and not two.
    text = text.trimmed();
    if (!role.isEmpty())
        text += QStringLiteral(" (") + role + QLatin1Char(')');
    return text;
}

QString timeOf(const QString &iso)
{
    const QDateTime t = localTime(iso);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

bool isSuccess(const QJsonObject &entry)
{
    // The match is exact, so a missing status or "Success" with a capital does not count as
    // success.
    return entry.value(QLatin1String("status")).toString() == QLatin1String("success");
}

QString dayKey(const QString &iso)
{
    return keyOf(localTime(iso).date());
}

QList<QJsonObject> searched(const QList<QJsonObject> &entries, const QString &search)
{
    // Both sides are lowered, which makes the search ignore case. An empty search keeps the whole
    // list.
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return entries;
    QList<QJsonObject> out;
    for (const QJsonObject &e : entries) {
        const QString surname =
            e.value(QLatin1String("userId")).toObject().value(QLatin1String("surname")).toString().toLower();
        if (e.value(QLatin1String("details")).toString().toLower().contains(needle) ||
            e.value(QLatin1String("action")).toString().toLower().contains(needle) ||
            (!surname.isEmpty() && surname.contains(needle)))
            out.append(e);
    }
    return out;
}

QList<DayGroup> groupByDay(const QList<QJsonObject> &entries, const QDate &today)
{
    // Today and yesterday become keys too, so each entry needs only a text comparison. addDays
    // crosses month ends: for 1 March 2024, yesterday is 29 February.
    const QString todayKey = keyOf(today);
    const QString yesterdayKey = keyOf(today.addDays(-1));
    QList<DayGroup> groups;
    // Maps a day key to its position in groups. A position stays right when append moves the
    // list's storage, where a pointer would not. Entries from Tuesday, Monday and Tuesday give two
    // groups, the first holding the first and third entry.
    QHash<QString, int> at;
    for (const QJsonObject &e : entries) {
        const QString key = dayKey(e.value(QLatin1String("createdAt")).toString());
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            found = at.insert(key, int(groups.size()));
            groups.append({key == todayKey       ? QStringLiteral("Today")
                           : key == yesterdayKey ? QStringLiteral("Yesterday")
                                                 : key,
                           {}});
        }
        groups[*found].entries.append(e);
    }
    return groups;
}

} // namespace korvex::activity

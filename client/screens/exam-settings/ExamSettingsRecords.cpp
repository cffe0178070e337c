/*
 * Turns the service's JSON into records and choices, and converts dates between wire text,
 * instants and display text. The readers are lenient: a missing or wrongly typed part becomes an
 * empty value, and one bad entry does not spoil a list. Dates stay raw JSON in PortalWindow, so
 * the table and the dialog each parse them when needed.
 */
#include "ExamSettingsRecords.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The name inside a referenced record ({_id, term: "1st"}), or empty for a bare id or nothing.
QString nameIn(const QJsonValue &ref, const QString &key)
{
    return ref.isObject() ? json::toText(ref.toObject().value(key)).trimmed() : QString();
}

QJsonArray arrayOf(const QJsonValue &body, const QString &key)
{
    const QJsonValue v = json::member(body, key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

// A session or term of a list: its id, its name under nameKey, and its status.
PeriodChoice choiceFrom(const QJsonObject &o, const QString &nameKey)
{
    PeriodChoice c;
    c.id = json::toText(o.value(u"_id"_s));
    c.name = json::toText(o.value(nameKey));
    c.status = o.value(u"status"_s).toString();
    return c;
}

} // namespace

// A value that is not an object reads as an empty one, giving a closed portal with no dates.
PortalWindow PortalWindow::fromJson(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    PortalWindow w;
    w.isOpen = o.value(u"isOpen"_s).toBool();
    w.openDate = o.value(u"openDate"_s);
    w.closeDate = o.value(u"closeDate"_s);
    return w;
}

ExamSettingsRecord ExamSettingsRecord::fromJson(const QJsonObject &o)
{
    ExamSettingsRecord r;
    r.id = json::toText(o.value(u"_id"_s));
    r.termName = nameIn(o.value(u"term"_s), u"term"_s);
    r.sessionName = nameIn(o.value(u"session"_s), u"session"_s);
    r.ca = PortalWindow::fromJson(o.value(u"ca"_s));
    r.exam = PortalWindow::fromJson(o.value(u"exam"_s));
    return r;
}

// The list may sit under either key. If what is found is not an array, the result is empty, and
// entries that are not objects are skipped.
QList<ExamSettingsRecord> ExamSettingsRecord::listFrom(const QJsonValue &body)
{
    const QJsonValue items = json::firstTruthy({json::member(body, u"data"_s), json::member(body, u"examSettings"_s)});
    QList<ExamSettingsRecord> out;
    for (const QJsonValue &v : items.toArray()) {
        if (v.isObject())
            out.append(fromJson(v.toObject()));
    }
    return out;
}

QList<PeriodChoice> sessionChoicesFrom(const QJsonValue &body)
{
    QList<PeriodChoice> out;
    for (const QJsonValue &v : arrayOf(body, u"sessions"_s)) {
        const PeriodChoice c = choiceFrom(v.toObject(), u"session"_s);
        // An entry without an id is dropped, because the dialog uses an empty id for its "Select
        // session" item.
        if (!c.id.isEmpty())
            out.append(c);
    }
    return out;
}

QList<PeriodChoice> termChoicesFrom(const QJsonValue &body)
{
    QList<PeriodChoice> out;
    for (const QJsonValue &v : arrayOf(body, u"terms"_s)) {
        const QJsonObject o = v.toObject();
        PeriodChoice c = choiceFrom(o, u"term"_s);
        const QJsonValue session = o.value(u"session"_s);
        if (session.isObject()) {
            c.sessionId = json::toText(session.toObject().value(u"_id"_s));
            c.sessionName = json::toText(session.toObject().value(u"session"_s));
        } else if (session.isString()) {
            // The service names the session here; some answers give its id instead, so both are tried.
            c.sessionName = session.toString();
        }
        // A separate sessionId field counts only if the session object gave no id.
        if (c.sessionId.isEmpty() && o.value(u"sessionId"_s).isString())
            c.sessionId = o.value(u"sessionId"_s).toString();
        if (!c.id.isEmpty())
            out.append(c);
    }
    return out;
}

// A term fits when no session is chosen or when it names none itself. Otherwise its id or name
// must match exactly; the name is also compared with the session's id, since termChoicesFrom
// stores a plain string as the name even when it is an id.
bool termBelongsTo(const PeriodChoice &term, const PeriodChoice *session)
{
    if (!session)
        return true;
    if (term.sessionId.isEmpty() && term.sessionName.isEmpty())
        return true;
    if (!term.sessionId.isEmpty() && term.sessionId == session->id)
        return true;
    return !term.sessionName.isEmpty() && (term.sessionName == session->name || term.sessionName == session->id);
}

// Returns an invalid date for empty or unreadable text, which callers must check for.
QDateTime parseInstant(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    return d;
}

// Gives local time in US English whatever the computer's language: "2025-01-05T08:00:00Z" shows as
// "Jan 05, 2025, 09:00" at UTC+1. Missing or blank values read "Not set", and text that is no date
// is shown as it came.
QString portalDateText(const QJsonValue &value)
{
    if (!json::present(value) || (value.isString() && value.toString().trimmed().isEmpty()))
        return u"Not set"_s;
    const QString text = json::toText(value);
    const QDateTime instant = value.isString() ? parseInstant(text) : QDateTime();
    if (!instant.isValid())
        return text;
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(instant.toLocalTime(), u"MMM dd, yyyy, HH:mm"_s);
}

// Always UTC with milliseconds: 09:30 local time at UTC+1 ends in "T08:30:00.000Z".
QString wireInstant(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace korvex

/*
 * Functions without state of their own that read, choose and check the JSON of periods, arms,
 * sessions and terms. Periods are addressed by their index in the whole array: periodsOf and
 * clashingPositions give out such indexes and removedAt takes one. periodProblem,
 * clashingPositions and clashProblem rest on the same two tests, endsAfterStart and overlap, so
 * they agree on what a clash is. Terms are tied to a session by termOfSession and compared with
 * each other through termNumber.
 */
#include "TimetableRecords.h"

#include "data/Json.h"

#include <algorithm>

namespace korvex::timetable {

using namespace Qt::Literals::StringLiterals;

namespace {
QString idOf(const QJsonValue &v)
{
    return json::toText(json::member(v, u"_id"_s));
}
} // namespace

QList<DayPeriod> periodsOf(const QJsonArray &periods, const QString &day)
{
    QList<DayPeriod> out;
    for (int i = 0; i < periods.size(); ++i) {
        const QJsonObject s = periods.at(i).toObject();
        if (s.value(u"dayOfWeek"_s).toString() != day)
            continue;
        // i is the index in the unfiltered array, so it stays right after the sort and can be
        // given to removedAt.
        out.append({i, s.value(u"subject"_s).toObject().value(u"subjectName"_s).toString(),
                    s.value(u"startTime"_s).toString(), s.value(u"endTime"_s).toString()});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DayPeriod &a, const DayPeriod &b) { return a.startTime < b.startTime; });
    return out;
}

QJsonArray removedAt(const QJsonArray &periods, int position)
{
    QJsonArray out = periods;
    if (position >= 0 && position < out.size())
        out.removeAt(position);
    return out;
}

QJsonObject newPeriod(const QString &day, const QString &start, const QString &end, const QString &subjectName)
{
    return QJsonObject{{u"dayOfWeek"_s, day},
                       {u"startTime"_s, start},
                       {u"endTime"_s, end},
                       {u"subject"_s, QJsonObject{{u"subjectName"_s, subjectName}}}};
}

QJsonArray slotsOf(const QJsonValue &body)
{
    const QJsonArray data = json::member(body, u"data"_s).toArray();
    if (data.isEmpty())
        return {};
    return json::member(data.first(), u"timeSlots"_s).toArray();
}

QJsonArray armsOfSection(const QJsonArray &arms, const QString &sectionId)
{
    if (sectionId.isEmpty())
        return arms;
    QJsonArray out;
    for (const QJsonValue &v : arms) {
        const QJsonValue section = json::member(v, u"section"_s);
        if (section.isObject() && idOf(section) == sectionId)
            out.append(v);
    }
    return out;
}

int termNumber(const QString &name)
{
    // Brings the name to one form first: "  2nd   Term " becomes "2nd Term", then "2nd term", then
    // "2nd".
    const QString n = name.simplified().toLower().remove(u" term"_s);
    if (n == u"1st" || n == u"first" || n == u"1")
        return 1;
    if (n == u"2nd" || n == u"second" || n == u"2")
        return 2;
    if (n == u"3rd" || n == u"third" || n == u"3")
        return 3;
    return 0;
}

QString termLabel(const QString &term)
{
    switch (termNumber(term)) {
    case 1:
        return u"First Term"_s;
    case 2:
        return u"Second Term"_s;
    case 3:
        return u"Third Term"_s;
    default:
        return term;
    }
}

namespace {

// Compares ids when a session id is given and the term has a `sessionId`, which may be the id
// itself or an object holding `_id`. Otherwise the session's name is compared, again as plain text
// or inside an object.
bool termOfSession(const QJsonObject &t, const QString &sessionId, const QString &sessionName)
{
    const QJsonValue s = t.value(u"sessionId"_s);
    if (!sessionId.isEmpty() && json::present(s))
        return json::toText(s.isObject() ? s.toObject().value(u"_id"_s) : s) == sessionId;
    const QJsonValue named = t.value(u"session"_s);
    return (named.isObject() ? named.toObject().value(u"session"_s).toString() : named.toString()) == sessionName;
}

} // namespace

QJsonArray termsOfSession(const QJsonArray &terms, const QJsonObject &session)
{
    if (session.isEmpty())
        return terms;
    QJsonArray out;
    for (const QJsonValue &v : terms) {
        if (termOfSession(v.toObject(), idOf(session), session.value(u"session"_s).toString()))
            out.append(v);
    }
    // Terms that name no session (an older service) are all offered rather than none.
    return out.isEmpty() ? terms : out;
}

QString preselectTerm(const QJsonArray &terms, const QString &currentTerm, const QJsonObject &session)
{
    if (terms.isEmpty())
        return {};
    const QString sessionId = idOf(session);
    const QString sessionName = session.value(u"session"_s).toString();
    const auto sameTerm = [&](const QJsonObject &t) {
        const QString name = t.value(u"term"_s).toString();
        if (currentTerm.isEmpty())
            return false;
        if (name == currentTerm)
            return true;
        const int n = termNumber(name);
        // Two unknown names would both be 0 and count as the same term, hence the test against 0.
        // "2nd" and "Second Term" both give 2 and match.
        return n != 0 && n == termNumber(currentTerm);
    };
    const auto inSession = [&](const QJsonObject &t) { return termOfSession(t, sessionId, sessionName); };
    for (const QJsonValue &v : terms) {
        if (sameTerm(v.toObject()) && inSession(v.toObject()))
            return idOf(v);
    }
    for (const QJsonValue &v : terms) {
        if (sameTerm(v.toObject()))
            return idOf(v);
    }
    return idOf(terms.first());
}

QString preselectSession(const QJsonArray &sessions, const QString &currentSession)
{
    if (sessions.isEmpty())
        return {};
    for (const QJsonValue &v : sessions) {
        // Without the test for empty text, a session entry that has no name would match a current
        // session that is not set.
        if (!currentSession.isEmpty() && json::member(v, u"session"_s).toString() == currentSession)
            return idOf(v);
    }
    return idOf(sessions.first());
}

namespace {

QString text(const QJsonObject &period, const char *key)
{
    return period.value(QLatin1String(key)).toString();
}

QString describe(const QJsonObject &p)
{
    // The single arg call fills in the three texts together, so a "%1" inside a subject's name is
    // not itself replaced.
    return QStringLiteral("%1 (%2 - %3)")
        .arg(p.value(QStringLiteral("subject")).toObject().value(QStringLiteral("subjectName")).toString(),
             text(p, "startTime"), text(p, "endTime"));
}

// Times are HH:MM, which order as text.
bool endsAfterStart(const QJsonObject &p)
{
    // Strict, so a period that ends when it starts fails, and so does one with both times missing,
    // as both read as empty text.
    return text(p, "endTime") > text(p, "startTime");
}

bool overlap(const QJsonObject &a, const QJsonObject &b)
{
    // Both comparisons are strict, so periods that merely touch do not overlap: for 08:00-08:40
    // and 08:40-09:20 the test 08:40 < 08:40 fails. For 08:00-08:40 and 08:30-09:10 both tests
    // hold.
    return text(a, "dayOfWeek") == text(b, "dayOfWeek") && text(a, "startTime") < text(b, "endTime") &&
           text(b, "startTime") < text(a, "endTime");
}

} // namespace

QString periodProblem(const QJsonArray &periods, const QJsonObject &period)
{
    // Comes first because overlap can miss a reversed period: 10:00-09:00 against 09:15-09:45
    // fails at 09:15 < 09:00 and would pass as free.
    if (!endsAfterStart(period))
        return QStringLiteral("The period must end after it starts.");
    for (const QJsonValue &v : periods) {
        if (overlap(v.toObject(), period))
            return QStringLiteral("This period overlaps %1 on %2.")
                .arg(describe(v.toObject()), text(period, "dayOfWeek"));
    }
    return {};
}

QList<int> clashingPositions(const QJsonArray &periods)
{
    QList<int> out;
    for (int i = 0; i < periods.size(); ++i) {
        const QJsonObject p = periods.at(i).toObject();
        bool clash = !endsAfterStart(p);
        // Looks at earlier and later entries alike, so both periods of an overlapping pair are
        // listed. The period itself is left out, since a valid one overlaps itself.
        for (int j = 0; j < periods.size() && !clash; ++j)
            clash = j != i && overlap(p, periods.at(j).toObject());
        if (clash)
            out.append(i);
    }
    return out;
}

QString clashProblem(const QJsonArray &periods)
{
    for (int i = 0; i < periods.size(); ++i) {
        const QJsonObject p = periods.at(i).toObject();
        if (!endsAfterStart(p))
            return QStringLiteral("%1 on %2 ends before it starts. Remove it (marked in red) before saving.")
                .arg(describe(p), text(p, "dayOfWeek"));
        // Starts after i because pairs with an earlier entry were tested in that entry's turn. The
        // first problem found is the one reported.
        for (int j = i + 1; j < periods.size(); ++j) {
            if (overlap(p, periods.at(j).toObject()))
                return QStringLiteral("%1 and %2 overlap on %3. Remove one (marked in red) before saving.")
                    .arg(describe(p), describe(periods.at(j).toObject()), text(p, "dayOfWeek"));
        }
    }
    return {};
}

} // namespace korvex::timetable

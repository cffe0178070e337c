#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::timetable {

// The school week the grid shows, in order.
inline const QStringList kDays = {QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                  QStringLiteral("Thursday"), QStringLiteral("Friday")};

// One period of a day as the grid shows it, with its position in the whole list (periods of days
// the grid does not show included), which is how it is removed.
struct DayPeriod {
    int position = -1;
    QString subjectName;
    QString startTime, endTime;
};

// The periods of a day, sorted by start time compared as text (which orders HH:MM correctly); equal
// start times keep their list order.
QList<DayPeriod> periodsOf(const QJsonArray &periods, const QString &day);
// The list without the entry at `position`; unchanged when it is out of range.
QJsonArray removedAt(const QJsonArray &periods, int position);
QJsonObject newPeriod(const QString &day, const QString &start, const QString &end, const QString &subjectName);
// Why `period` cannot join `periods`: it ends before it starts (or when it starts), or it overlaps a
// period of the same day (back to back is fine). Empty when it fits.
QString periodProblem(const QJsonArray &periods, const QJsonObject &period);
// The positions of periods that end before they start or overlap another of their day.
QList<int> clashingPositions(const QJsonArray &periods);
// The sentence that keeps a list with clashes from being saved; empty when there are none.
QString clashProblem(const QJsonArray &periods);
// The periods of a /timetable/get answer: the first element of `data`, its `timeSlots`.
QJsonArray slotsOf(const QJsonValue &body);

// The arms offered for a section: those whose `section` is an object with the section's `_id`; all
// arms while no section is chosen.
QJsonArray armsOfSection(const QJsonArray &arms, const QString &sectionId);
// "2nd", "Second Term", "second" and "2nd Term" name one term: its number 1..3, or 0 when unknown.
int termNumber(const QString &name);
// The term to preselect: the one of the chosen session whose name or display name is the current
// term's; else the current term's in any session; else the first. Empty when there are no terms.
QString preselectTerm(const QJsonArray &terms, const QString &currentTerm, const QJsonObject &session);
// The terms of one session, which the term choice offers once that session is chosen.
QJsonArray termsOfSession(const QJsonArray &terms, const QJsonObject &session);
// The session whose `session` is the current session's name, else the first.
QString preselectSession(const QJsonArray &sessions, const QString &currentSession);
// "Second Term" for "2nd"; the text itself when it is not one of the three.
QString termLabel(const QString &term);

} // namespace korvex::timetable

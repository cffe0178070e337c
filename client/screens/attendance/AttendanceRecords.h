#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex::attendance {

// The four marks of a register, in the order of their buttons.
inline const QStringList kStatuses = {QStringLiteral("present"), QStringLiteral("late"), QStringLiteral("absent"),
                                      QStringLiteral("excused")};
QString statusLabel(const QString &status); // "Present", ...; empty for an unknown value
// The mark a key types: P, L, A, E (either case); empty for any other key text.
QString statusForKey(const QString &keyText);

// The class arms of a /class answer: every group's `classes`, and an item without such a list as an
// arm itself.
QJsonArray flattenArms(const QJsonValue &body);

// The school's today: the calendar date of this computer's time zone, which is the school's. (The
// UTC date would still be yesterday between midnight and one o'clock in Lagos.)
QDate schoolToday();
QDate schoolDateAt(const QDateTime &moment);

struct RegisterRow {
    QString studentId;
    QString name;
    QString registrationNumber;
    QString status; // "" when unmarked
};

// A register as the screen holds it.
struct Register {
    QList<RegisterRow> rows;
    bool taken = false;
    QString takenAt;        // when it was last saved, as the service said; empty when it did not say
    bool offline = false;   // from the offline cache, or built from the cached student list
    QString cachedAt;       // the exact offline copy's time; empty otherwise
    bool builtFromStudents = false;
    bool maybePartial = false; // built from a student list that may not hold the whole school
    int listSize = 0;          // students in that list
    int schoolSize = 0;        // students the service said the school has, when it said so (else 0)
};

// Whether a register answer is the register of this class on this day, and not another request's
// cached answer standing in for it.
bool isExactRegister(const QJsonObject &body, const QString &armId, const QString &date);
// The register the service (or the exact offline copy) answered.
Register registerFromBody(const QJsonObject &body);
// An empty register of the arm's active students, from a cached copy of the student list: either a
// body with `students` (and `total`/`pagination` telling whether it is the whole school) or the
// directory's bare list.
Register registerFromStudentList(const QJsonValue &cachedList, const QString &armId);

struct Counts {
    int present = 0, late = 0, absent = 0, excused = 0, unmarked = 0;
};
Counts countMarks(const QList<RegisterRow> &rows);
// "Register already taken for this day. · 3 present · 1 late · 0 absent · 0 excused"
QString statusLine(bool taken, const Counts &counts);
// The records of a save, one per row in row order.
QJsonArray recordsOf(const QList<RegisterRow> &rows);

// The summary's range: From never after To; To never before From nor after today. A date that
// breaks a rule is refused (the field keeps its value); a cleared field keeps its value too.
struct Range {
    QDate from, to;
};
Range defaultRange(const QDate &today); // today minus 29 days .. today
bool acceptsFrom(const Range &range, const QDate &from);
bool acceptsTo(const Range &range, const QDate &to, const QDate &today);

struct SummaryRow {
    QString studentId, name, registrationNumber;
    int present = 0, late = 0, absent = 0, excused = 0;
    std::optional<double> rate; // percent, as the service gave it
};
QList<SummaryRow> summaryFromBody(const QJsonObject &body);
QString rateText(const std::optional<double> &rate); // "93.3%" or "—"

// One bar of the summary chart.
struct SummaryBar {
    QString label;   // the first name and the initial of the last ("Halima B.")
    QString tooltip; // "<name> (<registration number>): <rate>"
    double value = 0;
};
// The bars of the students with a rate, in the rows' order. A short label that two students would
// share carries the registration number as well, so that every bar can be told apart.
QList<SummaryBar> summaryBars(const QList<SummaryRow> &rows);

} // namespace korvex::attendance

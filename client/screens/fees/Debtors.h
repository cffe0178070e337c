#pragma once

#include "kit/Money.h"
#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace korvex::debtors {

// What the list is for: one session and term, one section, and optionally one class arm of it.
struct Choice {
    QString sessionId, termId, sectionId;
    QString classId; // empty: the whole section
};

// One enrolled student's term: the fee the section's schedule sets, what the successful payments came
// to, the late penalty once the due date has passed without the fee paid in full by that day (the
// school's day of each payment), and what is left (negative when overpaid).
struct Line {
    QString studentId;
    QString name;
    QString registrationNumber;
    QString classId;
    QString classLabel;
    Kobo fee = 0;
    Kobo paid = 0;
    Kobo penalty = 0;
    Kobo balance = 0;
    bool hasSchedule = false;
};

struct Result {
    QList<Line> lines; // highest balance first, then by name
    Kobo fee = 0, paid = 0, penalty = 0, balance = 0;
    int owing = 0;   // students with a balance above zero
    QString dueDate; // the schedule's due date (YYYY-MM-DD), empty without a schedule
    bool hasSchedule = false;
};

// Computed on this computer from the three lists the service already gives (as the device holds them):
// GET /schoolfees, GET /payment/get-all-school-fees-transaction and GET /student. A payment counts for
// its student whichever class or section schedule it was made against, as long as it is for the chosen
// session and term, so a student moved between classes keeps what was paid.
Result compute(const QJsonArray &schedules, const QJsonArray &transactions, const QJsonArray &students,
               const Choice &choice, const QDate &asOf);

// Lines of one class arm (empty: all).
Result onlyClass(const Result &all, const QString &classId);

// "JSS 1 A" from a class arm object {code, subclass}.
QString classLabelOf(const QJsonValue &arm);

PrintDocument document(const Result &result, const QString &schoolName, const QString &choiceText,
                       const QString &sourceText);
WorkbookRows workbookRows(const Result &result);
const ColumnKinds &workbookKinds();
inline const QString kSheetName = QStringLiteral("Debtors");

} // namespace korvex::debtors

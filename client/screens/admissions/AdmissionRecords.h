#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex::admissions {

// The application statuses in the order of the filter buttons, and their labels.
inline const QStringList kStatuses = {QStringLiteral("submitted"), QStringLiteral("under_review"),
                                      QStringLiteral("approved"), QStringLiteral("rejected"),
                                      QStringLiteral("waitlisted")};
QString statusLabel(const QString &status); // "Accepted" for "approved"; the value itself when unknown

// An application shows for a search when the lower-cased text occurs in its child's or parent's name
// or its tracking number; one without any of the three never shows, not even for an empty search.
bool matchesSearch(const QJsonObject &application, const QString &search);
// "all" or one of the statuses.
QJsonArray filtered(const QJsonArray &applications, const QString &search, const QString &status);

QString dateOnly(const QString &text);                     // the part before "T"
QString sessionNameOf(const QJsonObject &cycle);           // the session's name, or "—"
QString feeText(const QJsonValue &fee);                    // "₦5,000", "₦2,500.50": the kit's money format
QString applicationsText(const QJsonObject &cycle);        // "12" or "12 / 120"

struct CycleForm {
    QString title, description, sessionId, fee, cap, startDate, endDate;
};
// The new cycle's payload, or nothing when a required field is missing.
std::optional<QJsonObject> cyclePayload(const CycleForm &form);

// One decision on an application: what was decided, why, by whom and when.
struct Decision {
    QString status;
    QString notes;
    QString by;           // empty when the service does not say
    QDateTime at;         // invalid when the service does not say
    bool waiting = false; // made on this computer and not yet held by the service
};
// A staff member's name: `name`, else the present ones of first, other and last name, single-spaced.
QString personName(const QJsonObject &person);
// The application's decisions, oldest first. An application the service sends without its history
// yields its last decision alone (the status and notes it holds), when it has notes.
QList<Decision> decisionsOf(const QJsonObject &application);
// "Accepted by Ada Obi on 3 Jan 2027, 14:05: Application approved after review"
QString decisionText(const Decision &decision);
// The application with a decision made here added to its history; a waiting one (queued while
// offline) is marked until the service holds it.
QJsonObject withDecision(QJsonObject application, const Decision &decision);
// The application once the service holds its decisions: nothing waits any more.
QJsonObject decisionsSent(QJsonObject application);
bool hasWaitingDecision(const QJsonObject &application);
// An acceptance letter is offered only for an acceptance the service holds.
bool acceptanceHeld(const QJsonObject &application);

// The school named on the letter: the signed-in user's school name, else the school store's, else
// "Korvex Academy".
QString letterSchoolName(const QJsonObject &user, const QJsonValue &storeSchool);

} // namespace korvex::admissions

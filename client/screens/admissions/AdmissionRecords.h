#pragma once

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

// The school named on the letter: the signed-in user's school name, else the school store's, else
// "Korvex Academy".
QString letterSchoolName(const QJsonObject &user, const QJsonValue &storeSchool);

} // namespace korvex::admissions

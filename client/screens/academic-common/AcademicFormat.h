#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace korvex {
struct AcademicTerm;
}

namespace korvex::academic {

// The academic period the workspace shows.
struct AcademicPeriod {
    QString session;
    QString term;
    bool operator==(const AcademicPeriod &) const = default;
};

// Making a session active shows a term of that session, never one of another year: the session's
// active term, else the term held when the session has a term of that name, else none.
AcademicPeriod periodForSession(const QString &sessionName, const std::optional<QString> &heldTerm,
                                const QList<AcademicTerm> &terms);
// Making a term active: its session (else the session held, else empty) and its display name.
AcademicPeriod periodForTerm(const AcademicTerm &term, const std::optional<QString> &heldSession);

// Any status but "active" is held as "inactive", so a stray value never reads as current.
QString normaliseStatus(const QJsonValue &status);

// "1st" -> "First Term" and so on; other values unchanged.
QString termDisplayName(const QString &term);

// Initials of the words that begin with a Latin letter (at most four), else the first three
// characters of the name, upper-cased.
QString sectionCode(const QString &name);

// "—" when empty, the stored text when it is no date, else the UTC calendar date (YYYY-MM-DD).
QString displayDate(const QString &stored);

// "—" for a missing creator or a bare identifier; else the present name parts.
QString creatorName(const QJsonValue &createdBy);

// Four digits, a slash and four digits.
bool isSessionTitle(const QString &title);

// Midnight UTC of the day as a full ISO 8601 timestamp with milliseconds.
QString midnightUtc(const QDate &day);

// Request bodies of the create forms.
QJsonObject sessionPayload(const QString &title, const QDate &open, const QDate &close);
QJsonObject termPayload(const QString &term, const QString &session, const QDate &open, const QDate &close);
QJsonObject sectionPayload(const QString &name);

} // namespace korvex::academic

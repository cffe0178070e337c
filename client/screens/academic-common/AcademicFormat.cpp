/*
 * Turns academic records into display text and request bodies, and works out which session and
 * term to show. Stored dates are parsed and come out as UTC days, while the payload functions go
 * the other way, from QDate to text. The period functions compare and return terms by display
 * name, so termDisplayName() is what ties a stored "1st" to a held "First Term".
 */
#include "AcademicFormat.h"

#include "AcademicRecords.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace korvex::academic {

namespace {
const QString kDash = QStringLiteral("—");

// Plain A to Z only: an accented first letter such as "É" does not count, and sectionCode() passes
// over that word.
bool isLatinLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString namePart(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Timestamps as the service writes them (with or without milliseconds and offset), or a bare day.
QDateTime parseTimestamp(const QString &stored)
{
    QDateTime t = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(stored, Qt::ISODate);
    if (!t.isValid()) {
        // A bare day is a UTC day, as the service and the forms mean it.
        const QDate day = QDate::fromString(stored, Qt::ISODate);
        if (day.isValid())
            t = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    return t;
}
} // namespace

QString normaliseStatus(const QJsonValue &status)
{
    // The match is exact, so "Active" becomes "inactive". A missing or non-string status reads as
    // empty text and ends the same way.
    return status.toString() == QLatin1String("active") ? QStringLiteral("active") : QStringLiteral("inactive");
}

QString termDisplayName(const QString &term)
{
    if (term == QLatin1String("1st"))
        return QStringLiteral("First Term");
    if (term == QLatin1String("2nd"))
        return QStringLiteral("Second Term");
    if (term == QLatin1String("3rd"))
        return QStringLiteral("Third Term");
    return term;
}

QString sectionCode(const QString &name)
{
    QString initials;
    // "Junior Secondary School" gives "JSS", and a single word such as "Primary" gives just "P".
    // Double spaces yield empty words, which must be skipped before front() is called on them.
    for (const QString &word : name.split(QLatin1Char(' '))) {
        if (!word.isEmpty() && isLatinLetter(word.front()))
            initials += word.front();
        if (initials.size() == 4)
            break;
    }
    if (initials.isEmpty())
        return name.left(3).toUpper();
    return initials.toUpper();
}

QString displayDate(const QString &stored)
{
    if (stored.isEmpty())
        return kDash;
    const QDateTime t = parseTimestamp(stored);
    if (!t.isValid())
        return stored;
    // The day is taken after conversion to UTC, so it can differ from the written one:
    // "2025-09-08T00:30:00+01:00" shows as 2025-09-07.
    return t.toUTC().date().toString(Qt::ISODate);
}

QString creatorName(const QJsonValue &createdBy)
{
    // An identifier arrives as a plain string, not an object, and holds no name to show.
    if (!createdBy.isObject())
        return kDash;
    const QJsonObject o = createdBy.toObject();
    QStringList parts;
    for (const char *key : {"firstName", "otherName", "surname"}) {
        const QString part = namePart(o, key);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? kDash : parts.join(QLatin1Char(' '));
}

bool isSessionTitle(const QString &title)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}/[0-9]{4}$"));
    return pattern.match(title).hasMatch();
}

QString midnightUtc(const QDate &day)
{
    // 8 September 2025 becomes "2025-09-08T00:00:00.000Z". An invalid day gives an empty string.
    return QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonObject sessionPayload(const QString &title, const QDate &open, const QDate &close)
{
    return {{QStringLiteral("session"), title.trimmed()},
            {QStringLiteral("openDate"), midnightUtc(open)},
            {QStringLiteral("closeDate"), midnightUtc(close)}};
}

QJsonObject termPayload(const QString &term, const QString &session, const QDate &open, const QDate &close)
{
    // Unlike sessionPayload(), this sends bare days ("2025-09-08") instead of midnight timestamps,
    // and sends the term and session names untrimmed.
    return {{QStringLiteral("term"), term},
            {QStringLiteral("session"), session},
            {QStringLiteral("openDate"), open.toString(Qt::ISODate)},
            {QStringLiteral("closeDate"), close.toString(Qt::ISODate)}};
}

QJsonObject sectionPayload(const QString &name)
{
    return {{QStringLiteral("name"), name.trimmed()}};
}

AcademicPeriod periodForSession(const QString &sessionName, const std::optional<QString> &heldTerm,
                                const QList<AcademicTerm> &terms)
{
    QString held;
    for (const AcademicTerm &t : terms) {
        if (t.session != sessionName)
            continue;
        // An active term wins at once, even over a held match found earlier in the list.
        if (t.isActive())
            return {sessionName, termDisplayName(t.term)};
        // Remember the match but keep looking, since an active term may follow. With "1st"
        // inactive, "2nd" active and "First Term" held, the answer is still "Second Term".
        if (heldTerm && termDisplayName(t.term) == *heldTerm)
            held = *heldTerm;
    }
    return {sessionName, held};
}

AcademicPeriod periodForTerm(const AcademicTerm &term, const std::optional<QString> &heldSession)
{
    return {term.session.isEmpty() ? heldSession.value_or(QString()) : term.session, termDisplayName(term.term)};
}

} // namespace korvex::academic

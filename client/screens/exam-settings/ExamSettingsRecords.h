#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex {

// The opening window of one portal (CA or examination) of a term.
struct PortalWindow {
    bool isOpen = false;
    QJsonValue openDate; // as the service sent it: a date-time text, or missing
    QJsonValue closeDate;

    static PortalWindow fromJson(const QJsonValue &v);
};

// One term's portal settings, as the exam-settings list returns them.
struct ExamSettingsRecord {
    QString id;
    QString termName;    // empty when the term record is missing
    QString sessionName; // empty when the session record is missing
    PortalWindow ca;
    PortalWindow exam;

    static ExamSettingsRecord fromJson(const QJsonObject &o);
    // The records of a list answer: body `data`, else body `examSettings`, else none.
    static QList<ExamSettingsRecord> listFrom(const QJsonValue &body);
};

// A session or term of the create dialog's choices.
struct PeriodChoice {
    QString id;
    QString name;        // "2025/2026", or the term's "1st"
    QString status;      // "active" or anything else
    QString sessionId;   // terms: the id of their session when the record carries one
    QString sessionName; // terms: the name of their session when the record carries one

    bool isActive() const { return status == QLatin1String("active"); }
};
QList<PeriodChoice> sessionChoicesFrom(const QJsonValue &body); // body `sessions`
QList<PeriodChoice> termChoicesFrom(const QJsonValue &body);    // body `terms`

// Whether a term is offered under the chosen session: always when no session is chosen or the term
// names none, else when it belongs to it by id or by name.
bool termBelongsTo(const PeriodChoice &term, const PeriodChoice *session);

// A portal date for the table: "Jan 05, 2025, 14:30" in local time with English month names whatever
// the system language, "Not set" when missing, and the text as it came when it is no date.
QString portalDateText(const QJsonValue &value);
// A date-time text of the service as an instant; invalid when it is none.
QDateTime parseInstant(const QString &text);
// An instant as the service takes it: UTC, ISO 8601 with milliseconds.
QString wireInstant(const QDateTime &instant);

} // namespace korvex

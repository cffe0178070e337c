#pragma once

#include "kit/Money.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex {

// One expense of the ledger.
struct Expense {
    QString id;
    QString reason;
    Kobo amountSpent = 0; // 0 when the service's amount cannot be read
    QString sectionId, sectionName;
    QString termId, termName;
    QString sessionId, sessionName;
    QString status; // "pending", "approved", "rejected"
    QString date;   // YYYY-MM-DD or empty
    QString note;
    QString requester; // name, or "—" without a person
    QString approvedBy; // empty without a person
    QString rejectedBy;
    // "Waiting to sync" or "Refused: <reason>" while a write of this computer waits for it.
    QString waitingMark;

    bool isPending() const { return status == QLatin1String("pending"); }
    // "Approved/Rejected By": the approver, else the one who rejected, else "—".
    QString decidedBy() const;
    // "Section & Term": section name and term, each else "—", joined with " • ".
    QString sectionAndTerm() const;
    static Expense fromJson(const QJsonObject &o);
};

namespace expenses {

// firstName and surname without empty parts; "—" when there is no person object at all.
QString personName(const QJsonValue &person);

struct Totals {
    Kobo recorded = 0;
    Kobo approved = 0;
    Kobo pending = 0;
    int count = 0;
    int pendingCount = 0;
};
Totals totalsOf(const QList<Expense> &list);

inline const QString kAllStatuses = QStringLiteral("all");
inline const QString kAllSections = QStringLiteral("All");

struct Filter {
    QString search;
    QString status = kAllStatuses;
    QString section = kAllSections; // a section's name
    bool matches(const Expense &e) const;
};

} // namespace expenses

} // namespace korvex

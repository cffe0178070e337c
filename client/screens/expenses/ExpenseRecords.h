#pragma once

#include "data/MutationDescriptor.h"
#include "kit/Money.h"

#include <QHash>
#include <QJsonArray>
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
    bool waitingRefused = false;
    // Recorded on this computer and not sent yet: the service has no id for it, so nothing can be
    // written to it.
    bool queuedCreate = false;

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

// What the ledger says of an expense recorded on this computer and not sent yet.
inline const QString kWaitingToBeAdded =
    QStringLiteral("This expense is still waiting to sync. It can be changed once the school service has it.");

// The ledger with this computer's waiting writes laid over it, each expense in the shape the service
// lists it in: a new expense waits as "pending", requested by the signed-in `user` on the day it was
// recorded; an approval or rejection sets the status it asks for; a form's section, session and term,
// sent by id, are named through `names` (id -> name).
QJsonArray withQueued(const QJsonArray &answered, const QList<QueuedMutation> &queue,
                      const QHash<QString, QString> &names, const QJsonObject &user);

// The sums of the ledger. Expenses with a write waiting on this computer are counted as they will
// be once it is sent, and counted again apart (`…Waiting`), so that a figure can say so; a new
// expense the service refused is not counted at all.
struct Totals {
    Kobo recorded = 0;
    Kobo approved = 0;
    Kobo pending = 0;
    int count = 0;
    int pendingCount = 0;
    int waiting = 0;
    int approvedWaiting = 0;
    int pendingWaiting = 0;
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

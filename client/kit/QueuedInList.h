#pragma once

#include "data/MutationDescriptor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex {

class MutationQueue;

// Writes kept on this computer, shown in the list they change. A list of records, whether the
// service or the offline copy answered it, gets the queue's creates added, its edits laid over the
// records they change, and every record a write waits for marked, so that reading the list again
// from the offline copy never hides what the user did. Once a write reaches the service it leaves
// the queue and its mark goes with it.
namespace queuedinlist {

// Where a list's records are written. A record "<recordPath>/<id>" is edited by PUT or PATCH,
// deleted by DELETE, and anything under it ("<recordPath>/<id>/issue") is an action on it; a POST
// to one of createPaths adds a record.
struct Endpoint {
    explicit Endpoint(QString records, QStringList creates = {}, QStringList actions = {}, QStringList edits = {})
        : recordPath(std::move(records)), createPaths(std::move(creates)), actionPaths(std::move(actions)),
          editPaths(std::move(edits))
    {
    }
    QString recordPath;      // "/inventory"
    QStringList createPaths; // empty: recordPath alone
    // Actions written before the id ("/expenses/approve" for "/expenses/approve/<id>"), named by
    // their last segment.
    QStringList actionPaths;
    // Edits written before the id ("/student/update" for "/student/update/<id>").
    QStringList editPaths;
    QString idKey = QStringLiteral("_id");
};

// One write waiting for a record.
struct Waiting {
    enum class Kind { Create, Edit, Delete, Action };
    Kind kind = Kind::Edit;
    QString localId;
    QString status;      // the queue's: PENDING, SYNCING, FAILED, CONFLICT
    QString reason;      // the service's refusal, when FAILED
    QString action;      // Action: what follows the record's id ("issue", "status")
    QJsonObject payload; // the body sent, when it is an object
    QString summary;     // the write in words
    bool refused() const;
};

// The field every overlaid record carries while writes wait for it: a list of
// {localId, kind, status, reason, action, payload, summary}.
inline const QString kField = QStringLiteral("_queued");

// The records with the queued writes laid over them, in the queue's order: edits write their
// body's fields over the record's, a status switch (an action, or a patch of the record, whose
// query or body names the new `status`) sets the record's status, a create adds a record (its _id
// is the write's localId) before the others, newest first, and every record a write waits for
// carries kField. A refused write marks its record with the service's reason, but its fields are
// not laid over: the service kept its own.
QJsonArray overlay(const QJsonArray &records, const QList<QueuedMutation> &queue, const Endpoint &endpoint);

// What a record's kField says.
QList<Waiting> waitingOf(const QJsonObject &record);
bool isWaiting(const QJsonObject &record);
// "Waiting to sync", "Refused: <reason>", or empty when nothing waits for the record. A refusal
// outweighs all else, then a write held because the record changed elsewhere; a record whose
// deletion waits says so ("Waiting to sync · to be deleted").
QString markOf(const QJsonObject &record);
// A mark cut to `letters` for a narrow cell, ending in "…" when cut; the whole mark belongs in
// the cell's tooltip.
QString shortMark(const QString &mark, int letters = 30);
// The sum of a numeric field of the bodies of the actions waiting for a record that are not
// refused ("quantity" of the "issue" actions).
double waitingSum(const QJsonObject &record, const QString &action, const QString &field);

// Which of the queue's writes are for this endpoint, so that a screen can tell whether a change
// of the queue concerns its list.
bool concerns(const QueuedMutation &entry, const Endpoint &endpoint);

// Marks a record with a queued write that its list's paths do not name: a write to another
// resource that changes what the record shows (a form master assigned to a class arm).
void markWith(QJsonObject &record, const QueuedMutation &entry, Waiting::Kind kind, const QString &action = {});

// A write that creates several records at once holds them in a list of its body (`classes`,
// `subjects`, `staffArray`). The record overlay made of that body becomes one record per entry,
// each with the write's mark and the id "<localId>-<n>"; other records are left as they are.
QJsonArray expandCreated(const QJsonArray &records, const QString &listKey);

// Whether a record exists only on this computer: a queued create the service has not made yet,
// which nothing can be written to by its id.
bool isQueuedCreate(const QJsonObject &record);

} // namespace queuedinlist

} // namespace korvex

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace korvex {

// What a write of a record others can change was based on: the record as this computer had it
// when the user made the change. Before sending such a write, the replay reads the record again
// and sends the write only when nobody changed it since; otherwise the user decides.
struct BasedOn {
    QString kind;        // "register", "scoreSheet" or "record": how versions and rows are read
    QString readPath;    // the GET path, with its query, that reads the record now; names the record
    bool exists = false; // false: the record was not there yet (or this computer never saw it)
    QString version;     // its takenAt / updatedAt as loaded; empty when the service gave none
    // The record as loaded, row by row ({studentId: status}, {registrationNumber: scores},
    // {field: value}), as the screen showed it: empty rows are blank.
    QJsonObject rows;
    // For a record: where each field the write sends sits in the record the service answers
    // ({"class": "class._id", "nextOfKinFullname": "nextOfKin.fullName"}); a field not named
    // here has the same name in both.
    QJsonObject fields;
    QString recordId = {}; // of a record read in a list: its _id
};

// A write that may be made offline, as a screen describes it to MutationQueue::run.
struct MutationDescriptor {
    QString feature;   // "students", "classes", "expenses", "results", "fees", "attendance", "general"
    QString operation; // "CREATE", "UPDATE", "DELETE", "RECORD"
    QString method;    // "POST", "PUT", "PATCH", "DELETE"
    QString path;      // complete with any query part: the replay sends no separate parameters
    std::optional<QJsonValue> payload;
    std::optional<QString> entityId;
    std::optional<QJsonValue> displaySnapshot; // handed back as data when the write is queued
    std::optional<BasedOn> basedOn = {};       // none: sent without a check, as every write once was
};

// A write as screens usually describe one: the payload and the entity id only when given.
MutationDescriptor makeWrite(QString feature, QString operation, QString method, QString path,
                             std::optional<QJsonValue> payload = std::nullopt,
                             std::optional<QString> entityId = std::nullopt);

// What a person reads for a write kept on this computer ("Issue 2 × Chemistry textbook to JSS2 A"):
// the descriptor's displaySnapshot holds it as {"summary": words} (a bare text is read too). A
// write queued without words is named by its kind and the area it changes ("Update · Inventory"),
// never by its request path.
QString summaryOf(const MutationDescriptor &descriptor);
// The area of the system a write changes, as the pending list names it ("Inventory", "Academic
// setup"): its feature; for a write filed under "general", the screen its path belongs to.
QString areaOf(const MutationDescriptor &descriptor);
// The displaySnapshot that carries these words.
QJsonValue snapshotSaying(const QString &summary);
// The descriptor, carrying these words.
MutationDescriptor describedAs(MutationDescriptor descriptor, const QString &summary);

// A queued write.
struct QueuedMutation {
    MutationDescriptor descriptor;
    QString localId;                     // "offline-mut-<ms since 1970>-<up to five base-36 characters>"
    QString createdAt;                   // ISO 8601 UTC with milliseconds
    QString status;                      // "PENDING", "SYNCING", "FAILED", "CONFLICT"
    std::optional<QString> errorMessage; // only while "FAILED"
    // While "CONFLICT": the record as the replay found it, changed since the write was made (or
    // without a time to tell). The write waits for the user's word.
    struct Theirs {
        bool exists = false;
        QString version;    // empty: the service gave no time, so nobody can tell what changed
        QJsonObject record; // the `data` of the service's answer
        QString foundAt;    // ISO 8601 UTC
    };
    std::optional<Theirs> conflict;
    // The user said "send mine" to a record whose service gives no time: sent once without a check.
    bool sendUnchecked = false;
    // Made before the first attempt and sent on every attempt, so that a service that honours
    // the header applies a write whose answer was lost only once.
    QString idempotencyKey;
    // Who made the write: only that user's session sends it or lists it. Empty for entries saved
    // before writes had owners; the next user to sign in takes them.
    QString ownerId;
    QString ownerEmail; // shown on the sign-in screen so the user knows whose changes wait
    QString ownerName;
};

} // namespace korvex

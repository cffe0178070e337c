#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace korvex {

// A write that may be made offline, as a screen describes it to MutationQueue::run.
struct MutationDescriptor {
    QString feature;   // "students", "classes", "expenses", "results", "fees", "attendance", "general"
    QString operation; // "CREATE", "UPDATE", "DELETE", "RECORD"
    QString method;    // "POST", "PUT", "PATCH", "DELETE"
    QString path;      // complete with any query part: the replay sends no separate parameters
    std::optional<QJsonValue> payload;
    std::optional<QString> entityId;
    std::optional<QJsonValue> displaySnapshot; // handed back as data when the write is queued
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
// The displaySnapshot that carries these words.
QJsonValue snapshotSaying(const QString &summary);
// The descriptor, carrying these words.
MutationDescriptor describedAs(MutationDescriptor descriptor, const QString &summary);

// A queued write.
struct QueuedMutation {
    MutationDescriptor descriptor;
    QString localId;                     // "offline-mut-<ms since 1970>-<up to five base-36 characters>"
    QString createdAt;                   // ISO 8601 UTC with milliseconds
    QString status;                      // "PENDING", "SYNCING", "FAILED"
    std::optional<QString> errorMessage; // only while "FAILED"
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

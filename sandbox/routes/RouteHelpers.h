#pragma once

#include "core/DocumentStore.h"
#include "core/Router.h"

#include <QJsonObject>
#include <QString>

namespace korvex::sandbox {

// A record of the caller's school, or empty: another school's record is as good as absent.
QJsonObject ownRecord(ApiContext &ctx, const QString &collection, const QString &id);
QList<QJsonObject> ownRecords(ApiContext &ctx, const QString &collection, const DocumentStore::Predicate &pred = {});
QJsonObject stamped(ApiContext &ctx, QJsonObject doc); // school and createdBy of the caller
QString trimmed(const QJsonObject &body, const QString &key);
bool isIsoDate(const QString &text); // YYYY-MM-DD, optionally followed by a time

} // namespace korvex::sandbox

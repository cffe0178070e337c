#pragma once

#include "data/ApiTypes.h"

#include <QString>
#include <QStringList>

namespace korvex::studentmessages {

// The service's `message` when it answered with one, else the screen's own sentence. Used where the
// screens name their own sentence also for a lost connection.
QString serviceOr(const ApiError &error, const QString &fallback);
// The texts of the `errors` list of an error body (bulk admission), in order.
QStringList serviceErrors(const ApiError &error);

// What a promotion did, from the service's answer: "<n> student(s) moved to <target>.", then the
// students it refused with its reasons. Where the answer gives no count the students sent stand in;
// a count short of those sent is said even without reasons.
QString promotionResult(const QJsonValue &body, int sent, const QString &target);

} // namespace korvex::studentmessages

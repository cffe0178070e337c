#pragma once

#include <QJsonObject>

namespace korvex::sandbox {

class DocumentStore;

// The staff member as the API shows it: no password hash, `school` as an object, the features and
// extra permissions of the account.
QJsonObject staffProfile(const DocumentStore &store, const QJsonObject &staff);
QJsonObject schoolSummary(const QJsonObject &school);

} // namespace korvex::sandbox

#pragma once

#include "http/HttpMessage.h"

#include <QJsonObject>
#include <QString>

namespace korvex::sandbox {

class DocumentStore;

// Writes down one answered write or sign-in in the school's activity log. Reads, and writes by nobody
// known (no token, unknown e-mail), are not recorded. Bodies are never copied: the log holds what was
// done, not what was typed.
void recordActivity(DocumentStore &store, const HttpRequest &request, const QString &apiPath, const QJsonObject &staff,
                    const QJsonValue &body, const HttpResponse &response);

} // namespace korvex::sandbox

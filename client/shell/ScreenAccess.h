#pragma once

#include <QJsonObject>
#include <QString>

namespace korvex::screenaccess {

// Whether the staff member can use the screen of a tab at all: some screens show nothing but lists the
// service gives only to certain roles. Screens whose reads are open to everyone (students, classes,
// subjects, notifications…) are always usable; what such a screen offers is settled by the screen.
bool mayUse(const QJsonObject &staff, const QString &tabId);

} // namespace korvex::screenaccess

#pragma once

#include "data/RoleRules.h"

#include <QJsonObject>
#include <QString>

namespace korvex {
class SessionStore;
}

namespace korvex::screenaccess {

// Whether the staff member can use the screen of a tab at all: some screens show nothing but lists the
// service gives only to certain roles. Screens whose reads are open to everyone (students, classes,
// subjects, notifications…) are always usable; what such a screen offers is settled by the screen.
bool mayUse(const QJsonObject &staff, const QString &tabId);

// Whether the signed-in staff member may do the action, so that a screen offers it. Without a session
// or before a profile is known (a screen built on its own) everything is offered and the service decides.
bool mayDo(const SessionStore *session, roles::Action action);

} // namespace korvex::screenaccess

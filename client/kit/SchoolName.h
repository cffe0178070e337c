#pragma once

#include <QString>

namespace korvex {

class SchoolStore;
class SessionStore;

// The school's name for the head of a printout: the signed-in user's school, else the school context's;
// empty when neither names it (a printout then carries its title alone, never a made-up "School").
QString schoolNameFor(const SessionStore *session, const SchoolStore *school);

} // namespace korvex

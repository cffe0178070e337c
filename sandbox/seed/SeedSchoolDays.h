#pragma once

#include <QDate>

namespace korvex::sandbox {

struct SeedContext;

// Registers of the school days before `today`, admission cycles with their applications, and the
// timetables of a few arms. Each draws from a generator of its own, so the rest of the seed is the
// same with or without them.
void seedAttendance(SeedContext &ctx, const QDate &today);
void seedAdmissions(SeedContext &ctx);
void seedTimetables(SeedContext &ctx);

} // namespace korvex::sandbox

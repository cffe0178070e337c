#pragma once

namespace korvex::sandbox {

struct SeedContext;

// The campuses of the demonstration school: one main campus and its satellites, more than one page.
void seedBranches(SeedContext &ctx);

} // namespace korvex::sandbox

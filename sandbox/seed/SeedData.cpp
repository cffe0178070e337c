/*
 * Defines run() with an empty body; calling it stores nothing.
 */
#include "SeedData.h"

#include "core/DocumentStore.h"

namespace korvex::sandbox {

void SeedData::run()
{
}

} // namespace korvex::sandbox

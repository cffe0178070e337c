#pragma once

namespace korvex::heaptrim {

// Hands the memory freed since back to the system, a moment after the last call (calls close
// together make one trim). Freeing a large parsed answer leaves its pages with the process: the
// allocator keeps what lies below memory still in use, so without this a directory read once went
// on counting against the computer as if it were held twice. Does nothing where the C library has
// no such call.
void soon();

// The same at once (tests, benchmarks). Both are for the thread the application runs on.
void now();

} // namespace korvex::heaptrim

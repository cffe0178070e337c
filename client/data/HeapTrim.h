#pragma once

namespace korvex::heaptrim {

// Hands the memory freed since back to the system, a moment after the last call (calls close
// together make one trim). Freeing a large parsed answer leaves its pages with the process: the
// allocator keeps what lies below memory still in use, so without this a directory read once went
// on counting against the computer as if it were held twice. Does nothing where the C library has
// no such call.
void soon();

// For the process, once at start: blocks of a quarter megabyte and more (answers' texts, a large
// list's buffers) get pages of their own, which go back to the system the moment they are freed.
// By default the C library raises that bound to the largest block freed so far, so after one large
// answer the next ones land among the small allocations and their pages stay with the process.
void keepLargeBlocksApart();

// The same at once (tests, benchmarks). Both are for the thread the application runs on.
void now();

} // namespace korvex::heaptrim

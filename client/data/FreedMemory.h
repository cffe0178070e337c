#pragma once

namespace korvex::freedmemory {

// Hands the memory the allocator holds free back to the system (glibc keeps freed heap pages, also
// in the middle of the heap, for later allocations; a large list read and dropped again leaves tens
// of megabytes so held). Called after such work, not on every change: it walks the heap. A no-op
// where the allocator offers no such call.
void release();

} // namespace korvex::freedmemory

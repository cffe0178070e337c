/*
 * Has glibc trim its heap, keeping no spare padding on top.
 */
#include "FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvex::freedmemory {

void release()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace korvex::freedmemory

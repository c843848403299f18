#include "FreedMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // glibc returns only the top of the heap by itself; this also releases the free pages
    // between the blocks still in use.
    malloc_trim(0);
#endif
}

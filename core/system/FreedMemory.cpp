/*
 * Asks glibc to trim its heap; without glibc, does nothing.
 */
#include "core/system/FreedMemory.h"

#include <malloc.h>

namespace qm {

void giveBackFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace qm

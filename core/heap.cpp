#include "core/heap.hpp"

#include <malloc.h>

namespace ondrel::core {

void keep_freed_heap_memory() {
    // Setting the trim threshold also stops glibc from moving its mmap threshold on its own, so
    // large blocks keep coming from the heap rather than from fresh mappings.
    constexpr int kTrimThreshold = 64 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace ondrel::core

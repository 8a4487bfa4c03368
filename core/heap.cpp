#include "core/heap.hpp"

#include <malloc.h>

namespace ondrel::core {

void keep_freed_heap_memory() {
    // Two settings, because either alone misses: glibc serves every block above the mmap
    // threshold (128 KiB unless it adapts) from a mapping of its own and unmaps it on free, and
    // setting the trim threshold switches that adaptation off, leaving the threshold at 128 KiB.
    // Raising the threshold to its ceiling (32 MiB on 64-bit) keeps such blocks in the heap; the
    // trim threshold then keeps up to 64 MiB of freed heap instead of returning it at each free.
    constexpr int kMmapThreshold = 32 << 20;
    constexpr int kTrimThreshold = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace ondrel::core

#pragma once

namespace ondrel::core {

// Keeps blocks up to 32 MiB in the heap and up to 64 MiB of freed memory at its top instead of
// giving it back to the system after each large free. Without it, glibc maps each big temporary
// (a window of cells, a serialised reply) on its own and unmaps it when released, or trims the
// heap, and the next request faults every page back in (about 1,000 faults per 4 MiB buffer):
// reading a 1,000 x 50 window from a sheet of a million cells cost a hundred times more than from
// a sheet of a hundred thousand. Call once, at process start, before other threads exist.
void keep_freed_heap_memory();

}  // namespace ondrel::core

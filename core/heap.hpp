#pragma once

namespace ondrel::core {

// Keeps up to 64 MiB of freed memory at the top of the heap instead of giving it back to the
// system after each large free. Without it, glibc trims the heap whenever a big temporary (a
// window of cells, a serialised reply) is released, and the next request faults every page back
// in: reading a 1,000 x 50 window from a sheet of a million cells cost a hundred times more than
// from a sheet of a hundred thousand. Call once, at process start, before other threads exist.
void keep_freed_heap_memory();

}  // namespace ondrel::core

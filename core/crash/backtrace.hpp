#pragma once
// Backtraces of the current thread, one frame per line: "  3: function\n             at file:line".
// Function names come from the debug information when the build has it, else from the symbol
// table; file and line only with debug information.
#include <string>

namespace ondrel::crash {

// Prepares the symbol reader: creates its state now and reads the executable's symbols on a
// background thread. Call once outside any signal handler so that write_backtrace_to_fd can work
// inside one; a crash before the reading is done still gets its backtrace, read by the crashing
// thread.
void prepare_backtrace();

// skip: frames to leave out above the caller (0 = start at the caller).
std::string capture_backtrace(int skip = 0);

// Async-signal-safe after prepare_backtrace(): writes to the descriptor, names not demangled.
void write_backtrace_to_fd(int fd, int skip = 0);

}  // namespace ondrel::crash

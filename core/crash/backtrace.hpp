#pragma once
// Backtraces of the current thread, one frame per line: "  3: function\n             at file:line".
// Function names come from the debug information when the build has it, else from the symbol
// table; file and line only with debug information.
#include <string>

namespace ondrel::crash {

// Prepares the symbol reader (reading the executable's own file). Call once outside any signal
// handler so that write_backtrace_to_fd can work inside one.
void prepare_backtrace();

// skip: frames to leave out above the caller (0 = start at the caller).
std::string capture_backtrace(int skip = 0);

// Async-signal-safe after prepare_backtrace(): writes to the descriptor, names not demangled.
void write_backtrace_to_fd(int fd, int skip = 0);

}  // namespace ondrel::crash

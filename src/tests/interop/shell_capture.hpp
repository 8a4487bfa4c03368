#pragma once
// The standard output of a shell command line, for tests that drive peers through a shell.
#include <cstdio>
#include <string>

namespace ondrel::app::testing {

inline std::string run_and_capture(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
    return out;
}

}  // namespace ondrel::app::testing

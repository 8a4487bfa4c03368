#pragma once
// Runs a check in a forked child, for what can happen only once per process (installing the
// process-wide logger or crash hook) or ends the process (fatal signals). The body returns an
// empty text when all is well, else what went wrong, which the parent shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace ondrel::testing {

inline void run_in_child(const std::function<std::string()>& body) {
    EXPECT_EXIT(
        {
            const std::string problem = body();
            std::fputs(problem.c_str(), stderr);
            std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace ondrel::testing

#pragma once
// The log as the application writes it, for checking the warnings a test provokes: logging is set
// up once per test process in a temporary folder, and text() returns what reached the files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/log/init.hpp"
#include "core/log/log.hpp"
#include "core/tests/temp_dir.hpp"

namespace ondrel::storage::testing {

class LogCapture {
public:
    static LogCapture& instance() {
        static LogCapture capture;
        return capture;
    }

    std::string text() {
        log::flush(std::chrono::seconds(5));
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }

private:
    LogCapture() {
        auto guard = log::init_logging(dir_.path());
        EXPECT_TRUE(guard.has_value()) << guard.error().message();
        if (guard) guard_.emplace(std::move(*guard));
    }

    ondrel::testing::TempDir dir_;
    std::optional<log::LogGuard> guard_;  // declared last: stops the writer before the folder goes
};

}  // namespace ondrel::storage::testing

#pragma once
// Process-wide logging set-up, done once by the start-up sequence with the folder `logs` of the
// data folder. The returned guard owns the writer thread: while it lives, events from any thread
// reach the daily file; when it goes, queued lines are written first (waiting a bounded time),
// and events are dropped from then on. Logging cannot be set up a second time in a process.
#include "core/log/filter.hpp"
#include "core/log/logger.hpp"
#include "core/result.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

namespace ondrel::log {

class LogInitError {
public:
    struct CreateDir {
        std::string path;
        std::error_code source;
    };
    struct OpenFile {  // today's file could not be opened in the folder
        std::string path;
        std::error_code source;
    };
    struct AlreadyInitialized {
        std::string cause;
    };

    template <class V>
    explicit LogInitError(V value) : value_(std::move(value)) {}

    const std::variant<CreateDir, OpenFile, AlreadyInitialized>& value() const { return value_; }
    std::string message() const;

private:
    std::variant<CreateDir, OpenFile, AlreadyInitialized> value_;
};

class LogGuard {
public:
    LogGuard(LogGuard&& other) noexcept;
    LogGuard& operator=(LogGuard&&) = delete;
    ~LogGuard();

private:
    friend Result<LogGuard, LogInitError> init_logging(const std::filesystem::path&,
                                                       const time::Clock&);
    explicit LogGuard(Logger* logger) : logger_(logger) {}
    Logger* logger_;
};

// Creates the folder (with its parents), opens today's file, starts the writer and installs the
// filter from ONDREL_LOG (or the default). The clock is for tests.
Result<LogGuard, LogInitError> init_logging(const std::filesystem::path& dir,
                                            const time::Clock& clock = time::system_clock());

}  // namespace ondrel::log

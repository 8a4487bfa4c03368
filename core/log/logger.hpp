#pragma once
// One logging pipeline: filter, line formatting on the emitting thread, the bounded queue and the
// writer thread that owns the daily files. init_logging installs one of these for the process;
// tests build their own with a manual clock.
#include "core/log/filter.hpp"
#include "core/log/line_queue.hpp"
#include "core/log/log.hpp"
#include "core/time/clock.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace ondrel::log {

struct LoggerOptions {
    std::filesystem::path dir;
    Filter filter = Filter::default_filter();
    const time::Clock* clock = &time::system_clock();
    std::size_t queue_capacity = kQueueCapacity;
};

class Logger {
public:
    // Opens today's file in an existing folder and starts the writer thread. On failure returns
    // the errno value of the file's opening.
    static Result<std::unique_ptr<Logger>, int> start(LoggerOptions options);

    ~Logger();  // same as shutdown with a few seconds' patience
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool enabled(Level level, std::string_view target) const;
    const Filter& filter() const;
    void log(Level level, std::string_view target, std::string_view message,
             std::initializer_list<Field> fields = {});

    // Waits until every line accepted before the call has been handed to the file.
    bool flush(std::chrono::milliseconds timeout);

    // Stops accepting lines, lets the writer write what is queued, and stops it, waiting at most
    // the timeout (after which the writer finishes on its own).
    void shutdown(std::chrono::milliseconds timeout);

private:
    struct State;
    explicit Logger(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace ondrel::log

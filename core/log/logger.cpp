#include "core/log/logger.hpp"

#include "core/log/daily_file.hpp"
#include "core/log/line_format.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ondrel::log {

struct Logger::State {
    State(LoggerOptions options)
        : filter(std::move(options.filter)),
          clock(*options.clock),
          queue(options.queue_capacity),
          file(std::move(options.dir), clock) {}

    void run_writer() {
        std::string batch;
        while (const std::size_t lines = queue.pop_all(batch)) {
            file.write(batch);
            std::lock_guard lock(progress_mutex);
            written += lines;
            progress.notify_all();
        }
        std::lock_guard lock(progress_mutex);
        finished = true;
        progress.notify_all();
    }

    const Filter filter;
    const time::Clock& clock;
    LineQueue queue;
    DailyFile file;  // the writer thread's alone once it runs

    std::mutex progress_mutex;
    std::condition_variable progress;
    std::uint64_t written = 0;  // lines handed to the file (written or lost)
    bool finished = false;
    std::thread writer;
};

Logger::Logger(std::shared_ptr<State> state) : state_(std::move(state)) {}

Result<std::unique_ptr<Logger>, int> Logger::start(LoggerOptions options) {
    auto state = std::make_shared<State>(std::move(options));
    if (const int err = state->file.open_today(); err != 0) return std::unexpected(err);
    // The thread holds the state too, so a writer that outlives a timed-out shutdown stays valid.
    state->writer = std::thread([state] { state->run_writer(); });
    return std::unique_ptr<Logger>(new Logger(std::move(state)));
}

Logger::~Logger() { shutdown(std::chrono::seconds(5)); }

bool Logger::enabled(Level level, std::string_view target) const {
    return level != Level::Off && state_->filter.enabled(level, target);
}

const Filter& Logger::filter() const { return state_->filter; }

void Logger::log(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields) {
    if (!enabled(level, target)) return;
    std::string line;
    append_line(line, state_->clock.now(), level, target, message,
                std::span<const Field>(fields.begin(), fields.size()));
    state_->queue.push(std::move(line));
}

bool Logger::flush(std::chrono::milliseconds timeout) {
    const std::uint64_t target = state_->queue.accepted();
    std::unique_lock lock(state_->progress_mutex);
    return state_->progress.wait_for(lock, timeout, [&] {
        return state_->written >= target || state_->finished;
    });
}

void Logger::shutdown(std::chrono::milliseconds timeout) {
    state_->queue.close();
    if (!state_->writer.joinable()) return;
    bool finished = false;
    {
        std::unique_lock lock(state_->progress_mutex);
        finished = state_->progress.wait_for(lock, timeout, [&] { return state_->finished; });
    }
    if (finished) {
        state_->writer.join();
    } else {
        state_->writer.detach();
    }
}

}  // namespace ondrel::log

#pragma once
// Structured log events, the way every module reports what it does:
//
//     log::warn("ondrel_storage", "falha ao abrir banco", {{"path", path}, {"error", e.message()}});
//
// A target is the emitting module's path (`ondrel_sheets::reader`, `ondrel_lib::commands::mail`);
// messages are Portuguese; fields are name=value pairs. Until init_logging (core/log/init.hpp)
// has run, and after its guard is gone, every event is dropped. The filter is checked before
// anything is formatted: an event below the most verbose level of the filter costs one atomic
// load and a comparison. Arguments are still evaluated by the caller, so a costly message should
// sit behind `if (log::enabled(...))`.
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ondrel::log {

// Ordered from quiet to verbose: a filter threshold lets through its own level and the ones
// before it.
enum class Level : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

// One name=value pair. It refers to the caller's data (no copy), which lives until the end of the
// logging call.
class Field {
public:
    enum class Kind : std::uint8_t { Text, Signed, Unsigned, Float, Bool };

    Field(std::string_view name, std::string_view value) : name_(name), kind_(Kind::Text), text_(value) {}
    Field(std::string_view name, const std::string& value) : Field(name, std::string_view(value)) {}
    Field(std::string_view name, const char* value) : Field(name, std::string_view(value)) {}
    Field(std::string_view name, bool value) : name_(name), kind_(Kind::Bool), bool_(value) {}
    template <std::signed_integral T>
    Field(std::string_view name, T value) : name_(name), kind_(Kind::Signed), signed_(value) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    Field(std::string_view name, T value) : name_(name), kind_(Kind::Unsigned), unsigned_(value) {}
    template <std::floating_point T>
    Field(std::string_view name, T value) : name_(name), kind_(Kind::Float), float_(value) {}

    std::string_view name() const { return name_; }
    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }
    std::int64_t signed_value() const { return signed_; }
    std::uint64_t unsigned_value() const { return unsigned_; }
    double float_value() const { return float_; }
    bool bool_value() const { return bool_; }

private:
    std::string_view name_;
    Kind kind_;
    union {
        std::string_view text_;
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double float_;
        bool bool_;
    };
};

namespace detail {
// The most verbose level any directive of the installed filter allows; Off while nothing is set up.
inline std::atomic<std::uint8_t> g_max_level{0};
bool target_enabled(Level level, std::string_view target);
void dispatch(Level level, std::string_view target, std::string_view message,
              std::initializer_list<Field> fields);
}  // namespace detail

inline bool enabled(Level level, std::string_view target) {
    if (static_cast<std::uint8_t>(level) > detail::g_max_level.load(std::memory_order_relaxed)) {
        return false;
    }
    return detail::target_enabled(level, target);
}

inline void event(Level level, std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
    if (static_cast<std::uint8_t>(level) > detail::g_max_level.load(std::memory_order_relaxed)) {
        return;
    }
    detail::dispatch(level, target, message, fields);
}

inline void trace(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Error, target, message, fields);
}

// Waits until every event emitted before the call is in the file, or the timeout passes.
// Returns false on timeout or when logging is not set up. For crash paths and tests.
bool flush(std::chrono::milliseconds timeout);

}  // namespace ondrel::log

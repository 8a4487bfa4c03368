#pragma once
// Crashes: a program fault (a broken invariant, an exception nobody expected) ends the work of
// the task or thread it happens in, never silently. The boundary that runs a command, a task or a
// thread body catches what escapes it with catch_panic(): the fault is recorded (a crash file in
// the log folder and a "PANIC: " error line in the log, once install_crash_hook has run; a report
// on standard error before that) and comes back as a Panic value, which the caller turns into its
// error answer. Faults that no boundary catches (std::terminate, fatal signals) are recorded by
// the handlers that install_crash_hook sets, and then end the process.
//
// Our own code signals a fault with ondrel::panic("message"), which records where it happened
// and the backtrace at that point.
#include "core/result.hpp"

#include <exception>
#include <filesystem>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

namespace ondrel {

// A recorded fault as the boundary hands it back.
class Panic {
public:
    Panic(std::string message, std::string description)
        : message_(std::move(message)), description_(std::move(description)) {}
    // The fault's own text ("índice fora do intervalo"); empty when it carried none.
    const std::string& message() const { return message_; }
    // Location and message as written to the crash file: "docs/writer.cpp:120:9:\nmessage".
    const std::string& description() const { return description_; }

private:
    std::string message_;
    std::string description_;
};

// The exception that ondrel::panic throws; it carries the place and the stack of the fault.
class PanicError : public std::exception {
public:
    PanicError(std::string message, std::source_location where, std::string backtrace)
        : message_(std::move(message)), where_(where), backtrace_(std::move(backtrace)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::source_location& where() const { return where_; }
    const std::string& backtrace() const { return backtrace_; }

private:
    std::string message_;
    std::source_location where_;
    std::string backtrace_;
};

[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

namespace crash {

// Sets the log folder for crash files and installs the std::terminate and fatal-signal handlers.
// Called once by the start-up sequence, after logging is set up.
void install_crash_hook(const std::filesystem::path& log_dir);

// Records the exception in flight (crash file and log line, or the standard-error report before
// install_crash_hook) and describes it. `where` stands in for the location of exceptions that
// carry none.
Panic record_panic(std::exception_ptr fault, std::source_location where);

// Gives the calling thread its own stack for signal handlers, so that a stack overflow can still
// be recorded. Worker threads call it once when they start.
void install_alternate_stack();

}  // namespace crash

// Runs body; an exception escaping it is recorded and returned as a Panic.
template <class F, class R = std::invoke_result_t<F&>>
std::expected<R, Panic> catch_panic(F&& body,
                                    std::source_location where = std::source_location::current()) {
    try {
        if constexpr (std::is_void_v<R>) {
            body();
            return {};
        } else {
            return body();
        }
    } catch (...) {
        return std::unexpected(crash::record_panic(std::current_exception(), where));
    }
}

}  // namespace ondrel

#include "core/crash/panic.hpp"

#include "core/crash/backtrace.hpp"
#include "core/crash/crash_file.hpp"
#include "core/log/log.hpp"
#include "core/time/clock.hpp"

#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <typeinfo>
#include <unistd.h>

namespace ondrel {
namespace crash {
namespace {

// The hook's state: the log folder, copied into a fixed buffer so that the signal handler can use
// it without touching the heap.
// Empty when the folder did not fit: then no crash file is written rather than a wrong one.
char g_dir[4097];
std::atomic<bool> g_installed{false};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::string_view relative_to_project(std::string_view file) {
#ifdef ONDREL_SOURCE_PREFIX
    constexpr std::string_view kPrefix = ONDREL_SOURCE_PREFIX;
    if (file.starts_with(kPrefix)) file.remove_prefix(kPrefix.size());
#endif
    // A compiler cache may name sources relative to the build folder ("../../core/x.cpp"):
    // the location still reads from the project root.
    while (file.starts_with("../") || file.starts_with("./")) {
        file.remove_prefix(file.starts_with("./") ? 2 : 3);
    }
    return file;
}

std::string location_text(const std::source_location& where) {
    return fmt::format("{}:{}:{}", relative_to_project(where.file_name()), where.line(),
                       where.column());
}

struct Fault {
    std::string message;
    std::string location;
    std::string backtrace;
};

// What the exception tells about itself; the stack at this point when it carries none.
Fault describe(std::exception_ptr fault, const std::source_location& where) {
    try {
        std::rethrow_exception(fault);
    } catch (const PanicError& e) {
        return {e.what(), location_text(e.where()), e.backtrace()};
    } catch (const std::exception& e) {
        return {e.what(), location_text(where), capture_backtrace(2)};
    } catch (...) {
        std::string type = "desconhecido";
        if (const std::type_info* info = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* name = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
            type = status == 0 && name != nullptr ? name : info->name();
            std::free(name);
        }
        return {"exceção de tipo " + type, location_text(where), capture_backtrace(2)};
    }
}

std::string description_of(const Fault& fault) {
    if (fault.message.empty()) return fault.location;
    return fault.location + ":\n" + fault.message;
}

void write_record(const std::string& description, const std::string& backtrace) {
    if (g_dir[0] != '\0') {
        write_crash_log(g_dir, time::system_clock().now(), description, backtrace);
    }
    log::error("ondrel_lib", "PANIC: " + description);
}

[[noreturn]] void on_terminate() {
    std::string description = "std::terminate:\nterminate chamado sem exceção ativa";
    if (std::exception_ptr fault = std::current_exception()) {
        // No handler was found, so the stack has not been unwound: this backtrace still shows
        // where the exception was thrown.
        Fault f = describe(fault, std::source_location::current());
        f.location = "std::terminate";
        description = description_of(f);
    }
    write_record(description, capture_backtrace(0));
    log::flush(std::chrono::seconds(2));
    std::signal(SIGABRT, SIG_DFL);  // the abort below is not a second crash
    std::abort();
}

std::string_view signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "?";
    }
}

time::UtcTime now_signal_safe() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec)};
}

// Only async-signal-safe calls from here on: fixed buffers, open/write/close.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
    const time::UtcTime now = now_signal_safe();
    FixedText description;
    description.append("sinal fatal ");
    description.append(signal_name(sig));
    if (sig != SIGABRT && info != nullptr) {
        description.append(" no endereço 0x");
        auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        char hex[16];
        for (int i = 15; i >= 0; --i, address >>= 4) hex[i] = "0123456789abcdef"[address & 0xF];
        description.append(std::string_view(hex, 16));
    }

    FixedText path;
    const int fd = g_dir[0] == '\0' ? -1 : create_crash_file(g_dir, now, path);
    if (fd >= 0) {
        write_all(fd, "\nPanic at: ");
        write_all(fd, description.view());
        write_all(fd, "\nBacktrace:\n");
        write_backtrace_to_fd(fd);
        write_all(fd, "\n");
        ::close(fd);
    }

    // The log line goes straight to the end of today's file: the queue and its writer thread
    // cannot be used from here. Same layout as every other line.
    if (g_dir[0] != '\0' && log::enabled(log::Level::Error, "ondrel_lib")) {
        FixedText file;
        file.append(g_dir);
        file.append("/ondrel.log.");
        file.append_date(now);
        FixedText line;
        line.append_utc(now, false);
        line.append(" ERROR ondrel_lib: PANIC: ");
        line.append(description.view());
        line.append("\n");
        const int log_fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (log_fd >= 0 && !file.truncated()) {
            write_all(log_fd, line.view());
            ::close(log_fd);
        }
    }

    // Let the signal take its ordinary course: default action, delivered when we return.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

struct AlternateStack {
    void* memory = nullptr;
    std::size_t size = 0;
    ~AlternateStack() {
        if (memory == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory, size);
    }
};

}  // namespace

void install_alternate_stack() {
    thread_local AlternateStack stack;
    if (stack.memory != nullptr) return;
    const std::size_t size = 64 * 1024;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = memory;
    ss.ss_size = size;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(memory, size);
        return;
    }
    stack.memory = memory;
    stack.size = size;
}

void install_crash_hook(const std::filesystem::path& log_dir) {
    const std::string& dir = log_dir.native();
    const std::size_t length = dir.size() < sizeof(g_dir) ? dir.size() : 0;
    std::memcpy(g_dir, dir.data(), length);
    g_dir[length] = '\0';
    prepare_backtrace();
    install_alternate_stack();
    std::set_terminate(on_terminate);
    struct sigaction action{};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
    g_installed.store(true, std::memory_order_release);
}

Panic record_panic(std::exception_ptr fault, std::source_location where) {
    const Fault f = describe(fault, where);
    std::string description = description_of(f);
    if (g_installed.load(std::memory_order_acquire)) {
        write_record(description, f.backtrace);
    } else {
        std::fputs(fmt::format("thread panicked at {}\n", description).c_str(), stderr);
    }
    return Panic(f.message, std::move(description));
}

}  // namespace crash

void panic(std::string message, std::source_location where) {
    throw PanicError(std::move(message), where, crash::capture_backtrace(1));
}

}  // namespace ondrel

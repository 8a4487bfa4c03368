#include "core/crash/backtrace.hpp"

#include "core/crash/crash_file.hpp"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <string_view>
#include <system_error>
#include <thread>

#if ONDREL_HAVE_LIBBACKTRACE
#include <backtrace.h>
#endif

namespace ondrel::crash {
namespace {

// Where frames go: a string (demangled names), a descriptor (raw names, signal-safe) or, with
// neither, nowhere.
struct Sink {
    std::string* text = nullptr;
    int fd = -1;
    int frame = 0;

    void put(std::string_view piece) {
        if (text != nullptr) {
            text->append(piece);
        } else if (fd >= 0) {
            write_all(fd, piece);
        }
    }
    void put_function(const char* name) {
        if (name == nullptr) {
            put("<desconhecida>");
            return;
        }
        if (text != nullptr) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
            put(status == 0 && demangled != nullptr ? demangled : name);
            std::free(demangled);
            return;
        }
        put(name);
    }
    void put_frame_number() {
        FixedText number;
        number.append("  ");
        number.append_number(static_cast<std::uint64_t>(frame++));
        number.append(": ");
        put(number.view());
    }
};

#if ONDREL_HAVE_LIBBACKTRACE

std::atomic<backtrace_state*> g_state{nullptr};

backtrace_state* state() {
    if (auto* s = g_state.load(std::memory_order_acquire)) return s;
    // Threaded state: several threads may crash at once, and a crash may come while the symbols
    // are still being read in the background (then the crashing thread reads them itself; one of
    // the two copies is left unused). libbacktrace here allocates with mmap, which is what makes
    // it usable from a signal handler.
    backtrace_state* created = backtrace_create_state(nullptr, 1, nullptr, nullptr);
    backtrace_state* expected = nullptr;
    if (!g_state.compare_exchange_strong(expected, created)) return expected;
    return created;
}

void on_symbol(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t) {
    *static_cast<const char**>(data) = name;
}

void on_error(void*, const char*, int) {}  // a missing symbol reader leaves names unknown

int on_frame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
    auto& sink = *static_cast<Sink*>(data);
    // Code built without debug information still has its symbol table.
    if (function == nullptr) backtrace_syminfo(state(), pc, on_symbol, on_error, &function);
    sink.put_frame_number();
    sink.put_function(function);
    sink.put("\n");
    if (file != nullptr) {
        FixedText where;
        where.append("             at ");
        where.append(file);
        where.append(":");
        where.append_number(static_cast<std::uint64_t>(line < 0 ? 0 : line));
        where.append("\n");
        sink.put(where.view());
    }
    return 0;
}

void collect(Sink& sink, int skip) {
    backtrace_state* s = state();
    if (s == nullptr) {
        sink.put("  <backtrace indisponível>\n");
        return;
    }
    backtrace_full(s, skip + 1, on_frame, on_error, &sink);
}

#else

void collect(Sink& sink, int) { sink.put("  <backtrace indisponível>\n"); }

#endif

}  // namespace

void prepare_backtrace() {
#if ONDREL_HAVE_LIBBACKTRACE
    // The first walk reads the symbol tables of the executable and of every shared library, which
    // takes most of the start-up time when done in line; a thread of its own does it while the
    // program goes on. It touches nothing but libbacktrace's own memory, so it may still be
    // running when the process exits.
    if (state() == nullptr) return;
    try {
        std::thread([] {
            Sink discard{nullptr, -1};
            collect(discard, 0);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the first backtrace reads the symbols instead.
    }
#endif
}

std::string capture_backtrace(int skip) {
    std::string text;
    Sink sink{&text};
    collect(sink, skip + 1);
    return text;
}

void write_backtrace_to_fd(int fd, int skip) {
    Sink sink{nullptr, fd};
    collect(sink, skip + 1);
}

}  // namespace ondrel::crash

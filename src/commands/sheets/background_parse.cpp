#include "src/commands/sheets/background_parse.hpp"

#include "core/log/log.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace ondrel::app::sheets_cache {
namespace {

constexpr std::string_view kParseLog = "ondrel_lib::commands::sheets";
constexpr std::size_t kParseThreadStack = 2 * 1024 * 1024;
// The thread name the parse is known by, cut to the 15 bytes Linux keeps.
constexpr const char* kParseThreadName = "xlsx-parse-comp";

// Parses are one per path but unbounded across paths; a fixed set of threads keeps a burst of
// progressive opens from parsing every file at once.
class ParsePool {
public:
    std::expected<void, std::string> spawn(ParseJob job) {
        std::unique_lock lock(mutex_);
        if (threads_ == 0) {
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            const std::size_t wanted = std::max<std::size_t>(1, cores / 2);
            int refused = 0;
            for (std::size_t i = 0; i < wanted; ++i) {
                if (const int rc = start_thread(); rc != 0) {
                    refused = rc;
                    break;
                }
                ++threads_;
            }
            if (threads_ == 0) return std::unexpected(std::string(std::strerror(refused)));
        }
        queue_.push_back(std::move(job));
        ready_.notify_one();
        return {};
    }

private:
    int start_thread() {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, kParseThreadStack);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const int rc = pthread_create(&thread, &attr, &ParsePool::run, this);
        pthread_attr_destroy(&attr);
        return rc;
    }

    static void* run(void* self) {
        pthread_setname_np(pthread_self(), kParseThreadName);
        auto& pool = *static_cast<ParsePool*>(self);
        for (;;) {
            ParseJob job;
            {
                std::unique_lock lock(pool.mutex_);
                pool.ready_.wait(lock, [&] { return !pool.queue_.empty(); });
                job = std::move(pool.queue_.front());
                pool.queue_.pop_front();
            }
            try {
                job();
            } catch (const std::exception& e) {
                log::warn(kParseLog, "XLSX-115: o parse completo de fundo falhou — sem doador para este documento",
                          {{"erro", e.what()}});
            }
        }
        return nullptr;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ParseJob> queue_;
    std::size_t threads_ = 0;
};

// The whole file read for a single-sheet parse; its bytes are not kept.
std::expected<sheets::SourceBytes, std::string> file_bytes(std::string_view path) {
    const std::filesystem::path file{std::string(path)};
    if (auto ok = sheets::check_workbook_extension(file); !ok) return std::unexpected(ok.error().message());
    auto source = sheets::read_workbook_source(file);
    if (!source) return std::unexpected("ler " + std::string(path) + ": " + source.error().message());
    return std::make_shared<const std::string>(std::move(source->bytes));
}

std::expected<std::optional<SheetHandle>, std::string> read_sheet_alone(WorkbookCache& cache, std::string_view path,
                                                                         std::uint64_t index) {
    auto bytes = cache.source_bytes_get(path);
    if (!bytes) {
        auto read = file_bytes(path);
        if (!read) return std::unexpected(std::move(read.error()));
        bytes = std::move(*read);
    }
    auto single = sheets::parse_single_sheet(*bytes, index);
    if (!single) return std::unexpected(single.error().message());
    if (!*single) return std::optional<SheetHandle>();
    cache.sheet_store_put(path, index, std::move((*single)->sheet));
    cache.sheet_store_set_side(path, index, std::move((*single)->data_tables));
    return cache.sheet_store_get(path, index);
}

enum class ParseState { started, running, no_thread };

}  // namespace

const ParseSpawner& parse_pool_spawner() {
    static ParsePool* pool = new ParsePool();  // never destroyed: jobs may run until exit
    static const ParseSpawner spawner = [](ParseJob job) { return pool->spawn(std::move(job)); };
    return spawner;
}

std::expected<std::optional<SheetHandle>, std::string> lazy_sheet_load(WorkbookCache& cache, std::string_view path,
                                                                         std::uint64_t index, bool gesture,
                                                                         const ParseSpawner& spawn) {
    const std::string key(path);
    const ParseState state = cache.with_inner([&](CacheInner& inner) {
        if (auto it = inner.parse_threads.find(key); it != inner.parse_threads.end() && it->second.is_running()) {
            return ParseState::running;
        }
        auto running = std::make_shared<const bool>(true);
        auto started = spawn([cache, key, share = running]() mutable {
            background_full_parse(std::move(cache), key);
            share.reset();
        });
        if (!started) {
            log::warn(kParseLog, "XLSX-115: sem thread para o parse de fundo — caindo no parse síncrono",
                      {{"path", key}, {"erro", started.error()}});
            return ParseState::no_thread;
        }
        inner.parse_threads.insert_or_assign(key, ParseThread{std::move(running)});
        return ParseState::started;
    });

    if (auto stored = cache.sheet_store_get(path, index)) return stored;
    switch (state) {
    case ParseState::started:
        return read_sheet_alone(cache, path, index);
    case ParseState::running:
        if (gesture && cache.with_inner([&](CacheInner& inner) { return inner.parse_started.insert(key).second; })) {
            return read_sheet_alone(cache, path, index);
        }
        return std::optional<SheetHandle>();
    case ParseState::no_thread:
        break;
    }
    return std::optional<SheetHandle>();
}

void background_full_parse(WorkbookCache cache, const std::string& path) {
    std::optional<std::string> failure;
    {
        auto path_mutex = cache.path_lock(path);
        std::lock_guard held(*path_mutex);
        if (!cache.get(path)) {
            auto bytes = cache.source_bytes_get(path);
            auto workbook = bytes ? sheets::read_workbook_bytes(*bytes)
                                  : sheets::open_workbook_path(std::filesystem::path(path));
            if (!workbook) {
                failure = workbook.error().message();
            } else {
                auto snapshot = sheets::opening_snapshot(*workbook);
                cache.insert(CacheKind::hot, path, std::move(*workbook), std::move(snapshot));
                if (!cache.get(path)) failure = "o parse de " + path + " não sobreviveu ao cache";
            }
        }
    }
    if (failure) {
        log::warn(kParseLog, "XLSX-115: o parse completo de fundo falhou — sem doador para este documento",
                  {{"path", path}, {"erro", *failure}});
        return;
    }
    cache.with_inner([&](CacheInner& inner) {
        inner.sheet_stores.erase(path);
        inner.sources.erase(path);
    });
}

}  // namespace ondrel::app::sheets_cache

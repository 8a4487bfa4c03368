#pragma once
// The open workbooks kept between spreadsheet commands, keyed by the path text the front end
// names (byte for byte: no case folding, no separator normalisation). At most 8 workbooks and
// 1.5 GiB: over either limit an insert first freezes idle workbooks (their rows compressed, see
// sheets/aba_fria) and only then drops hot ones. A workbook whose handle a command still holds is
// never frozen. No operation here reads a file.
#include "core/sync.hpp"
#include "sheets/api/open.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ondrel::app::sheets_cache {

using WorkbookHandle = std::shared_ptr<sheets::Workbook>;

inline constexpr std::uint64_t kCacheBudget = 1'610'612'736;  // 1.5 GiB
inline constexpr std::size_t kCacheSlots = 8;

struct CachedWorkbook {
    WorkbookHandle workbook;
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;  // estimate at insertion
    WorkbookHandle opening_snapshot;  // the workbook as opened, without rows; absent after a thaw
};

// A workbook whose rows sit compressed, one blob per sheet; the sheet in view may stay hot (none).
struct ColdWorkbook {
    sheets::Workbook workbook;
    std::vector<std::optional<std::vector<std::uint8_t>>> frozen_rows;
    std::uint64_t bytes = 0;
    std::uint64_t last_use = 0;  // of the hot slot it was frozen from; orders cold workbooks
};

struct DonorSlot {
    std::optional<sheets::Workbook> donor;  // empty while lent out
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;
};

struct NamedRangeSlot {
    sheets::NamedRangeList current = sheets::make_named_ranges();
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;
    std::uint64_t generation = 0;
    sheets::NamedRangeList base;
};

struct SourceSlot {
    sheets::SourceBytes file_bytes;
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;
};

using SheetHandle = std::shared_ptr<sheets::Sheet>;

// The sheets of a workbook read one at a time (progressive open, reads before the full parse):
// hot sheets in memory, cold ones frozen whole, and the data tables that came with each sheet.
struct SheetStore {
    std::unordered_map<std::uint64_t, SheetHandle> hot_sheets;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> cold_sheets;
    std::unordered_map<std::uint64_t, std::vector<sheets::DataTable>> side_lists;
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;
};

// The background full parse of a path: the job holds a share of `running` until its body ends,
// so the parse counts as running (queued or parsing) while the share count is above one.
struct ParseThread {
    std::shared_ptr<const bool> running;
    bool is_running() const { return running && running.use_count() > 1; }
};

template <class V>
using PathMap = std::unordered_map<std::string, V>;

struct CacheInner {
    PathMap<CachedWorkbook> workbooks;
    PathMap<CachedWorkbook> opening_snapshots;
    PathMap<DonorSlot> donors;
    PathMap<NamedRangeSlot> named_ranges;
    PathMap<std::shared_ptr<std::mutex>> path_locks;
    PathMap<ColdWorkbook> cold_workbooks;
    PathMap<std::uint64_t> sheet_in_view;
    PathMap<SheetStore> sheet_stores;
    PathMap<SourceSlot> sources;
    PathMap<ParseThread> parse_threads;
    std::unordered_set<std::string> parse_started;
    std::uint64_t use_counter = 0;
};

enum class CacheKind { hot, opening_snapshot };

// Copies share one set of stores: the background parse keeps its own copy, so the stores outlive
// every job still queued when the owner goes.
class WorkbookCache {
public:
    explicit WorkbookCache(std::uint64_t budget = kCacheBudget)
        : inner_(std::make_shared<Mutex<CacheInner>>()), budget_(budget) {}

    std::uint64_t budget() const { return budget_; }

    // Thaws a cold copy of the path first; stamps the slot. The counter advances even on a miss.
    std::optional<WorkbookHandle> get(std::string_view path);
    // Like get, but falls back to the opening snapshot when the path has no hot workbook.
    std::optional<WorkbookHandle> get_for_save(std::string_view path);
    void insert(CacheKind kind, std::string_view path, sheets::Workbook workbook,
                std::optional<sheets::Workbook> opening_snapshot = std::nullopt);
    // Drops every slot of the path, its cold copy, its sheet in view and its parse mark.
    void remove(std::string_view path);
    std::shared_ptr<std::mutex> path_lock(std::string_view path);
    void set_sheet_in_view(std::string_view path, std::uint64_t sheet);
    std::optional<sheets::SourceBytes> source_bytes_get(std::string_view path);
    // Keeps the file's bytes for the path (stamped), then drops the bytes of the least recently
    // used other paths while more than 8 files or more bytes than the budget are kept.
    void source_bytes_put(std::string_view path, sheets::SourceBytes bytes);
    // The progressive open's names: the path's slot keeps its current list and generation and
    // takes the workbook's list as its base.
    void named_ranges_set_base(std::string_view path, const sheets::NamedRangeList& base);
    void donor_put_back(std::string_view path, std::optional<sheets::Workbook> donor);
    std::optional<sheets::NamedRangeList> named_ranges_base_get(std::string_view path);

    // The sheet store (sheet_store.cpp). A put makes the sheet hot and freezes idle sheets of
    // other paths while more than 8 stores or more bytes than the budget are held.
    void sheet_store_put(std::string_view path, std::uint64_t index, sheets::Sheet sheet);
    // The hot sheet, or the cold one thawed; none when absent or unreadable.
    std::optional<SheetHandle> sheet_store_get(std::string_view path, std::uint64_t index);
    void sheet_store_set_side(std::string_view path, std::uint64_t index, std::vector<sheets::DataTable> list);
    // A copy of the side list; does not stamp the store.
    std::optional<std::vector<sheets::DataTable>> sheet_store_side(std::string_view path, std::uint64_t index);

    // Runs f on the locked stores; for the services built on the cache and for tests.
    template <class F>
    decltype(auto) with_inner(F&& f) {
        auto guard = inner_->lock_ignoring_poison();
        return f(*guard);
    }

private:
    std::shared_ptr<Mutex<CacheInner>> inner_;
    std::uint64_t budget_;
};

// Steps the insert and get run under the lock; exposed for the tests of the cache.
void freeze_workbook(CacheInner& inner, const std::string& path, std::string_view inserted_path);
void rehydrate_cold_workbook(CacheInner& inner, std::string_view path, std::uint64_t stamp);
void trim_lru(PathMap<CachedWorkbook>& store, std::string_view protected_path, std::uint64_t limit);
void trim_named_ranges(PathMap<NamedRangeSlot>& store, std::string_view protected_path, std::uint64_t limit);

}  // namespace ondrel::app::sheets_cache

#include "src/commands/sheets/workbook_cache.hpp"

#include "core/log/log.hpp"
#include "sheets/aba_fria/aba_fria.hpp"
#include "sheets/api/memory_estimate.hpp"

#include <limits>

namespace ondrel::app::sheets_cache {
namespace {

constexpr std::string_view kLogTarget = "ondrel_lib::commands::sheets";
constexpr std::uint64_t kBytesPerName = 88;
// What a sheet kept hot inside a cold workbook costs beyond its rows: its record.
constexpr std::uint64_t kHotSheetRecordBytes = 1'736;

template <class Map>
std::uint64_t sum_bytes(const Map& store) {
    std::uint64_t sum = 0;
    for (const auto& [path, slot] : store) sum += slot.bytes;
    return sum;
}

// The eligible slot with the smallest last_use; the first met wins ties.
template <class Map, class Pred>
typename Map::iterator oldest_where(Map& store, Pred eligible) {
    auto best = store.end();
    for (auto it = store.begin(); it != store.end(); ++it) {
        if (!eligible(it->first, it->second)) continue;
        if (best == store.end() || it->second.last_use < best->second.last_use) best = it;
    }
    return best;
}

// The slot with the smallest last_use whose path differs from `except`.
template <class Map>
typename Map::iterator oldest_other(Map& store, std::string_view except) {
    return oldest_where(store, [&](const std::string& path, const auto&) { return path != except; });
}

template <class Map>
void trim_store(Map& store, std::string_view protected_path, std::uint64_t limit) {
    while (store.size() > kCacheSlots || sum_bytes(store) > limit) {
        auto victim = oldest_other(store, protected_path);
        if (victim == store.end()) return;
        store.erase(victim);
    }
}

std::uint64_t named_bytes(const sheets::NamedRangeList& list) { return list ? list->size() : 0; }

std::optional<WorkbookHandle> lookup(PathMap<CachedWorkbook>& store, std::uint64_t stamp, std::string_view path) {
    auto it = store.find(std::string(path));
    if (it == store.end()) return std::nullopt;
    it->second.last_use = stamp;
    return it->second.workbook;
}

}  // namespace

void trim_lru(PathMap<CachedWorkbook>& store, std::string_view protected_path, std::uint64_t limit) {
    trim_store(store, protected_path, limit);
}

void trim_named_ranges(PathMap<NamedRangeSlot>& store, std::string_view protected_path, std::uint64_t limit) {
    trim_store(store, protected_path, limit);
}

void freeze_workbook(CacheInner& inner, const std::string& path, std::string_view inserted_path) {
    const std::string key = path;  // the slot is erased below; keep the key
    std::optional<std::uint64_t> keep;
    if (key == inserted_path) {
        if (auto view = inner.sheet_in_view.find(key); view != inner.sheet_in_view.end()) keep = view->second;
    }
    auto node = inner.workbooks.extract(key);
    if (node.empty()) return;
    CachedWorkbook slot = std::move(node.mapped());
    // Only a workbook the cache alone holds may have its rows swapped out.
    if (slot.workbook.use_count() != 1) {
        inner.workbooks.emplace(key, std::move(slot));
        return;
    }
    ColdWorkbook cold{std::move(*slot.workbook), {}, 0, slot.last_use};
    slot.workbook.reset();
    std::uint64_t sum = 0;
    for (std::size_t j = 0; j < cold.workbook.sheets.size(); ++j) {
        auto& sheet = cold.workbook.sheets[j];
        if (keep && *keep == j) {
            cold.frozen_rows.emplace_back(std::nullopt);
            continue;
        }
        auto rows = std::make_shared<const std::vector<sheets::Row>>(std::move(sheet.rows.make_mut()));
        sheet.rows = sheets::RowList();
        auto blob = sheets::congelar_grade(rows);
        sum += blob.size();
        cold.frozen_rows.emplace_back(std::move(blob));
    }
    if (keep && *keep < cold.workbook.sheets.size()) {
        sum += sheets::estimated_sheet_bytes(cold.workbook.sheets[*keep]) + kHotSheetRecordBytes;
    }
    cold.bytes = sum;
    inner.cold_workbooks.insert_or_assign(key, std::move(cold));
}

void rehydrate_cold_workbook(CacheInner& inner, std::string_view path, std::uint64_t stamp) {
    auto node = inner.cold_workbooks.extract(std::string(path));
    if (node.empty()) return;
    ColdWorkbook cold = std::move(node.mapped());
    const std::string key(path);
    if (cold.frozen_rows.size() != cold.workbook.sheets.size()) {
        log::warn(kLogTarget, "XLSX-126: livro frio com contagem de grades divergente; descartado", {{"path", key}});
        return;
    }
    for (std::size_t i = 0; i < cold.frozen_rows.size(); ++i) {
        if (!cold.frozen_rows[i]) continue;
        auto rows = sheets::descongelar_grade(*cold.frozen_rows[i]);
        if (!rows) {
            log::warn(kLogTarget, "XLSX-126: grade fria ilegivel; o livro cai na releitura",
                      {{"path", key}, {"erro", rows.error()}});
            return;
        }
        cold.workbook.sheets[i].rows = sheets::RowList(std::move(**rows));
    }
    const std::uint64_t bytes = sheets::estimated_workbook_bytes(cold.workbook);
    inner.workbooks.insert_or_assign(
        key, CachedWorkbook{std::make_shared<sheets::Workbook>(std::move(cold.workbook)), stamp, bytes, nullptr});
}

std::optional<WorkbookHandle> WorkbookCache::get(std::string_view path) {
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    rehydrate_cold_workbook(*inner, path, stamp);
    return lookup(inner->workbooks, stamp, path);
}

std::optional<WorkbookHandle> WorkbookCache::get_for_save(std::string_view path) {
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    rehydrate_cold_workbook(*inner, path, stamp);
    if (auto hot = lookup(inner->workbooks, stamp, path)) return hot;
    return lookup(inner->opening_snapshots, stamp, path);
}

void WorkbookCache::insert(CacheKind kind, std::string_view path, sheets::Workbook workbook,
                           std::optional<sheets::Workbook> opening_snapshot) {
    const std::uint64_t bytes = sheets::estimated_workbook_bytes(workbook);
    sheets::NamedRangeList names = workbook.named_ranges;
    auto value = std::make_shared<sheets::Workbook>(std::move(workbook));
    WorkbookHandle snapshot;
    if (opening_snapshot) snapshot = std::make_shared<sheets::Workbook>(std::move(*opening_snapshot));
    const std::string key(path);

    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    // An older cold copy must never come back over the workbook inserted now.
    // A parse mark left from before would keep a later gesture read from parsing its sheet alone.
    if (kind == CacheKind::hot) {
        inner->cold_workbooks.erase(key);
        inner->parse_started.erase(key);
    }
    inner->named_ranges.insert_or_assign(
        key, NamedRangeSlot{sheets::make_named_ranges(), stamp, kBytesPerName * named_bytes(names), 0, names});
    trim_named_ranges(inner->named_ranges, key, budget_);

    auto& store = kind == CacheKind::hot ? inner->workbooks : inner->opening_snapshots;
    store.insert_or_assign(key, CachedWorkbook{std::move(value), stamp, bytes, std::move(snapshot)});
    if (kind == CacheKind::opening_snapshot) trim_lru(inner->opening_snapshots, key, budget_);

    const std::uint64_t snapshot_bytes = sum_bytes(inner->opening_snapshots);
    const std::uint64_t room = snapshot_bytes > budget_ ? 0 : budget_ - snapshot_bytes;
    for (;;) {
        const std::uint64_t held = sum_bytes(inner->workbooks) + sum_bytes(inner->cold_workbooks);
        if (inner->workbooks.size() + inner->cold_workbooks.size() <= kCacheSlots && held <= room) break;
        auto freezable = oldest_where(inner->workbooks, [&](const std::string& p, const CachedWorkbook& s) {
            return s.workbook.use_count() == 1 && (p != key || inner->sheet_in_view.contains(p));
        });
        if (freezable != inner->workbooks.end()) {
            freeze_workbook(*inner, freezable->first, key);
            continue;
        }
        auto droppable = oldest_other(inner->workbooks, key);
        if (droppable != inner->workbooks.end()) {
            inner->workbooks.erase(droppable);
            continue;
        }
        // Cold workbooks would otherwise pile up for the whole session: when freezing cannot get
        // under the limits, the oldest cold workbook of another path goes (it is read again
        // from its file when asked for).
        auto cold = oldest_other(inner->cold_workbooks, key);
        if (cold != inner->cold_workbooks.end()) {
            inner->cold_workbooks.erase(cold);
            continue;
        }
        break;
    }
    const std::uint64_t held = sum_bytes(inner->workbooks) + sum_bytes(inner->cold_workbooks);
    trim_lru(inner->opening_snapshots, key, held > budget_ ? 0 : budget_ - held);
}

void WorkbookCache::remove(std::string_view path) {
    const std::string key(path);
    auto inner = inner_->lock_ignoring_poison();
    inner->workbooks.erase(key);
    inner->opening_snapshots.erase(key);
    inner->donors.erase(key);
    inner->named_ranges.erase(key);
    inner->sheet_stores.erase(key);
    inner->sources.erase(key);
    // A running parse is not waited for: it holds its own copy of the cache and finds the path
    // closed only in the sense that its result lands as a fresh insert.
    inner->parse_threads.erase(key);
    inner->path_locks.erase(key);
    // A cold copy, a sheet in view or a parse mark left behind would outlive the workbook and
    // could bring an old copy back over a newer one.
    inner->cold_workbooks.erase(key);
    inner->sheet_in_view.erase(key);
    inner->parse_started.erase(key);
}

std::shared_ptr<std::mutex> WorkbookCache::path_lock(std::string_view path) {
    auto inner = inner_->lock_ignoring_poison();
    auto& lock = inner->path_locks[std::string(path)];
    if (!lock) lock = std::make_shared<std::mutex>();
    return lock;
}

void WorkbookCache::set_sheet_in_view(std::string_view path, std::uint64_t sheet) {
    auto inner = inner_->lock_ignoring_poison();
    inner->sheet_in_view.insert_or_assign(std::string(path), sheet);
}

std::optional<sheets::SourceBytes> WorkbookCache::source_bytes_get(std::string_view path) {
    auto inner = inner_->lock_ignoring_poison();
    auto it = inner->sources.find(std::string(path));
    if (it == inner->sources.end()) return std::nullopt;
    it->second.last_use = ++inner->use_counter;
    return it->second.file_bytes;
}

void WorkbookCache::source_bytes_put(std::string_view path, sheets::SourceBytes bytes) {
    const std::string key(path);
    const std::uint64_t length = bytes ? bytes->size() : 0;
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    inner->sources.insert_or_assign(key, SourceSlot{std::move(bytes), stamp, length});
    trim_store(inner->sources, key, budget_);
}

void WorkbookCache::named_ranges_set_base(std::string_view path, const sheets::NamedRangeList& base) {
    const std::string key(path);
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    auto& slot = inner->named_ranges[key];  // a new slot: empty current list, generation 0
    slot.last_use = stamp;
    slot.base = base;
    slot.bytes = kBytesPerName * (named_bytes(slot.base) + named_bytes(slot.current));
    trim_named_ranges(inner->named_ranges, key, budget_);
}

void WorkbookCache::donor_put_back(std::string_view path, std::optional<sheets::Workbook> donor) {
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    auto it = inner->donors.find(std::string(path));
    if (!donor) {
        if (it != inner->donors.end()) inner->donors.erase(it);
        return;
    }
    if (it == inner->donors.end()) return;  // closed meanwhile: the donor is dropped
    it->second.last_use = stamp;
    it->second.donor = std::move(donor);
}

std::optional<sheets::NamedRangeList> WorkbookCache::named_ranges_base_get(std::string_view path) {
    auto inner = inner_->lock_ignoring_poison();
    auto it = inner->named_ranges.find(std::string(path));
    if (it == inner->named_ranges.end()) return std::nullopt;
    it->second.last_use = ++inner->use_counter;
    if (!it->second.base) return std::nullopt;
    return it->second.base;
}

}  // namespace ondrel::app::sheets_cache

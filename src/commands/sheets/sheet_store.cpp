// The per-sheet store of workbooks that are not held whole: a progressive open's preview sheet and
// the sheets read one by one before the background parse lands. Idle sheets of other workbooks
// are frozen whole (sheets/aba_fria) when the stores pass 8 or the budget; a sheet a command still
// holds is never frozen.
#include "core/log/log.hpp"
#include "sheets/aba_fria/aba_fria.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "src/commands/sheets/workbook_cache.hpp"

#include <limits>
#include <vector>

namespace ondrel::app::sheets_cache {
namespace {

constexpr std::string_view kSheetStoreLog = "ondrel_lib::commands::sheets";
// The sheet record itself, beyond what estimated_sheet_bytes counts.
constexpr std::uint64_t kSheetRecordBytes = 1'736;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::uint64_t stores_bytes(const PathMap<SheetStore>& stores) {
    std::uint64_t sum = 0;
    for (const auto& [path, store] : stores) sum = saturating_add(sum, store.bytes);
    return sum;
}

bool has_idle_sheet(const SheetStore& store) {
    for (const auto& [index, sheet] : store.hot_sheets) {
        if (sheet.use_count() == 1) return true;
    }
    return false;
}

void freeze_idle_sheets(SheetStore& store) {
    std::vector<std::uint64_t> idle;
    for (const auto& [index, sheet] : store.hot_sheets) {
        if (sheet.use_count() == 1) idle.push_back(index);
    }
    for (const std::uint64_t index : idle) {
        auto node = store.hot_sheets.extract(index);
        const sheets::Sheet& sheet = *node.mapped();
        const std::uint64_t hot_bytes = sheets::estimated_sheet_bytes(sheet) + kSheetRecordBytes;
        auto blob = sheets::congelar_aba(sheet);
        store.bytes = saturating_add(saturating_sub(store.bytes, hot_bytes), blob.size());
        store.cold_sheets.insert_or_assign(index, std::move(blob));
    }
}

}  // namespace

void WorkbookCache::sheet_store_put(std::string_view path, std::uint64_t index, sheets::Sheet sheet) {
    const std::uint64_t estimate = sheets::estimated_sheet_bytes(sheet);
    auto handle = std::make_shared<sheets::Sheet>(std::move(sheet));
    const std::string key(path);

    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    SheetStore& store = inner->sheet_stores[key];
    store.last_use = stamp;
    store.bytes = saturating_add(store.bytes, estimate + kSheetRecordBytes);
    store.hot_sheets.insert_or_assign(index, std::move(handle));

    while (inner->sheet_stores.size() > kCacheSlots || stores_bytes(inner->sheet_stores) > budget_) {
        auto best = inner->sheet_stores.end();
        for (auto it = inner->sheet_stores.begin(); it != inner->sheet_stores.end(); ++it) {
            if (it->first == key || !has_idle_sheet(it->second)) continue;
            if (best == inner->sheet_stores.end() || it->second.last_use < best->second.last_use) best = it;
        }
        if (best == inner->sheet_stores.end()) break;
        freeze_idle_sheets(best->second);
    }
}

std::optional<SheetHandle> WorkbookCache::sheet_store_get(std::string_view path, std::uint64_t index) {
    const std::string key(path);
    auto inner = inner_->lock_ignoring_poison();
    const std::uint64_t stamp = ++inner->use_counter;
    auto found = inner->sheet_stores.find(key);
    if (found == inner->sheet_stores.end()) return std::nullopt;
    SheetStore& store = found->second;
    store.last_use = stamp;
    if (auto hot = store.hot_sheets.find(index); hot != store.hot_sheets.end()) return hot->second;
    auto cold = store.cold_sheets.extract(index);
    if (cold.empty()) return std::nullopt;
    const std::vector<std::uint8_t>& blob = cold.mapped();
    store.bytes = saturating_sub(store.bytes, blob.size());
    auto sheet = sheets::descongelar_aba(blob);
    if (!sheet) {
        log::warn(kSheetStoreLog, "XLSX-126: aba fria ilegivel; cai na releitura",
                  {{"path", key}, {"idx", index}, {"erro", sheet.error()}});
        return std::nullopt;
    }
    store.bytes = saturating_add(store.bytes, sheets::estimated_sheet_bytes(*sheet) + kSheetRecordBytes);
    auto handle = std::make_shared<sheets::Sheet>(std::move(*sheet));
    store.hot_sheets.insert_or_assign(index, handle);
    return handle;
}

void WorkbookCache::sheet_store_set_side(std::string_view path, std::uint64_t index,
                                         std::vector<sheets::DataTable> list) {
    auto inner = inner_->lock_ignoring_poison();
    auto found = inner->sheet_stores.find(std::string(path));
    if (found == inner->sheet_stores.end()) return;  // the list is dropped with the argument
    found->second.side_lists.insert_or_assign(index, std::move(list));
}

std::optional<std::vector<sheets::DataTable>> WorkbookCache::sheet_store_side(std::string_view path, std::uint64_t index) {
    auto inner = inner_->lock_ignoring_poison();
    auto found = inner->sheet_stores.find(std::string(path));
    if (found == inner->sheet_stores.end()) return std::nullopt;
    auto side = found->second.side_lists.find(index);
    if (side == found->second.side_lists.end()) return std::nullopt;
    return side->second;
}

}  // namespace ondrel::app::sheets_cache

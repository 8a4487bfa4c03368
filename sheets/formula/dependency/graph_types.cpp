#include "sheets/formula/dependency/graph_types.hpp"

#include "sheets/model/a1.hpp"

#include <algorithm>

namespace ondrel::sheets::formula::dependency {

void RangeIndex::add(const CellKey& range_key) {
    SheetRanges& s = sheets_[range_key.sheet];
    const Rect r = range_node_rect(range_key);
    const auto id = static_cast<std::uint32_t>(s.rects.size());
    s.rects.push_back(r);
    const std::uint64_t first = r.top / kBlockRows;
    const std::uint64_t last = r.bottom / kBlockRows;
    if (last - first >= kMaxBlocks) {
        s.tall.push_back(id);
        return;
    }
    for (std::uint64_t b = first; b <= last; ++b) s.blocks[b].push_back(id);
}

void RangeIndex::find(const std::string& sheet, std::uint64_t row, std::uint64_t col,
                      std::vector<CellKey>& out) const {
    const auto it = sheets_.find(sheet);
    if (it == sheets_.end()) return;
    const SheetRanges& s = it->second;
    const auto take = [&](std::uint32_t id) {
        const Rect& r = s.rects[id];
        if (r.contains(row, col)) out.push_back(range_node_key(sheet, r));
    };
    for (std::uint32_t id : s.tall) take(id);
    const auto block = s.blocks.find(row / kBlockRows);
    if (block == s.blocks.end()) return;
    for (std::uint32_t id : block->second) take(id);
}

bool DependencyGraph::in_array_range(const CellKey& k) const {
    const auto it = arrays.find(k.sheet);
    if (it == arrays.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const ArrayFormulaRange& a) {
        return k.row >= a.top && k.row <= a.bottom && k.col >= a.left && k.col <= a.right;
    });
}

std::string cell_display_name(const CellKey& key) {
    if (is_range_node(key)) {
        const Rect r = range_node_rect(key);
        return key.sheet + "!" + column_letters(r.left) + std::to_string(r.top + 1) + ":" + column_letters(r.right) +
               std::to_string(r.bottom + 1);
    }
    if (is_whole_column(key)) return key.sheet + "!" + column_letters(key.col) + ":" + column_letters(key.col);
    return key.sheet + "!" + column_letters(key.col) + std::to_string(key.row + 1);
}

SheetPositions build_sheet_positions(const std::vector<Sheet>& sheets) {
    SheetPositions positions;
    positions.reserve(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) positions[sheets[i].name] = i;
    return positions;
}

void sort_keys(std::vector<CellKey>& keys) { std::sort(keys.begin(), keys.end()); }

void sort_unique_keys(std::vector<CellKey>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace ondrel::sheets::formula::dependency

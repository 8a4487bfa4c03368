#include "sheets/formula/dependency/write_back.hpp"

#include "sheets/formula/dynamic_array.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::dependency {
namespace {

std::uint64_t canonical_bits(double d) {
    return std::isnan(d) ? std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN())
                         : std::bit_cast<std::uint64_t>(d);
}

Cell* writable_cell(std::vector<Sheet>& sheets, std::size_t sheet, std::uint64_t row, std::uint64_t col) {
    Sheet& s = sheets[sheet];
    if (row >= s.rows.size() || col >= s.rows.get()[row].cells.size()) return nullptr;
    return &s.rows.make_mut()[row].cells[col];
}

std::optional<std::string> array_range_of(const std::vector<Sheet>& sheets, std::size_t sheet, const CellKey& key) {
    const Cell* cell = cell_at(sheets[sheet], key.row, key.col);
    if (cell == nullptr || !cell->array_formula()) return std::nullopt;
    return cell->array_formula()->range;
}

void drop_array_formula(std::vector<Sheet>& sheets, std::size_t sheet, const CellKey& key) {
    const Cell* cell = cell_at(sheets[sheet], key.row, key.col);
    if (cell == nullptr || !cell->array_formula()) return;
    writable_cell(sheets, sheet, key.row, key.col)->array_formula_mut().reset();
}

}  // namespace

bool cell_values_differ(const CellValue& a, const CellValue& b) {
    if (a.kind() != b.kind()) return true;
    switch (a.kind()) {
        case CellValueKind::number: return canonical_bits(a.as_number()) != canonical_bits(b.as_number());
        case CellValueKind::boolean: return a.as_bool() != b.as_bool();
        case CellValueKind::empty: return false;
        default: return a.text() != b.text();
    }
}

bool set_cell_value(std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key, CellValue value) {
    const auto pos = positions.find(key.sheet);
    if (pos == positions.end() || pos->second >= sheets.size()) return false;
    if (cell_at(sheets[pos->second], key.row, key.col) == nullptr) return false;
    Cell* cell = writable_cell(sheets, pos->second, key.row, key.col);
    const bool differ = cell_values_differ(cell->value, value);
    cell->value = std::move(value);
    return differ;
}

void mark_spill_blocked(std::vector<Sheet>& sheets, const SheetPositions& positions, std::size_t sheet,
                        const CellKey& anchor, std::vector<CellKey>& changed) {
    if (set_cell_value(sheets, positions, anchor, CellValue::error("#SPILL!"))) changed.push_back(anchor);
    drop_array_formula(sheets, sheet, anchor);
}

std::vector<CellKey> write_back_result(std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key,
                                       const EvalValue& value) {
    std::vector<CellKey> changed;
    const auto pos = positions.find(key.sheet);
    const bool has_sheet = pos != positions.end() && pos->second < sheets.size();
    const bool anchor_has_range = has_sheet && array_range_of(sheets, pos->second, key).has_value();
    if (!value.is_array() && !anchor_has_range) {
        if (set_cell_value(sheets, positions, key, value_to_cell_value(value))) changed.push_back(key);
        return changed;
    }
    if (!has_sheet) return changed;
    const std::size_t s = pos->second;

    const std::optional<std::string> old_range = array_range_of(sheets, s, key);
    std::vector<CellKey> old_cells;
    const std::optional<RangeBounds> old_bounds = old_range ? parse_range_ref(*old_range) : std::nullopt;
    if (old_range) {
        if (const auto& b = old_bounds) {
            for (std::uint64_t r = b->top; r <= b->bottom; ++r) {
                for (std::uint64_t c = b->left; c <= b->right; ++c) {
                    if (r != key.row || c != key.col) old_cells.push_back(CellKey{key.sheet, r, c});
                }
            }
        }
    }
    for (const CellKey& k : old_cells) {
        const Cell* cell = cell_at(sheets[s], k.row, k.col);
        if (cell != nullptr && cell->formula) continue;
        if (set_cell_value(sheets, positions, k, CellValue::empty())) changed.push_back(k);
    }

    if (value.is_array()) {
        const ArrayRows& rows = value.as_array();
        std::uint64_t width = 0;
        for (const auto& row : rows) width = std::max<std::uint64_t>(width, row.size());
        if (rows.empty() || width == 0) {
            mark_spill_blocked(sheets, positions, s, key, changed);
        } else {
            const SpillArea area{key.row, key.col, rows.size(), width};
            const auto targets = spill_cells(area, rows);
            const auto was_old = [&](std::uint64_t r, std::uint64_t c) {
                return old_bounds && r >= old_bounds->top && r <= old_bounds->bottom && c >= old_bounds->left &&
                       c <= old_bounds->right;
            };
            const bool blocked = std::any_of(targets.begin(), targets.end(), [&](const SpillCell& t) {
                if (t.row == key.row && t.col == key.col) return false;
                const Cell* cell = cell_at(sheets[s], t.row, t.col);
                if (cell == nullptr) return false;
                return cell->formula.has_value() || (!cell->value.is_empty() && !was_old(t.row, t.col));
            });
            if (blocked) {
                mark_spill_blocked(sheets, positions, s, key, changed);
            } else {
                Sheet& sheet = sheets[s];
                auto& all_rows = sheet.rows.make_mut();
                for (const SpillCell& t : targets) {
                    // A nested array cannot sit in one cell: value_to_cell_value stores "#SPILL!".
                    CellValue v = value_to_cell_value(*t.value);
                    if (all_rows.size() <= t.row) all_rows.resize(t.row + 1);
                    auto& cells = all_rows[t.row].cells;
                    if (cells.size() <= t.col) cells.resize(t.col + 1);
                    const bool differ = cell_values_differ(cells[t.col].value, v);
                    cells[t.col].value = std::move(v);
                    if (t.col >= sheet.max_col) sheet.max_col = t.col + 1;
                    if (differ) changed.push_back(CellKey{key.sheet, t.row, t.col});
                }
                all_rows[key.row].cells[key.col].array_formula_mut() = ArrayFormula{spill_range_text(area)};
            }
        }
    } else {
        if (set_cell_value(sheets, positions, key, value_to_cell_value(value))) changed.push_back(key);
        // An array formula written over its own cell alone stays one: dropping the mark would
        // save it as a plain formula, which other programs compute differently.
        const bool own_cell_only = [&] {
            if (!old_range) return false;
            const auto b = parse_range_ref(*old_range);
            return b && b->top == key.row && b->bottom == key.row && b->left == key.col && b->right == key.col;
        }();
        if (!own_cell_only) drop_array_formula(sheets, s, key);
    }

    const std::optional<std::string> new_range = array_range_of(sheets, s, key);
    if (old_range != new_range && std::find(changed.begin(), changed.end(), key) == changed.end()) {
        changed.push_back(key);
    }
    return changed;
}

}  // namespace ondrel::sheets::formula::dependency

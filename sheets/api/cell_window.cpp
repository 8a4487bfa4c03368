#include "sheets/api/cell_window.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace ondrel::sheets {
namespace {

constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t sum = std::uint64_t{a} + b;
    return sum > kMaxU32 ? kMaxU32 : static_cast<std::uint32_t>(sum);
}

std::uint32_t saturate_u32(std::uint64_t v) { return v > kMaxU32 ? kMaxU32 : static_cast<std::uint32_t>(v); }

// The keys of an index map within [from, to), ascending. Narrow ranges over large maps probe the
// range instead of walking the map, so a window costs what the window holds.
template <class V>
std::vector<std::pair<std::uint32_t, V>> keys_in_range(const IndexMap<V>& map, std::uint32_t from,
                                                       std::uint32_t to) {
    std::vector<std::pair<std::uint32_t, V>> found;
    if (from >= to || map.empty()) return found;
    if (std::uint64_t{to} - from < map.size()) {
        for (std::uint32_t k = from; k < to; ++k) {
            if (auto it = map.find(k); it != map.end()) found.emplace_back(k, it->second);
        }
        return found;
    }
    for (const auto& [k, v] : map) {
        if (k >= from && k < to) found.emplace_back(k, v);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

// Replaces each formatted cell's record by an index record into `table`.
class FormatTabler {
public:
    explicit FormatTabler(std::vector<CellFormat>& table) : table_(table) {}

    void visit(std::vector<Row>& rows) {
        for (Row& row : rows) {
            for (Cell& cell : row.cells) {
                if (!cell.format || cell.format->format_id) continue;
                const SharedCellFormat* identity = cell.format.get();
                auto [it, inserted] = index_of_.try_emplace(identity, 0);
                if (inserted) {
                    const std::uint32_t index = saturate_u32(table_.size());
                    table_.push_back(cell.format->format);
                    records_.push_back(make_format_index(index));
                    it->second = records_.size() - 1;
                }
                cell.format = records_[it->second];
            }
        }
    }

private:
    std::vector<CellFormat>& table_;
    std::unordered_map<const SharedCellFormat*, std::size_t> index_of_;
    std::vector<FormatHandle> records_;
};

bool env_switch_on(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr || !text::is_valid_utf8(raw)) return true;
    const std::string_view value = text::trim(raw);
    if (value.empty()) return true;
    const std::string lower = text::ascii_lower(value);
    return lower != "0" && lower != "off" && lower != "false";
}

}  // namespace

std::vector<SizeRange> size_ranges(const IndexMap<double>& sizes, std::uint32_t from, std::uint32_t to) {
    std::vector<SizeRange> out;
    for (const auto& [key, size] : keys_in_range(sizes, from, to)) {
        if (!out.empty()) {
            SizeRange& last = out.back();
            if (last.last != kMaxU32 && last.last + 1 == key &&
                std::bit_cast<std::uint64_t>(last.size) == std::bit_cast<std::uint64_t>(size)) {
                last.last = key;
                continue;
            }
        }
        out.push_back(SizeRange{key, key, size});
    }
    return out;
}

std::vector<HiddenRange> hidden_ranges(const IndexMap<bool>& hidden, std::uint32_t from, std::uint32_t to) {
    std::vector<HiddenRange> out;
    for (const auto& [key, is_hidden] : keys_in_range(hidden, from, to)) {
        if (!is_hidden) continue;
        if (!out.empty() && out.back().last != kMaxU32 && out.back().last + 1 == key) {
            out.back().last = key;
            continue;
        }
        out.push_back(HiddenRange{key, key});
    }
    return out;
}

SheetWindow read_cell_window(const Sheet& sheet, std::uint32_t row0, std::uint32_t col0,
                             std::uint32_t rows, std::uint32_t cols) {
    const auto& all = sheet.rows.get();
    const std::uint32_t n = saturate_u32(all.size());
    const std::uint32_t r0 = std::min(row0, n);
    const std::uint32_t r1 = std::min(saturating_add(row0, rows), n);
    const std::uint32_t c1 = saturating_add(col0, cols);

    SheetWindow window;
    window.rows.reserve(r1 - r0);
    for (std::uint32_t r = r0; r < r1; ++r) {
        const auto& cells = all[r].cells;
        const std::size_t take = std::min<std::size_t>(cells.size(), c1);
        window.rows.push_back(Row{std::vector<Cell>(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(take))});
    }
    window.column_width_ranges = size_ranges(sheet.column_widths, 0, c1);
    window.hidden_column_ranges = hidden_ranges(sheet.column_hidden, 0, c1);
    window.row_height_ranges = size_ranges(sheet.row_heights, r0, r1);
    window.hidden_row_ranges = hidden_ranges(sheet.row_hidden, r0, r1);
    window.row0 = r0;
    window.total_rows = n;
    window.max_col = static_cast<std::uint32_t>(sheet.max_col);  // read as 32 bits
    return window;
}

std::vector<DataTable> sheet_data_tables(const Workbook& workbook, std::string_view sheet_name) {
    std::vector<DataTable> out;
    for (const DataTable& table : workbook.data_tables) {
        if (table.sheet == sheet_name) out.push_back(table);
    }
    return out;
}

std::size_t build_window_wire_cell_formats(SheetWindow& window) {
    if (!window.cell_formats.empty()) return window.cell_formats.size();
    FormatTabler tabler(window.cell_formats);
    tabler.visit(window.rows);
    return window.cell_formats.size();
}

std::size_t build_wire_cell_formats(Workbook& workbook) {
    if (!workbook.cell_formats.empty()) return workbook.cell_formats.size();
    FormatTabler tabler(workbook.cell_formats);
    // Other holders of a shared row list (the opening snapshot, the cached copy) keep their full
    // formats; a sheet with no format to table is not copied for nothing.
    const auto needs_table = [](const Row& row) {
        return std::any_of(row.cells.begin(), row.cells.end(),
                           [](const Cell& cell) { return cell.format && !cell.format->format_id; });
    };
    for (Sheet& sheet : workbook.sheets) {
        if (std::any_of(sheet.rows->begin(), sheet.rows->end(), needs_table)) tabler.visit(sheet.rows.make_mut());
    }
    return workbook.cell_formats.size();
}

std::expected<std::size_t, SheetsError> resolve_cell_format_refs(Workbook& workbook) {
    const std::size_t count = workbook.cell_formats.size();
    std::vector<bool> to_resolve(workbook.sheets.size(), false);
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
        for (const Row& row : *workbook.sheets[s].rows) {
            for (const Cell& cell : row.cells) {
                if (!cell.format || !cell.format->format_id) continue;
                const std::uint32_t id = *cell.format->format_id;
                if (id >= count) return std::unexpected(SheetsError{SheetsError::FormatTable{FormatTableMismatch{id, count}}});
                to_resolve[s] = true;
            }
        }
    }
    std::vector<FormatHandle> records(count);
    std::size_t replaced = 0;
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
        // Rows still shared with another holder are copied only when something in them changes.
        if (!to_resolve[s]) continue;
        for (Row& row : workbook.sheets[s].rows.make_mut()) {
            for (Cell& cell : row.cells) {
                if (!cell.format || !cell.format->format_id) continue;
                FormatHandle& record = records[*cell.format->format_id];
                if (!record) record = make_format(workbook.cell_formats[*cell.format->format_id]);
                cell.format = record;
                ++replaced;
            }
        }
    }
    workbook.cell_formats.clear();
    return replaced;
}

bool format_table_enabled() { return env_switch_on("ONDREL_XLSX_FORMAT_TABLE"); }

std::uint64_t drop_hidden_named_ranges(NamedRangeList& named_ranges) {
    const auto& names = *named_ranges;
    const auto hidden = static_cast<std::uint64_t>(
        std::count_if(names.begin(), names.end(), [](const NamedRange& n) { return n.hidden; }));
    if (hidden == 0) return 0;
    std::vector<NamedRange> kept;
    kept.reserve(names.size() - hidden);
    for (const NamedRange& n : names) {
        if (!n.hidden) kept.push_back(n);
    }
    named_ranges = make_named_ranges(std::move(kept));
    return hidden;
}

std::pair<Workbook, std::uint64_t> workbook_preview(Workbook workbook, std::uint64_t preview_index,
                                                    std::uint32_t rows, std::uint32_t cols,
                                                    bool drop_hidden_names) {
    if (preview_index < workbook.sheets.size()) {
        Sheet& sheet = workbook.sheets[preview_index];
        SheetWindow window = read_cell_window(sheet, 0, 0, rows, cols);
        sheet.rows = RowList(std::move(window.rows));
    }
    std::vector<std::string> unread;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        workbook.sheets[i].rows_loaded = false;
        if (i != preview_index) unread.push_back(workbook.sheets[i].name);
    }
    workbook.unread_sheets = std::move(unread);
    const std::uint64_t dropped = drop_hidden_names ? drop_hidden_named_ranges(workbook.named_ranges) : 0;
    if (format_table_enabled()) build_wire_cell_formats(workbook);
    return {std::move(workbook), dropped};
}

Workbook first_sheet_only_copy(const Workbook& workbook) {
    Workbook copy = workbook;
    for (std::size_t i = 1; i < copy.sheets.size(); ++i) {
        copy.sheets[i].rows = RowList();
        copy.sheets[i].rows_loaded = false;
    }
    return copy;
}

}  // namespace ondrel::sheets

#include "sheets/formula/dependency/graph.hpp"

#include "sheets/consulta/formulas.hpp"

#include "sheets/formula/dependency/formula_text.hpp"
#include "sheets/formula/dependency/references.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "core/text/utf8.hpp"

#include <algorithm>
#include <exception>
#include <thread>

namespace ondrel::sheets::formula::dependency {
namespace {

constexpr std::size_t kRowsPerWorker = 256;

// Replaces members inside an array range by the range's anchor (the first range that holds
// them); pseudo-nodes stay.
void redirect_to_anchors(PrecedentSet& set, const std::unordered_map<std::string, std::vector<ArrayFormulaRange>>& arrays) {
    bool moved = false;
    for (CellKey& m : set) {
        if (is_pseudo_node(m)) continue;
        const auto it = arrays.find(m.sheet);
        if (it == arrays.end()) continue;
        for (const ArrayFormulaRange& a : it->second) {
            if (m.row >= a.top && m.row <= a.bottom && m.col >= a.left && m.col <= a.right) {
                if (m.row != a.top || m.col != a.left) {
                    m.row = a.top;
                    m.col = a.left;
                    moved = true;
                }
                break;
            }
        }
    }
    if (moved) sort_unique_keys(set);
}

// The formula cells of one rectangle of a loaded sheet, plus the anchors of the array ranges
// that reach into it: reading any cell of a spill means reading its anchor.
PrecedentSet range_members(const Sheet& sheet, const Rect& r, const std::vector<ArrayFormulaRange>* arrays) {
    PrecedentSet out;
    const auto& rows = sheet.rows.get();
    const std::uint64_t row_end = std::min<std::uint64_t>(r.bottom + 1, rows.size());
    for (std::uint64_t row = r.top; row < row_end; ++row) {
        const auto& cells = rows[row].cells;
        const std::uint64_t col_end = std::min<std::uint64_t>(r.right + 1, cells.size());
        for (std::uint64_t col = r.left; col < col_end; ++col) {
            if (cells[col].formula) out.push_back(CellKey{sheet.name, row, col});
        }
    }
    if (arrays != nullptr) {
        for (const ArrayFormulaRange& a : *arrays) {
            if (r.intersects(Rect{a.top, a.left, a.bottom, a.right})) out.push_back(CellKey{sheet.name, a.top, a.left});
        }
    }
    return out;
}

}  // namespace

std::size_t logical_processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

std::size_t graph_build_workers(std::size_t rows, std::size_t processors) {
    if (rows < kRowsPerWorker) return 1;
    return std::min(rows / kRowsPerWorker, processors);
}

// A query that reads its own sheet reads every column of it, the columns holding its own result
// and the other query cells' included; without this the query and those columns would form a
// cycle. Drops the sheet's whole-column nodes of every query cell's left column.
static void exclude_query_columns(const Sheet& sheet, std::vector<CellKey>& refs) {
    std::vector<std::uint64_t> columns;
    for (const consulta::AreaDeConsulta& area : consulta::celulas_com_consulta(sheet)) {
        columns.push_back(area.coluna_inicial);
    }
    std::erase_if(refs, [&](const CellKey& k) {
        return is_whole_column(k) && k.sheet == sheet.name &&
               std::find(columns.begin(), columns.end(), k.col) != columns.end();
    });
}

std::vector<RowPrecedents> collect_row_precedents(const Workbook& workbook,
                                                  std::span<const std::pair<std::size_t, std::size_t>> items) {
    std::vector<RowPrecedents> out;
    std::vector<CellKey> refs;
    for (const auto& [s, r] : items) {
        if (s >= workbook.sheets.size()) continue;
        const Sheet& sheet = workbook.sheets[s];
        const auto& rows = sheet.rows.get();
        if (r >= rows.size()) continue;
        const auto& cells = rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!cells[c].formula) continue;
            RowPrecedents entry{CellKey{sheet.name, r, c}, {}, nullptr};
            auto tree = parse_cell_formula(*cells[c].formula, workbook, sheet.name, r, c);
            if (tree) {
                refs.clear();
                collect_references(*tree, sheet.name, workbook, refs);
                if (consulta::formula_uses_consulta(*cells[c].formula)) exclude_query_columns(sheet, refs);
                sort_unique_keys(refs);
                entry.precedents = refs;
                entry.tree = std::make_shared<const Expr>(std::move(*tree));
            }
            out.push_back(std::move(entry));
        }
    }
    return out;
}

DependencyGraph build_dependency_graph(const Workbook& workbook) {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
        const std::size_t n = workbook.sheets[s].rows.size();
        for (std::size_t r = 0; r < n; ++r) items.emplace_back(s, r);
    }

    std::vector<RowPrecedents> results;
    const std::size_t workers = graph_build_workers(items.size(), logical_processors());
    if (workers < 2) {
        results = collect_row_precedents(workbook, items);
    } else {
        // Interleaved: neighbouring rows, often of very different weight, go to different workers.
        std::vector<std::vector<std::pair<std::size_t, std::size_t>>> shares(workers);
        for (std::size_t i = 0; i < items.size(); ++i) shares[i % workers].push_back(items[i]);
        std::vector<std::vector<RowPrecedents>> outputs(workers);
        std::vector<std::exception_ptr> failures(workers);
        {
            std::vector<std::jthread> threads;
            for (std::size_t g = 0; g < workers; ++g) {
                threads.emplace_back([&, g] {
                    try {
                        outputs[g] = collect_row_precedents(workbook, shares[g]);
                    } catch (...) {
                        failures[g] = std::current_exception();
                    }
                });
            }
        }
        for (const auto& f : failures) {
            if (f) std::rethrow_exception(f);
        }
        for (auto& o : outputs) {
            std::move(o.begin(), o.end(), std::back_inserter(results));
        }
    }

    DependencyGraph graph;
    graph.precedents.reserve(results.size());
    graph.trees.reserve(results.size());
    for (RowPrecedents& r : results) {
        if (r.tree) graph.trees.emplace(r.key, std::move(r.tree));
        graph.precedents.emplace(std::move(r.key), std::move(r.precedents));
    }

    for (ArrayFormulaRange& a : list_array_formula_ranges(workbook.sheets)) {
        graph.arrays[a.sheet].push_back(std::move(a));
    }

    KeySet columns;
    KeySet ranges;
    for (const auto& [key, set] : graph.precedents) {
        for (const CellKey& m : set) {
            if (is_whole_column(m)) columns.insert(m);
            else if (is_range_node(m)) ranges.insert(m);
        }
    }
    for (const CellKey& pseudo : columns) {
        const auto s = find_sheet_index(workbook.sheets, pseudo.sheet);
        if (!s || !workbook.sheets[*s].rows_loaded) continue;
        PrecedentSet set;
        const auto& rows = workbook.sheets[*s].rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (pseudo.col < rows[r].cells.size() && rows[r].cells[pseudo.col].formula) {
                set.push_back(CellKey{pseudo.sheet, r, pseudo.col});
            }
        }
        graph.precedents.emplace(pseudo, std::move(set));
        graph.has_whole_columns = true;
    }
    for (const CellKey& range : ranges) {
        const auto s = find_sheet_index(workbook.sheets, range.sheet);
        if (!s || !workbook.sheets[*s].rows_loaded) continue;
        const auto arrays = graph.arrays.find(range.sheet);
        PrecedentSet set = range_members(workbook.sheets[*s], range_node_rect(range),
                                         arrays == graph.arrays.end() ? nullptr : &arrays->second);
        sort_unique_keys(set);
        graph.ranges.add(range);
        graph.precedents.emplace(range, std::move(set));
    }

    if (!graph.arrays.empty()) {
        for (auto& [key, set] : graph.precedents) redirect_to_anchors(set, graph.arrays);
    }
    return graph;
}

std::vector<ArrayFormulaRange> list_array_formula_ranges(const std::vector<Sheet>& sheets) {
    std::vector<ArrayFormulaRange> out;
    for (const Sheet& sheet : sheets) {
        for (const Row& row : sheet.rows.get()) {
            for (const Cell& cell : row.cells) {
                if (!cell.formula || !cell.array_formula()) continue;
                const std::string_view text = cell.array_formula()->range;
                const std::size_t colon = text.find(':');
                const std::string_view first = text.substr(0, colon);
                const std::string_view second = colon == std::string_view::npos ? text : text.substr(colon + 1);
                const auto a = parse_cell_ref(text::trim(first));
                const auto b = parse_cell_ref(text::trim(second));
                if (!a || !b) continue;
                out.push_back(ArrayFormulaRange{sheet.name, std::min(a->first, b->first), std::min(a->second, b->second),
                                                std::max(a->first, b->first), std::max(a->second, b->second)});
            }
        }
    }
    return out;
}

}  // namespace ondrel::sheets::formula::dependency

#include "sheets/formula/dependency/unloaded_taint.hpp"

#include "core/log/log.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/dependency/expr_walk.hpp"
#include "sheets/formula/dependency/formula_text.hpp"
#include "sheets/formula/dependency/order.hpp"
#include "sheets/formula/names.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace ondrel::sheets::formula::dependency {
namespace {

constexpr std::string_view kPerfTarget = "ondrel::sheets::perf";

std::uint64_t micros_since(std::chrono::steady_clock::time_point start) {
    const auto d = std::chrono::steady_clock::now() - start;
    return d.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

bool all_loaded(const std::vector<Sheet>& sheets) {
    return std::all_of(sheets.begin(), sheets.end(), [](const Sheet& s) { return s.rows_loaded; });
}

// The code point that ends just before byte `at`.
char32_t previous_code_point(std::string_view text, std::size_t at) {
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return detail::next_code_point(text, start);
}

bool proper_start(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    const char32_t cp = previous_code_point(text, at);
    if (cp == U'\'' || cp == U'.' || cp == U'_') return false;
    return !detail::is_alphabetic(cp) && !detail::is_numeric(cp);
}

}  // namespace

void collect_string_literals(const Expr& root, std::vector<std::string>& out) {
    std::vector<const Expr*> stack{&root};
    while (!stack.empty()) {
        const Expr* node = stack.back();
        stack.pop_back();
        if (node->kind() == ExprKind::Str) out.push_back(node->as_str());
        else push_children(*node, stack);
    }
}

void collect_indirect_literals(const Expr& root, std::vector<std::string>& out) {
    std::vector<const Expr*> stack{&root};
    while (!stack.empty()) {
        const Expr* node = stack.back();
        stack.pop_back();
        const auto* call = node->as<CallExpr>();
        if (call != nullptr && pt_function_to_en(detail::ascii_upper_copy(call->name)) == "INDIRECT") {
            for (const Expr& arg : call->args) collect_string_literals(arg, out);
        }
        push_children(*node, stack);
    }
}

std::vector<IndirectCell> scan_indirect_literals(const std::vector<Sheet>& sheets) {
    std::vector<IndirectCell> out;
    for (const Sheet& sheet : sheets) {
        const auto& rows = sheet.rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (!cells[c].formula) continue;
                const std::string& text = *cells[c].formula;
                if (detail::is_ascii(text)) {
                    const std::string upper = detail::ascii_upper_copy(text);
                    if (upper.find("INDIRECT") == std::string::npos && upper.find("INDIRETO") == std::string::npos) {
                        continue;
                    }
                }
                const auto tree = parse_plain_formula(text);
                if (!tree) continue;
                std::vector<std::string> literals;
                collect_indirect_literals(*tree, literals);
                if (!literals.empty()) out.push_back(IndirectCell{sheet.name, r, c, std::move(literals)});
            }
        }
    }
    return out;
}

bool literal_names_sheet(std::string_view literal, const std::vector<std::string>& plain_prefixes,
                         const std::vector<std::string>& quoted_prefixes) {
    const std::string lower = detail::lower_full(literal);
    for (const std::string& q : quoted_prefixes) {
        if (lower.find(q) != std::string::npos) return true;
    }
    for (const std::string& p : plain_prefixes) {
        for (std::size_t at = lower.find(p); at != std::string::npos; at = lower.find(p, at + 1)) {
            if (proper_start(lower, at)) return true;
        }
    }
    return false;
}

KeySet compute_unloaded_taint(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                              const DependentsMap& dependents) {
    if (all_loaded(sheets)) return {};
    return taint_from_unloaded_sheets(sheets, graph, dependents, scan_indirect_literals(sheets));
}

KeySet taint_from_unloaded_sheets(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                                  const DependentsMap& dependents, const std::vector<IndirectCell>& indirect) {
    if (all_loaded(sheets)) return {};
    std::unordered_set<std::string_view> unloaded;
    for (const Sheet& s : sheets) {
        if (!s.rows_loaded) unloaded.insert(s.name);
    }

    auto start = std::chrono::steady_clock::now();
    std::vector<CellKey> seeds;
    std::uint64_t edges = 0;
    for (const auto& [key, set] : graph.precedents) {
        if (unloaded.contains(key.sheet)) seeds.push_back(key);
        edges += set.size();
        for (const CellKey& p : set) {
            if (unloaded.contains(p.sheet)) seeds.push_back(p);
        }
    }
    const std::uint64_t graph_seeds = seeds.size();
    const std::uint64_t us_seeds = micros_since(start);

    start = std::chrono::steady_clock::now();
    std::vector<std::string> plain;
    std::vector<std::string> quoted;
    for (std::string_view name : unloaded) {
        plain.push_back(detail::lower_full(std::string(name) + "!"));
        std::string q = "'";
        for (char c : name) {
            q += c;
            if (c == '\'') q += '\'';
        }
        quoted.push_back(detail::lower_full(q + "'!"));
    }
    for (const IndirectCell& cell : indirect) {
        const bool hit = std::any_of(cell.literals.begin(), cell.literals.end(), [&](const std::string& literal) {
            return literal_names_sheet(literal, plain, quoted);
        });
        if (hit) seeds.push_back(CellKey{cell.sheet, cell.row, cell.col});
    }
    const std::uint64_t us_indirect = micros_since(start);
    log::info(kPerfTarget, "BUG-452 reparticao do unloaded_taint",
              {{"us_sementes", us_seeds},
               {"us_indirect", us_indirect},
               {"nos", static_cast<std::uint64_t>(graph.precedents.size())},
               {"arestas", edges},
               {"sementes_do_grafo", graph_seeds},
               {"sementes_totais", static_cast<std::uint64_t>(seeds.size())},
               {"candidatos_indirect", static_cast<std::uint64_t>(indirect.size())}});
    if (seeds.empty()) return {};

    start = std::chrono::steady_clock::now();
    KeySet taint = dependents_closure(graph, dependents, seeds);
    log::info(kPerfTarget, "BUG-452 o fecho do taint",
              {{"us_fecho", micros_since(start)}, {"alcancadas", static_cast<std::uint64_t>(taint.size())}});
    return taint;
}

}  // namespace ondrel::sheets::formula::dependency

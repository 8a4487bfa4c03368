#include "sheets/formula/dependency/volatile.hpp"

#include "sheets/formula/reference.hpp"

#include "sheets/detail/ascii.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/dependency/expr_walk.hpp"
#include "sheets/formula/dependency/formula_text.hpp"
#include "sheets/formula/dependency/references.hpp"
#include "sheets/formula/names.hpp"

#include <algorithm>

namespace ondrel::sheets::formula::dependency {
namespace {

constexpr std::array<std::string_view, 9> kVolatileFunctions{"NOW",    "TODAY",    "RAND", "RANDBETWEEN", "RANDARRAY",
                                                             "OFFSET", "INDIRECT", "INFO", "CELL"};

bool hint_followed_by_call(std::string_view upper) {
    for (std::string_view hint : kVolatileNameHints) {
        for (std::size_t at = upper.find(hint); at != std::string_view::npos; at = upper.find(hint, at + 1)) {
            std::size_t next = at + hint.size();
            while (next < upper.size() && (upper[next] == ' ' || upper[next] == '\t' || upper[next] == '\n' ||
                                           upper[next] == '\r' || upper[next] == '\f' || upper[next] == '\v')) {
                ++next;
            }
            if (next < upper.size() && upper[next] == '(') return true;
        }
    }
    return false;
}

}  // namespace

static std::string english_call_name(const Expr& node) {
    const auto* call = node.as<CallExpr>();
    return call == nullptr ? std::string() : pt_function_to_en(detail::ascii_upper_copy(call->name));
}

bool is_volatile_node(const Expr& root) {
    return any_node(root, [](const Expr& node) {
        const std::string english = english_call_name(node);
        if (english.empty()) return false;
        if (std::find(kVolatileFunctions.begin(), kVolatileFunctions.end(), english) != kVolatileFunctions.end()) {
            return true;
        }
        // A literal query's sheets are tracked through the graph as whole columns, which only
        // exist while whole-column references are on; any other query is recomputed every time.
        const auto* call = node.as<CallExpr>();
        if (!is_sqlquery_name(call->name)) return false;
        const bool tracked = !call->args.empty() && call->args.front().as<std::string>() != nullptr &&
                             whole_column_references_enabled();
        return !tracked;
    });
}

bool reads_cells_at_run_time(const Expr& root) {
    return any_node(root, [](const Expr& node) {
        const std::string english = english_call_name(node);
        return english == "INDIRECT" || english == "OFFSET";
    });
}

bool formula_is_volatile(std::string_view formula) {
    const auto tree = parse_plain_formula(formula);
    return tree && is_volatile_node(*tree);
}

std::vector<CellKey> find_volatile_cells(const std::vector<Sheet>& sheets, std::uint64_t& scanned) {
    std::vector<CellKey> out;
    for (const Sheet& sheet : sheets) {
        const auto& rows = sheet.rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            scanned += cells.size();
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (!cells[c].formula) continue;
                const std::string& text = *cells[c].formula;
                if (detail::is_ascii(text) && !hint_followed_by_call(detail::ascii_upper_copy(text))) continue;
                if (formula_is_volatile(text)) out.push_back(CellKey{sheet.name, r, c});
            }
        }
    }
    return out;
}

}  // namespace ondrel::sheets::formula::dependency

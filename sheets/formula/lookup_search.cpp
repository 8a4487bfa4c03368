#include "sheets/formula/lookup_search.hpp"

#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/wildcard.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

using std::partial_ordering;

std::optional<std::uint64_t> bisect(const EvalValue& value, const CellVector& list, std::int32_t match_mode,
                                    bool ascending) {
    std::uint64_t lo = 0;
    std::uint64_t hi = list.size();
    std::optional<std::uint64_t> remembered;
    CellValue scratch;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const partial_ordering order = compare_value_with_cell(value, list.at(mid, scratch));
        if (order == partial_ordering::equivalent) return mid;
        if (order == partial_ordering::greater) {
            // The candidate is below the value: a next-smaller candidate.
            if (match_mode == -1) remembered = mid;
            if (ascending) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        } else if (order == partial_ordering::less) {
            if (match_mode == 1) remembered = mid;
            if (ascending) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        } else {
            hi = mid;
        }
    }
    if (match_mode == 1 || match_mode == -1) return remembered;
    return std::nullopt;
}

// Walks the indices in search order; `visit` returns true to stop.
template <class F>
void walk(std::uint64_t n, bool backwards, F&& visit) {
    for (std::uint64_t k = 0; k < n; ++k) {
        if (visit(backwards ? n - 1 - k : k)) return;
    }
}

std::optional<std::uint64_t> linear(const EvalValue& value, const CellVector& list, std::int32_t match_mode,
                                    bool backwards) {
    std::optional<std::uint64_t> found;
    CellValue scratch;
    if (match_mode == 2) {
        const ValueMatcher matcher(value);
        walk(list.size(), backwards, [&](std::uint64_t i) {
            if (matcher.matches(list.at(i, scratch))) found = i;
            return found.has_value();
        });
        return found;
    }
    if (match_mode != 1 && match_mode != -1) {
        walk(list.size(), backwards, [&](std::uint64_t i) {
            if (value_equals_cell(value, list.at(i, scratch))) found = i;
            return found.has_value();
        });
        return found;
    }
    // Exact, or else the nearest candidate on the wanted side; the first visited of equally good
    // candidates wins, and incomparable ones never replace the best.
    const partial_ordering wanted = match_mode == 1 ? partial_ordering::less : partial_ordering::greater;
    std::optional<std::uint64_t> best;
    CellValue best_cell;
    walk(list.size(), backwards, [&](std::uint64_t i) {
        const CellValue& cell = list.at(i, scratch);
        if (value_equals_cell(value, cell)) {
            found = i;
            return true;
        }
        if (compare_value_with_cell(value, cell) != wanted) return false;
        // A better candidate lies strictly between the value and the current best.
        const bool better = !best || (match_mode == 1 ? compare_cells(best_cell, cell) == partial_ordering::greater
                                                      : compare_cells(best_cell, cell) == partial_ordering::less);
        if (better) {
            best = i;
            best_cell = cell;
        }
        return false;
    });
    return found ? found : best;
}

}  // namespace

std::expected<EvalValue, EvalValue> lookup_value_argument(const Expr& node, const EvalContext& ctx) {
    auto v = eval_node(node, ctx);
    if (!v) return std::unexpected(EvalValue::error(ErrorValue::Value));
    if (v->is_error()) return std::unexpected(*v);
    return std::move(*v);
}

std::int32_t lookup_mode_number(std::span<const Expr> args, std::size_t index, const EvalContext& ctx,
                                std::int32_t fallback) {
    if (index >= args.size()) return fallback;
    const auto n = arg_number(args, index, ctx);
    if (!n) return fallback;
    if (std::isnan(*n)) return 0;
    const double t = std::trunc(*n);
    if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
}

ValueMatcher::ValueMatcher(const EvalValue& value) : value_(value) {
    if (value.is_text() && value.as_text().find_first_of("*?") != std::string::npos) {
        items_ = compile_pattern(detail::lower_full(value.as_text()));
    }
}

bool ValueMatcher::matches(const CellValue& cell) const {
    if (items_ && cell.is_string()) return pattern_prefix_match(lower_chars(cell.text()), *items_);
    return value_equals_cell(value_, cell);
}

std::optional<std::uint64_t> xlookup_search(const EvalValue& value, const CellVector& candidates,
                                            std::int32_t match_mode, std::int32_t search_mode,
                                            const EvalContext& ctx) {
    if (candidates.size() == 0) return std::nullopt;
    const bool exact = match_mode != 1 && match_mode != -1 && match_mode != 2;
    const bool forward = search_mode != 2 && search_mode != -2 && search_mode != -1;
    if (exact && forward) {
        if (const auto indexed = indexed_lookup(value, candidates, ctx)) return *indexed;
    }
    if (search_mode == 2 || search_mode == -2) return bisect(value, candidates, match_mode, search_mode == 2);
    return linear(value, candidates, match_mode, search_mode == -1);
}

}  // namespace ondrel::sheets::formula

#pragma once
// The search engine behind XLOOKUP and XMATCH: the position of a lookup value in a list of
// cells under one of four match modes (exact, exact or next smaller, exact or next larger,
// wildcard) and four search modes (first to last, last to first, bisection over an ascending or
// a descending list).
#include "sheets/formula/cell_block.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::sheets::formula {

// A lookup value argument: an evaluation failure is #VALUE!, an error value is the failure.
std::expected<EvalValue, EvalValue> lookup_value_argument(const Expr& node, const EvalContext& ctx);
// A match or search mode argument, truncated and clamped to 32 bits (NaN as 0); an absent
// argument or one that does not read as a number keeps the default.
std::int32_t lookup_mode_number(std::span<const Expr> args, std::size_t index, const EvalContext& ctx,
                                std::int32_t fallback);

// value_matches_cell with the pattern of a wildcard lookup text compiled once, for scans over
// many cells.
class ValueMatcher {
public:
    explicit ValueMatcher(const EvalValue& value);
    bool matches(const CellValue& cell) const;

private:
    const EvalValue& value_;
    std::optional<std::vector<char32_t>> items_;  // a text with "*" or "?": its compiled pattern
};

// Match mode: 0 exact, -1 exact or next smaller, 1 exact or next larger, 2 wildcard, any other
// value as 0. Search mode: 2 bisection ascending, -2 bisection descending, -1 last to first, any
// other value first to last.
// An exact search from first to last goes through the context's lookup indexes when it has them.
std::optional<std::uint64_t> xlookup_search(const EvalValue& value, const CellVector& candidates,
                                            std::int32_t match_mode, std::int32_t search_mode,
                                            const EvalContext& ctx);

}  // namespace ondrel::sheets::formula

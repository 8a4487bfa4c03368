#pragma once
// Exact lookups through a hash index. A recalculation pass that evaluates many exact VLOOKUP,
// MATCH or XLOOKUP calls into the same range builds an index of that range's keys once and
// answers every call from it, instead of scanning the range per call. The index answers as
// the scan would: the first position whose cell equals the value under the lookup equality
// (numbers, texts compared without ASCII case, a text that reads as a number against number
// cells, booleans, empty cells).
//
// The cache belongs to one pass, during which no cell changes: whoever changes a cell starts
// the next pass with a new cache, so an index never outlives the cells it was built from.
// Several threads of one pass may share the cache.
#include "sheets/formula/cell_block.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets::formula {

class LookupIndex {
public:
    // The keys of one row or one column of a block, in order.
    explicit LookupIndex(const CellVector& keys);

    // The first position whose key equals the value; nothing when none does. The value must not
    // be a wildcard pattern (a text with "*" or "?"): those are matched by scanning.
    std::optional<std::uint64_t> first(const EvalValue& value) const;

private:
    std::unordered_map<double, std::uint64_t> number_cells_;  // number cells
    std::unordered_map<double, std::uint64_t> number_texts_;  // text cells that read as numbers
    std::unordered_map<std::string, std::uint64_t> texts_;    // text cells, ASCII lower-cased
    std::optional<std::uint64_t> true_;
    std::optional<std::uint64_t> false_;
    std::optional<std::uint64_t> empty_;
};

class LookupIndexCache {
public:
    // The index of the rectangle (one row or one column of a sheet), built on first use.
    std::shared_ptr<const LookupIndex> index_of(const SheetRect& line);
    // The cells of one column of a sheet as one contiguous copy (date-times read as serials,
    // positions without a cell empty), made on first use: many conditional sums over the same
    // column then walk memory in order instead of the sheet's rows.
    std::shared_ptr<const std::vector<CellValue>> column_cells(const SheetRect& column);

private:
    using Key = std::tuple<const Sheet*, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const LookupIndex>> indexes_;
    std::map<Key, std::shared_ptr<const std::vector<CellValue>>> columns_;
};

// Below this many keys a scan costs no more than building an index.
inline constexpr std::uint64_t kIndexedLookupMinimum = 64;

// The first position of `keys` equal to `value` through the context's index cache, when the
// context has one, the keys are a sheet's row or column of at least kIndexedLookupMinimum
// cells and the value is no wildcard pattern; nothing when the index cannot answer (the caller
// then scans). The inner optional is the answer itself: a position, or none found.
std::optional<std::optional<std::uint64_t>> indexed_lookup(const EvalValue& value, const CellVector& keys,
                                                           const EvalContext& ctx);

}  // namespace ondrel::sheets::formula

#pragma once
// Spill support around dynamic arrays: the order the sorting functions put stored values in, the
// cells an array occupies when the recalculation spills it from its anchor, the A1 text of that
// rectangle, and the reading of a plain range text.
#include "sheets/formula/value.hpp"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {

// Ascending order of stored values: empty cells, numbers, texts (date-time texts among them),
// booleans (FALSE first), errors. Numbers by value, a NaN equal to every number; texts lowered
// with the full case mapping and compared by bytes; two date-times, and two errors, by the bytes
// of their texts.
std::weak_ordering compare_cell_values(const CellValue& a, const CellValue& b);

// A value prepared for repeated comparison (its number or truth value copied, its text lowered
// once); compares exactly as compare_cell_values. Refers to the cell it was made from, which must
// outlive it.
class CellSortKey {
public:
    explicit CellSortKey(const CellValue& cell);

    friend std::weak_ordering compare(const CellSortKey& a, const CellSortKey& b) {
        if (a.rank_ != b.rank_) return a.rank_ <=> b.rank_;
        switch (a.rank_) {
            case kEmpty: return std::weak_ordering::equivalent;
            case kNumber:
            case kBoolean:
                // A NaN is neither less nor greater than anything: equal to every number.
                if (a.number_ < b.number_) return std::weak_ordering::less;
                if (a.number_ > b.number_) return std::weak_ordering::greater;
                return std::weak_ordering::equivalent;
            default: return compare_texts(a, b);
        }
    }

private:
    enum Rank : std::uint8_t { kEmpty, kNumber, kText, kBoolean, kError };  // the kind order
    static std::weak_ordering compare_texts(const CellSortKey& a, const CellSortKey& b);

    const CellValue* cell_;
    std::string lowered_;  // texts and date-times only
    double number_ = 0.0;  // numbers; booleans as 0 and 1
    Rank rank_;
    bool datetime_ = false;
};

// The rectangle a spilled array occupies: zero-based anchor and size.
struct SpillArea {
    std::uint64_t anchor_row = 0;
    std::uint64_t anchor_col = 0;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
};

struct SpillCell {
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    const EvalValue* value = nullptr;  // into the array, or a shared empty value
    bool operator==(const SpillCell&) const = default;
};

// One cell per position of the area, row-major: the array's element where the array has one,
// an empty value where a ragged array is short.
std::vector<SpillCell> spill_cells(const SpillArea& area, const ArrayRows& rows);

// "B3:D4" for the area (a single cell without ":"); no "$", no sheet name.
std::string spill_range_text(const SpillArea& area);

struct RangeBounds {
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;
    bool operator==(const RangeBounds&) const = default;
};

// "B5:A1" or " C3 " to zero-based inclusive bounds, corners ordered; nothing for any other text.
std::optional<RangeBounds> parse_range_ref(std::string_view text);

}  // namespace ondrel::sheets::formula

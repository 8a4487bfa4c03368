#pragma once
// Row selection by a criteria range, shared by the database functions (DSUM, DGET, ...) and the
// advanced filter. A list is a block whose first row holds column headers; a criteria range is a
// block whose first row names list columns by header text and whose every further row is one
// alternative: a list row is selected when at least one criteria row holds, and a criteria row
// holds when every condition written in it holds. A criteria range of fewer than two rows
// selects every row.
#include "sheets/formula/cell_block.hpp"
#include "sheets/formula/criterion.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {

// The first header cell (row 0 of `list`) whose text equals the name, both trimmed, ASCII letters
// compared without case. Number headers are compared through their text; headers of other kinds
// never match.
std::optional<std::uint64_t> find_header_column(const CellBlock& list, std::string_view name);

// A criteria range read once: its headers mapped to list columns and every condition parsed.
class CriteriaRange {
public:
    // A criteria header that names no list column, or a header that is a boolean, an error or a
    // date-time, is Error(Value).
    static std::expected<CriteriaRange, ErrorValue> read(const CellBlock& list, const CellBlock& criteria);

    // Whether data row `row` of the list (row 0 is the header) is selected.
    bool selects(const CellBlock& list, std::uint64_t row) const;

private:
    struct Condition {
        std::uint64_t column;  // in the list
        Criterion criterion;
    };
    std::vector<std::vector<Condition>> alternatives_;
    bool select_all_ = false;
};

// The indexes of the selected data rows, ascending, 0 being the row after the header.
std::expected<std::vector<std::uint64_t>, ErrorValue> rows_matching_criteria_range(const CellBlock& list,
                                                                                   const CellBlock& criteria);

}  // namespace ondrel::sheets::formula

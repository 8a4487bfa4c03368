#pragma once
// A1 references within the grid of a SpreadsheetML worksheet (columns A to XFD, rows 1 to
// 1,048,576), and the quoting of sheet names in references.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets {

inline constexpr std::uint32_t kGridRows = 1048576;
inline constexpr std::uint32_t kGridCols = 16384;  // A..XFD

// Column letters in bijective base 26: 0 gives A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
std::string column_letters(std::uint64_t col);
inline std::string col_index_to_letters(std::uint64_t col) { return column_letters(col); }
// "A1" text of a zero-based position: column letters then row + 1; no "$", no sheet.
std::string format_cell_ref(std::uint32_t row, std::uint32_t col);

struct A1Cell {
    std::uint32_t row = 0;  // zero-based
    std::uint32_t col = 0;  // zero-based
    bool row_absolute = false;
    bool col_absolute = false;
    bool operator==(const A1Cell&) const = default;
};

// "B7", "$b$7", "XFD1048576": optional "$", one to three letters in any case, optional "$",
// decimal row digits without sign; nothing else, and inside the grid.
std::optional<A1Cell> parse_a1_cell(std::string_view text);

struct A1Range {
    A1Cell first;
    A1Cell last;
    bool operator==(const A1Range&) const = default;
};
// "A1:C3" (or a single cell, which gives a one-cell range), corners normalised so that first
// is the top-left one.
std::optional<A1Range> parse_a1_range(std::string_view text);

// A sheet name as it stands in a reference: unchanged when empty or made only of ASCII letters,
// digits and "_" without a leading digit; otherwise between apostrophes, apostrophes doubled.
std::string quote_sheet_name(std::string_view name);

}  // namespace ondrel::sheets

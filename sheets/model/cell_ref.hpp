#pragma once
// Lenient A1 readers for the references a worksheet part holds in its attributes: the `r` of a
// cell, the `sqref` list of a conditional format or a validation, the `ref` of a filter. Unlike
// parse_a1_cell they accept blanks around the text and repeated "$" markers, and bound the
// numbers only by their 32-bit types (the writer clamps columns where its library needs it).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

struct CellPos {
    std::uint32_t row = 0;  // zero-based
    std::uint32_t col = 0;  // zero-based
    bool operator==(const CellPos&) const = default;
};

// Zero-based, inclusive, first <= last; columns clamped to 65535.
struct SqrefRange {
    std::uint32_t first_row = 0;
    std::uint32_t last_row = 0;
    std::uint16_t first_col = 0;
    std::uint16_t last_col = 0;
    bool operator==(const SqrefRange&) const = default;
};

// "$B$3", " b3 ", "$$C$$10": letters then digits; none for anything else, a row 0 or a number
// beyond 32 bits.
std::optional<CellPos> parse_sheet_cell_ref(std::string_view text);

// parse_sheet_cell_ref with every "$" ignored wherever it stands ("A$B$1" is AB1), as notes and
// hyperlinks name their cells.
std::optional<CellPos> parse_cell_ref_ignoring_dollars(std::string_view text);

// Items separated by blanks or commas, each a cell or "cell:cell"; unreadable items are skipped.
std::vector<SqrefRange> parse_sqref_ranges(std::string_view text);

}  // namespace ondrel::sheets

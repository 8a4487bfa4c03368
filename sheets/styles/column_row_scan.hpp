#pragma once
// The column and row handlers of the worksheet pass: col entries kept as spans and expanded once
// per column at the end (however many entries cover a column), row attributes read as they come,
// and the sheet's default row height.
#include "core/xml/reader.hpp"
#include "sheets/styles/worksheet_extras.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::sheets::styles {

struct ColEntry {
    std::uint32_t min = 0;  // one-based, inclusive
    std::uint32_t max = 0;
    std::optional<double> width;
    bool hidden = false;
    bool collapsed = false;
    std::uint8_t level = 0;
};

// A col element: its style range is appended at once, the rest kept for expand_columns.
void read_col(const xml::Event& tag, std::vector<ColEntry>& cols, SheetDimensions& d);
// The kept col entries into the per-column maps.
void expand_columns(const std::vector<ColEntry>& cols, SheetDimensions& d);
void read_row(const xml::Event& tag, SheetDimensions& d);
void read_default_row_height(const xml::Event& tag, SheetDimensions& d);

}  // namespace ondrel::sheets::styles

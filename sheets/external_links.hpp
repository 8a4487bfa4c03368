#pragma once
// Cached values of other workbooks that references such as "[1]Plan1!A1" read.
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ondrel::sheets {

// "[n]Name" (n an optional "+" and decimal digits fitting 32 bits) to (n, Name); else nothing.
std::optional<std::pair<std::uint32_t, std::string_view>> parse_external_book_index(std::string_view sheet);

// The cached sheet of link n named `sheet_name` (exactly, else lower-cased with full Unicode
// mapping); nothing when the link or the sheet has no cache.
const ExternalSheetCache* find_external_sheet(const std::vector<ExternalLink>& links, std::uint32_t index,
                                              std::string_view sheet_name);

// The cached value at a zero-based position (found by bisection over the (row, column)-ordered
// cells); an empty value where nothing is cached; nothing when the sheet has no cache.
std::optional<CellValue> external_cached_value(const std::vector<ExternalLink>& links, std::uint32_t index,
                                               std::string_view sheet_name, std::uint64_t row, std::uint64_t col);

}  // namespace ondrel::sheets

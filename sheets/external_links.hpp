#pragma once
// Links to other workbooks: read at open from the external link parts (the linked file's path,
// its sheet names and the values last cached for the cells that formulas use), and looked up by
// references such as "[1]Plan1!A1". The linked files are never opened.
#include "sheets/model/preserved.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ondrel::sheets {

// One record per listed external link part, in list order, `index` its 1-based position. A part
// that is missing or not UTF-8 gives a record with its index only; a reader error keeps what was
// read before it. Every sheet's cells come out in (row, column) order.
std::vector<ExternalLink> read_external_links(const PreservedParts& parts);

// A relationship target as a file path: percent escapes decoded (kept as written when that is not
// UTF-8), "file:///" dropped, "file:" dropped before "//server", "/" dropped before "D:".
std::string normalize_external_target(std::string_view target);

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

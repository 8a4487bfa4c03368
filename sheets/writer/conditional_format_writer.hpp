#pragma once
// A sheet's conditional-format rules written through the library, over the cells of their ranges.
// Rules are added in ascending model priority (list order breaking ties), since the library
// numbers priorities in the order rules reach it. A rule the file cannot hold (no readable area, an
// area outside the sheet, a cell rule without its operand, an empty expression, a top-N rank
// outside the library's bounds, an icon set that does not fit) is skipped with a warning and a
// fidelity warning; only a refusal the writer could not foresee fails the save.
#include "sheets/model/cell_ref.hpp"
#include "sheets/model/conditional_format.hpp"
#include "sheets/writer/library.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {

// The operand of a cell rule: the number in its shortest form, or the formula in file form; none
// for a blank text.
std::optional<std::string> cf_value_from_text(std::string_view text);

// The cell areas of a rule's range, in order: cells and ranges, and whole columns ("A:C") and whole
// rows ("3:5") over the sheet's full extent. Unreadable items are skipped.
std::vector<SqrefRange> cf_rule_areas(std::string_view range);

std::expected<void, LibraryError> write_conditional_formats(LibWorkbook& book, LibWorksheet& sheet,
                                                            std::string_view sheet_name,
                                                            const std::vector<ConditionalFormatRule>& rules);

}  // namespace ondrel::sheets::writer

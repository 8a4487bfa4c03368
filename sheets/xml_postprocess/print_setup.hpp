#pragma once
// A sheet's print settings written into its part: one block of printOptions, pageMargins,
// pageSetup, headerFooter, rowBreaks and colBreaks built from the model, with what the model does
// not hold coming back from the opened file's elements (whole elements while the model still
// agrees with them, single attributes otherwise); and the fit-to-page flag of sheetPr.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

using AttrList = std::vector<std::pair<std::string, std::string>>;

// The (name, value) pairs of a tag's text, its name skipped; values as written.
AttrList parse_tag_attributes(std::string_view text);
// The value of the first pair of that name replaced in place, else the pair appended.
void upsert_attr(AttrList& list, std::string_view name, std::string value);

// None for a header and footer with nothing to say.
std::optional<std::string> write_header_footer_xml(const HeaderFooter& hf);
// None for an empty list; breaks sorted by id, the first of equal ids kept.
std::optional<std::string> write_page_breaks_xml(std::string_view tag, const std::vector<PageBreak>& breaks);

// Whether the page setup holds something the print block writes.
bool page_setup_non_empty(const std::optional<PageSetup>& setup);
std::string print_setup_block(const Sheet& sheet);
// The sheet text with its print elements replaced by the block; none when there is no place.
std::optional<std::string> place_print_block(std::string_view sheet_xml, std::string_view block);
std::string add_fit_to_page(std::string_view sheet_xml);

std::expected<void, PostProcessError> inject_print_setup_into_sheet_xml(writer::PackageEntries& entries,
                                                                        const Workbook& workbook);
std::expected<void, PostProcessError> inject_page_setup_pr_into_sheet_xml(writer::PackageEntries& entries,
                                                                          const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess

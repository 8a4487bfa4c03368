#pragma once
// Patches for what the writer library cannot write: very hidden sheets, quote-prefixed cell
// formats, the rank and icon thresholds of conditional formats and the 1904 date system. Each works on the part's text and leaves everything else as
// the library wrote it.
#include "sheets/errors.hpp"
#include "sheets/writer/library.hpp"

#include <expected>
#include <map>
#include <optional>
#include <vector>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

class PackageEntries;

// The workbook part with the state of those sheets (zero-based positions) made "veryHidden".
std::string mark_very_hidden(std::string_view workbook_xml, std::span<const std::size_t> sheets);
// The styles part with quotePrefix="1" on those cellXfs entries.
std::string mark_quote_prefix(std::string_view styles_xml, std::span<const std::uint32_t> xfs);
// The styles part with a flagged copy of each cloned xf appended to cellXfs; `new_index` gets the
// index of each copy, in the order of `clones` (none when the xf was not found).
std::string append_quote_prefix_clones(std::string_view styles_xml, std::span<const QuotePrefixClone> clones,
                                       std::vector<std::optional<std::uint32_t>>& new_index);
// The sheet part with those cells (A1 reference → style index) restyled, in one pass.
std::string restyle_cells(std::string_view sheet_xml, const std::map<std::string, std::uint32_t>& styles);
// The sheet part with each rule of those priorities patched: its rank set, its <iconSet> replaced.
std::string patch_cf_rules(std::string_view sheet_xml, std::span<const CfRulePatch> patches);
// The workbook part declaring the 1904 date system.
std::string mark_date1904(std::string_view workbook_xml);

std::expected<void, PostProcessError> apply_library_patches(PackageEntries& entries, const LibraryPatches& patches);
std::expected<void, PostProcessError> inject_date1904(PackageEntries& entries);

}  // namespace ondrel::sheets::writer

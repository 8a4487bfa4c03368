#pragma once
// Paragraphs, headings and runs of the model written as object-model paragraphs for the package
// builder. What the builder cannot express (borders, shading, indentation, tab stops, drop
// capitals, raw property extras, fields, form fields, raw drawings) is written as a marker text
// with its data in the per-thread tables of writer_state.hpp, in a fixed order: caption, drop
// capital, paragraph properties, tab stops, then the paragraph's own runs.
//
// User text never forms a marker: where a run's own text holds a marker opening, the text is cut
// inside that opening into two text elements of the same run, so no later stage can take typed
// text for one of its markers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/model/run.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::writer {

wml::Paragraph write_paragraph(const docs::Paragraph& paragraph);
wml::Paragraph write_heading(const Heading& heading);
// A list item with its numbering (instance, w:ilvl), its style, spacing and property marker.
wml::Paragraph write_list_item(const ListItem& item, std::int64_t num_id);

// Runs grouped into external or internal hyperlinks and tracked insertions or deletions.
void write_hyperlink_runs(wml::Paragraph& paragraph, std::span<const docs::Run> runs);
// The same grouping, cut at every bookmark position, with the bookmarks in their places.
void write_runs_with_bookmarks(wml::Paragraph& paragraph, std::span<const docs::Run> runs,
                               const std::vector<BookmarkMarker>& bookmarks);
wml::Run write_run(const docs::Run& run, bool deleted);
// Text elements (w:t, or w:delText when deleted) with a w:tab for each tab character.
void add_run_text(wml::Run& run, std::string_view text, bool deleted);

// The first complete <w:spacing element of a property text (up to its ">").
std::optional<std::pair<std::size_t, std::size_t>> find_spacing_element(std::string_view text);
// name="value" pairs after the tag name, until the first one not in that form.
std::vector<std::pair<std::string, std::string>> parse_tag_attributes(std::string_view tag);
std::optional<std::uint32_t> xml_attribute_u32(std::string_view tag, std::string_view name);
// The spacing element of the extras rewritten to the model's values where they differ.
std::string merge_spacing(std::string_view extras, std::optional<std::uint32_t> before,
                          std::optional<std::uint32_t> after, std::optional<std::uint32_t> line);

}  // namespace ondrel::docs::writer

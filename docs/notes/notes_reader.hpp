#pragma once
// Footnotes and endnotes read back from an opened package, and the body runs that refer to them.
// Plain substring scans over the part text, no XML tree. Note text is the character data of the
// note's w:t elements as written (entities are kept), paragraphs joined by "\n". Nothing here
// fails: a missing part gives nothing, truncated markup ends the scan with what it found.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "docs/model/document.hpp"

namespace ondrel::docs::notes {

// The text of the first w:id="..." of a tag, as written; none without one or its closing quote.
std::optional<std::string_view> w_id_of_tag(std::string_view tag);

std::vector<Footnote> read_footnotes(std::string_view package);
std::vector<Endnote> read_endnotes(std::string_view package);

// Marks the last run of the model paragraph that holds each w:footnoteReference (or
// w:endnoteReference) of the body, appending an empty run to a paragraph without runs.
void scan_footnote_references(Document& document, std::string_view package);
void scan_endnote_references(Document& document, std::string_view package);

}  // namespace ondrel::docs::notes

#pragma once
// The raw walks that pair the paragraphs of a part's XML text with the model's blocks. What the
// structured read drops (property children, shading, borders, drop caps) is recovered by scans
// that number the paragraphs of one class in document order; the fix-ups then map each number
// back to a block. Both sides must count alike, so every scan takes its paragraphs from one
// index built here:
//   - body class: outside every table and block content control, not a list paragraph, not made
//     of inline pictures only, not an empty paragraph that ends a section (the model holds a
//     section break there), not inside a field that spans paragraphs, no markup kept raw;
//   - list class: the same, but a list paragraph;
//   - cell: any paragraph inside a table, at any nesting, with no other condition.
// The index holds slices of the text it was built from. Plain byte searches; nothing fails, and
// what is not recognised is passed over.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "docs/model/formatting.hpp"

namespace ondrel::docs::reader {

// What the scans give, by class ordinal and, for runs, by the index of the first model run that
// the raw run produces. Lists are in document order.
struct ParagraphExtrasRecord {
    std::uint64_t ordinal = 0;
    std::string xml;
    bool operator==(const ParagraphExtrasRecord&) const = default;
};
struct RunExtrasRecord {
    std::uint64_t ordinal = 0;
    std::uint64_t run = 0;
    std::string xml;
    bool operator==(const RunExtrasRecord&) const = default;
};
struct RunShadingRecord {
    std::uint64_t ordinal = 0;
    std::uint64_t run = 0;
    Shading shading;
    bool operator==(const RunShadingRecord&) const = default;
};
struct ParagraphShadingRecord {
    std::uint64_t ordinal = 0;
    Shading shading;
    bool operator==(const ParagraphShadingRecord&) const = default;
};
struct ParagraphBordersRecord {
    std::uint64_t ordinal = 0;
    ParagraphBorders borders;
    bool operator==(const ParagraphBordersRecord&) const = default;
};

// 1 at the start tag of a w:tbl or w:sdt, 0 at its end tag, 2 anywhere else (w:tblPr, w:sdtPr,
// w:sdtContent and the self-closing forms included).
int tbl_sdt_tag_kind(std::string_view xml, std::size_t pos);
// The paragraph's own <w:pPr at or after `pos`; none when a nested paragraph comes first.
std::optional<std::size_t> ppr_start_in_paragraph(std::string_view xml, std::size_t pos);
// The content of the paragraph's own w:pPr up to its tracked change or its end.
std::optional<std::string_view> paragraph_ppr_xml(std::string_view paragraph);
// The text between the element's start tag and its first closing tag (to the end without one);
// none for a self-closing or unterminated start tag.
std::optional<std::string_view> element_content(std::string_view element, std::string_view name);
// Made of inline pictures only (no anchor, no crop, outline, shape or alternative text), with
// nothing else a reader keeps: no text, bookmark, link, section end, list numbering or heading.
bool is_image_only_paragraph(std::string_view paragraph);

struct RawParagraphIndex {
    std::vector<std::string_view> body;  // by body-class ordinal
    std::vector<std::string_view> list;  // by list-class ordinal
    std::vector<std::string_view> cell;  // by cell ordinal
};

// The paragraphs of one part, in document order, each slice from "<w:p" to its closing tag
// (excluded), or the whole self-closing tag.
RawParagraphIndex index_raw_paragraphs(std::string_view text);
// Each raw run of the paragraphs that hold `needle`, with the paragraph's ordinal and the index
// of the first model run that the raw run produces.
void for_each_raw_run(const std::vector<std::string_view>& paragraphs, std::string_view needle,
                      const std::function<void(std::uint64_t ordinal, std::uint64_t run, std::string_view xml)>& visit);
// The cell walk, counting only.
std::uint64_t count_cell_paragraphs(std::string_view text);

struct DropCapEntry {
    std::uint64_t ordinal = 0;  // body-class ordinal
    std::uint8_t lines = 0;
    bool operator==(const DropCapEntry&) const = default;
};

// The body-class paragraphs whose w:framePr makes a drop cap (not a margin one).
std::vector<DropCapEntry> scan_drop_caps(const RawParagraphIndex& index);

}  // namespace ondrel::docs::reader

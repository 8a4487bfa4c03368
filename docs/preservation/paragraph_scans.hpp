#pragma once
// Raw scans of the paragraph markup the structured read drops or flattens: smart tags, text
// boxes and shapes, math, embedded objects, complex and legacy form fields, paragraph section
// properties and block content controls. Each scan works on a part's text by plain substring
// search and returns copies of what it found with the position the XML belongs to: the index of a
// top-level paragraph of the story walk (paragraphs in tables and block content controls are not
// visited nor counted) or, for content controls, a count of body blocks.
//
// Nothing here fails: malformed or truncated markup gives fewer results, bytes that are not valid
// UTF-8 give an empty result. Every token searched is ASCII, so every position lands on a
// character boundary.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"

namespace ondrel::docs::preservation {

struct RawParagraph {
    std::string xml;
    std::uint64_t index = 0;
    RawXmlKind kind = RawXmlKind::Unknown;
    bool operator==(const RawParagraph&) const = default;
};

struct BlockSdt {
    std::string xml;
    std::uint64_t block_index = 0;
    bool in_table = false;
    bool operator==(const BlockSdt&) const = default;
};

struct ParagraphOpen {
    std::size_t after = 0;  // just past the start tag's ">"
    bool self_closing = false;
};

// A tab, line feed, carriage return, space, "/" or ">" at `at` (false at the end of the text).
bool name_boundary_at(std::string_view xml, std::size_t at);
// The text at `at` is `prefix` followed by a name boundary.
bool tag_at(std::string_view xml, std::size_t at, std::string_view prefix);

std::optional<ParagraphOpen> paragraph_open_tag_at(std::string_view xml, std::size_t pos);
// The "</w:p>" closing the paragraph that `from` lies in, nested paragraph starts counted;
// (size, size) when there is none.
std::pair<std::size_t, std::size_t> find_paragraph_close(std::string_view xml, std::size_t from);
// The end of the w:tbl or w:sdt element starting at `pos` (its own kind nested counted); the text
// end when it is not closed.
std::optional<std::size_t> table_or_sdt_end_at(std::string_view xml, std::size_t pos);
// As table_or_sdt_end_at for a w:sdt start tag that is neither self-closing nor unterminated.
std::optional<std::size_t> block_sdt_end_at(std::string_view xml, std::size_t pos);
std::optional<std::string_view> first_sdt_content(std::string_view xml);
// (start, end) of the first paragraph outside tables and content controls.
std::optional<std::pair<std::size_t, std::size_t>> first_top_level_paragraph(std::string_view content);
bool contains_tag(std::string_view xml, std::string_view prefix);
std::optional<std::string_view> fld_char_type(std::string_view tag);
// The instruction names an index entry: "XE" (either case) then white space or a double quote.
bool is_xe_instruction(std::string_view instruction);

bool has_object_element(std::string_view paragraph);
bool has_preserved_complex_field(std::string_view paragraph);
bool is_alternate_content_shape_paragraph(std::string_view paragraph);
bool paragraph_has_preserved_markup(std::string_view paragraph);

bool sdt_wraps_row_or_cell(std::string_view sdt);
std::uint64_t sdt_trailing_block_count(std::string_view sdt);

// The content of the part's story root: the first w:body, else w:hdr, else w:ftr, up to its
// close (the text end when it is missing).
std::optional<std::string_view> story_content(std::string_view text);
// The story walk: each top-level paragraph of the part's body, header or footer root with its
// index. Returns false (visiting nothing) when the text has no such root.
bool for_each_story_paragraph(std::string_view text,
                              const std::function<void(std::uint64_t index, std::string_view paragraph)>& visit);

std::vector<RawParagraph> scan_smart_tags(std::string_view bytes);
std::vector<RawParagraph> scan_text_boxes(std::string_view bytes);
std::vector<RawParagraph> scan_math(std::string_view bytes);
std::vector<RawParagraph> scan_complex_fields(std::string_view bytes);
std::vector<std::pair<std::uint64_t, std::string>> scan_sect_prs(std::string_view bytes);
std::unordered_set<std::uint64_t> paragraphs_in_multi_paragraph_fields(std::string_view bytes);
// The block content controls of the story (a body, or a header or footer root).
std::vector<BlockSdt> scan_block_sdts(std::string_view bytes);

}  // namespace ondrel::docs::preservation

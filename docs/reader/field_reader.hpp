#pragma once
// Fields restored on open: the object-model read drops them, so raw scans find simple fields
// (w:fldSimple) and complex fields (w:fldChar ... w:instrText ...) and hand each hit to a run of
// the paragraph it stood in. In the body only simple fields and index entries (XE) are read (a
// paragraph with any other complex field stays raw); headers and footers read both forms. Every
// scan tests for its marker first and returns at once without it; malformed markup ends a scan
// with what it found.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

struct ScannedField {
    std::string instruction;  // unescaped
    std::string result;       // unescaped, may be empty
    std::uint64_t paragraph = 0;
    bool operator==(const ScannedField&) const = default;
};

enum class PageFieldKind : std::uint8_t { Page, NumPages, SectionPages };

// The text after the '>' of the first `prefix` up to the next `end_tag` (or the end of the text).
std::optional<std::string_view> element_inner_text(std::string_view text, std::string_view prefix,
                                                   std::string_view end_tag);
// (instruction, result) of each w:fldSimple with a non-empty instruction, in document order.
std::vector<std::pair<std::string, std::string>> extract_simple_fields(std::string_view xml);
// Simple fields of the body paragraphs, numbered by the body walk.
std::vector<ScannedField> scan_simple_fields(const RawParagraphIndex& index);
// Index-entry complex fields of the body paragraphs, numbered by the body walk.
std::vector<ScannedField> scan_paragraph_fields(const RawParagraphIndex& index);
// A header or footer story: fields numbered by the paragraph start tags of the story (all depths).
std::vector<ScannedField> parse_simple_fields(std::string_view story, std::string_view prefix,
                                              std::string_view end_tag);
std::vector<ScannedField> parse_complex_fields(std::string_view story, std::string_view prefix,
                                               std::string_view end_tag, bool keep_result_less_xe);
std::optional<PageFieldKind> page_field_kind(const std::optional<std::string>& instruction);

// The runs of the paragraph and heading blocks, in the body walk's numbering.
std::vector<std::vector<Run>*> body_paragraph_runs(std::vector<Block>& blocks);
// Each hit to its paragraph (by `paragraphs`, the runs of the numbered paragraphs): the first run
// without a field whose text equals the result (as is or trimmed), else a new run at the end.
void attach_fields(const std::vector<std::vector<Run>*>& paragraphs, const std::vector<ScannedField>& fields);

}  // namespace ondrel::docs::reader

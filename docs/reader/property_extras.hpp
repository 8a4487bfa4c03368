#pragma once
// The paragraph and run property children the model keeps raw (ppr_extras_xml, rpr_extras_xml)
// with the right-to-left flags they carry and the style of list items: six scans over a part's
// raw paragraphs (body, list and cell class, each at paragraph and run level) and the fix-ups
// that write their records into the blocks.
#include <cstdint>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

inline constexpr std::string_view kBordersShadingLogTarget = "ondrel_docs::borders_shading";

std::vector<ParagraphExtrasRecord> scan_body_paragraph_extras(const RawParagraphIndex& index);
std::vector<ParagraphExtrasRecord> scan_list_paragraph_extras(const RawParagraphIndex& index);
std::vector<ParagraphExtrasRecord> scan_cell_paragraph_extras(const RawParagraphIndex& index);
std::vector<RunExtrasRecord> scan_body_run_extras(const RawParagraphIndex& index);
std::vector<RunExtrasRecord> scan_list_run_extras(const RawParagraphIndex& index);
std::vector<RunExtrasRecord> scan_cell_run_extras(const RawParagraphIndex& index);

// A paragraph keeps only the first list's children; a heading keeps them all.
void apply_paragraph_bidi_and_extras(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records);
void apply_body_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records);
void apply_list_item_styles(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records);
void apply_list_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records);
// Applied only when the model's cell paragraphs number `raw_count`; otherwise a warning.
void apply_cell_paragraph_extras(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records,
                                 std::uint64_t raw_count);
void apply_cell_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records,
                           std::uint64_t raw_count);

// The run `run` of the paragraph or heading that body-class ordinal `ordinal` names (through
// `indices`, the paragraph block indices of `blocks`); none when there is no such run.
Run* body_class_run(std::vector<Block>& blocks, const std::vector<std::size_t>& indices, std::uint64_t ordinal,
                    std::uint64_t run);
// The list items of the blocks, in block and item order.
std::vector<ListItem*> flattened_list_items(std::vector<Block>& blocks);

}  // namespace ondrel::docs::reader

#pragma once
// The model side of the cell scans: the paragraphs, headings and list items inside the tables of
// a block list, numbered in the order the raw cell walk numbers the paragraphs of table cells
// (rows, cells, then each cell's blocks, nested tables where they stand). The scan records are
// applied only when both sides count alike; otherwise they would land on the wrong paragraphs.
#include <cstdint>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

// Adds to `count` the numbers the blocks take: one per paragraph, heading and list item, nested
// tables walked where they stand.
void count_model_paragraphs(const std::vector<Block>& blocks, std::uint64_t& count);
// The same walk, applying each record whose number comes up (the last of several wins).
void apply_run_extras_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                const std::vector<RunExtrasRecord>& records);
void apply_paragraph_extras_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                      const std::vector<ParagraphExtrasRecord>& records);
void apply_run_shading_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                 const std::vector<RunShadingRecord>& records);

// The cell paragraphs of the part's tables (top-level blocks that are tables, walked as above).
std::uint64_t count_table_cell_paragraphs(const std::vector<Block>& blocks);

}  // namespace ondrel::docs::reader

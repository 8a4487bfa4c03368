#pragma once
// Paragraph borders (w:pBdr), paragraph shading and run shading (w:shd) read from a part's raw
// paragraphs, and the fix-ups that set Paragraph::borders, Paragraph::shading and Run::shading.
#include <cstdint>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

std::vector<ParagraphBordersRecord> scan_body_paragraph_borders(const RawParagraphIndex& index);
std::vector<ParagraphShadingRecord> scan_body_paragraph_shading(const RawParagraphIndex& index);
std::vector<RunShadingRecord> scan_body_run_shading(const RawParagraphIndex& index);
std::vector<RunShadingRecord> scan_list_run_shading(const RawParagraphIndex& index);
std::vector<RunShadingRecord> scan_cell_run_shading(const RawParagraphIndex& index);

// Paragraph blocks only: a heading has neither field.
void apply_paragraph_borders_and_shading(std::vector<Block>& blocks, const std::vector<ParagraphBordersRecord>& borders,
                                         const std::vector<ParagraphShadingRecord>& shadings);
void apply_body_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records);
void apply_list_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records);
// Applied only when the model's cell paragraphs number `raw_count`; otherwise a warning.
void apply_cell_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records,
                            std::uint64_t raw_count);

}  // namespace ondrel::docs::reader

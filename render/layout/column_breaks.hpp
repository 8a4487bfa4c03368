#pragma once
// Page and column breaking of measured blocks: columns fill top to bottom with half a pixel of
// tolerance, keep-with-next chains move to the next column, sections that must start on an odd
// or even page get a blank page before them, the columns of a section followed on the same page
// by another section are balanced, and the extent of each section's column separators is
// recorded per page. It knows nothing of text: it works on heights alone and never splits a block.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/layout/document_flow.hpp"

namespace ondrel::render {

struct ColumnSection {
    std::uint64_t column_count = 1;
    bool equal_columns = true;
    bool separator = false;
};

struct PaginationInput {
    std::span<const double> block_heights;
    std::span<const std::uint64_t> page_breaks;    // blocks that begin a page
    std::span<const std::uint64_t> column_breaks;  // blocks that begin a column
    std::span<const PageGroup> page_groups;
    std::uint64_t section_count = 0;
    std::span<const std::uint64_t> section_first_blocks;
    std::span<const ColumnSection> sections;
    std::span<const std::uint8_t> keep_with_next;  // may be shorter than the blocks
    // Height of a block in each column, for blocks measured at several column widths.
    const std::unordered_map<std::uint64_t, std::vector<double>>* column_heights = nullptr;
};

struct PagePlan {
    std::vector<std::uint64_t> page_first_blocks;  // a blank page carries the next page's first block
    std::vector<std::uint64_t> page_sections;
    std::vector<BlockPlacement> placements;  // one per block
    std::vector<std::vector<ColumnSeparator>> separators;  // one list per page
};

// Balancing raises its target by at least this much per trial.
inline constexpr double balance_step = 0.5;

PagePlan paginate_blocks(const PaginationInput& input);

}  // namespace ondrel::render

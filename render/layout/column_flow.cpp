// The document flow of a document with text columns. Every block was measured at its section's
// first column width. In sections whose columns are equally wide a paragraph is cut into one
// piece per line before breaking, so that a paragraph continues in the next column (or page)
// from the line where the column is full, as it does between pages of one column. In sections
// whose columns differ, a paragraph is laid out again at each other width in advance; the
// breaking uses the height it has in each column and the layout of the column it lands in
// replaces the first one.
#include <algorithm>
#include <cmath>
#include <optional>

#include "render/layout/column_breaks.hpp"
#include "render/layout/document_flow.hpp"

namespace ondrel::render {
namespace {

using ColumnVariants = std::unordered_map<std::uint64_t, std::vector<std::optional<LaidOutBlock>>>;

std::uint64_t section_of(const FlowResult& r, std::uint64_t k) {
    const auto& firsts = r.section_first_item;
    const auto after = std::upper_bound(firsts.begin(), firsts.end(), k);
    return after == firsts.begin() ? 0 : static_cast<std::uint64_t>(after - firsts.begin() - 1);
}

bool equal_width_section(const SectionGeometry& g) { return g.column_count < 2 || g.equal_columns; }

void split_into_lines(FlowResult& r, std::vector<std::uint8_t>& splittable) {
    const std::uint64_t n = r.placed_blocks.size();
    std::vector<std::uint64_t> first_piece(n + 1, 0);
    std::vector<LaidOutBlock> placed;
    std::vector<std::uint64_t> source;
    std::vector<std::uint8_t> split_flags;
    placed.reserve(n);
    bool any = false;
    for (std::uint64_t k = 0; k < n; ++k) {
        first_piece[k] = placed.size();
        LaidOutBlock& block = r.placed_blocks[k];
        const bool cut = splittable[k] != 0 && block.lines.size() > 1 &&
                         equal_width_section(r.section_geometry[section_of(r, k)]);
        if (!cut) {
            placed.push_back(std::move(block));
            source.push_back(r.source_block[k]);
            split_flags.push_back(splittable[k]);
            continue;
        }
        any = true;
        std::vector<std::uint64_t> lines(block.lines.size() - 1);
        for (std::uint64_t i = 0; i < lines.size(); ++i) lines[i] = i + 1;
        for (LaidOutBlock& piece : split_paragraph_layout(std::move(block), lines)) {
            placed.push_back(std::move(piece));
            source.push_back(r.source_block[k]);
            split_flags.push_back(1);
        }
    }
    first_piece[n] = placed.size();
    r.placed_blocks = std::move(placed);
    r.source_block = std::move(source);
    splittable = std::move(split_flags);
    if (any) renumber_placed_blocks(r, first_piece, n);
}

// Paragraph pieces of unequal-column sections laid out again at every other column width; a
// width that gives another number of pieces keeps no variant.
ColumnVariants column_variants(const FlowResult& r, std::span<const LayoutBlock> blocks, TextLayoutContext& context) {
    ColumnVariants variants;
    const std::uint64_t n = r.placed_blocks.size();
    for (std::uint64_t s = 0; s < r.section_geometry.size(); ++s) {
        const SectionGeometry& g = r.section_geometry[s];
        if (equal_width_section(g)) continue;
        const std::uint64_t from = std::min(r.section_first_item[s], n);
        const std::uint64_t to = s + 1 < r.section_first_item.size() ? std::min(r.section_first_item[s + 1], n) : n;
        for (std::uint64_t k = from; k < to;) {
            std::uint64_t end = k + 1;
            while (end < to && r.source_block[end] == r.source_block[k]) ++end;
            const auto* paragraph = std::get_if<block::Paragraph>(&blocks[r.source_block[k]]);
            if (paragraph != nullptr) {
                const std::uint64_t pieces = end - k;
                const std::uint64_t columns = std::min<std::uint64_t>(g.column_count, max_columns);
                for (std::uint64_t i = k; i < end; ++i) variants[i].resize(columns);
                for (std::uint64_t c = 1; c < columns; ++c) {
                    if (std::abs(g.column_width[c] - g.first_column_width) < 0.5) continue;
                    LaidOutBlock laid = layout_paragraphs(paragraph->paragraph, context, g.column_width[c], {});
                    const std::vector<std::uint64_t> breaks = laid.column_breaks;
                    std::vector<LaidOutBlock> again = split_paragraph_layout(std::move(laid), breaks);
                    if (again.size() != pieces) continue;
                    for (std::uint64_t i = 0; i < pieces; ++i) variants[k + i][c] = std::move(again[i]);
                }
            }
            k = end;
        }
    }
    return variants;
}

}  // namespace

void paginate_in_columns(FlowResult& r, std::span<const LayoutBlock> blocks, std::vector<std::uint8_t>& splittable,
                         TextLayoutContext& context) {
    split_into_lines(r, splittable);
    ColumnVariants variants = column_variants(r, blocks, context);
    std::unordered_map<std::uint64_t, std::vector<double>> heights;
    for (const auto& [k, list] : variants) {
        std::vector<double>& h = heights[k];
        for (const auto& variant : list) h.push_back(variant ? variant->height : r.placed_blocks[k].height);
    }
    r.block_heights.clear();
    for (const LaidOutBlock& b : r.placed_blocks) r.block_heights.push_back(b.height);
    const std::vector<std::uint8_t> keep = keep_flags(blocks, r);
    std::vector<ColumnSection> sections;
    for (const SectionGeometry& g : r.section_geometry) sections.push_back({g.column_count, g.equal_columns, g.separator});

    PaginationInput in;
    in.block_heights = r.block_heights;
    in.page_breaks = r.forced_page_breaks;
    in.column_breaks = r.column_breaks;
    in.page_groups = r.page_groups;
    in.section_count = sections.size();
    in.section_first_blocks = r.section_first_item;
    in.sections = sections;
    in.keep_with_next = keep;
    in.column_heights = &heights;
    PagePlan plan = paginate_blocks(in);

    for (auto& [k, list] : variants) {
        const std::uint64_t column = plan.placements[k].column;
        if (column < list.size() && list[column]) r.placed_blocks[k] = std::move(*list[column]);
    }
    if (plan.page_first_blocks.size() > max_document_pages) {
        r.cut = true;
        plan.page_first_blocks.resize(max_document_pages);
        plan.page_sections.resize(max_document_pages);
        plan.separators.resize(max_document_pages);
    }
    r.page_first_item = std::move(plan.page_first_blocks);
    r.page_section = std::move(plan.page_sections);
    r.placements = std::move(plan.placements);
    r.column_separators = std::move(plan.separators);
}

}  // namespace ondrel::render

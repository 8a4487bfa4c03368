#pragma once
// Headers and footers: short block lists (paragraphs, pictures, tables) laid out from the top at
// the page's text width, with page-number and page-count fields filled in for one page.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/layout/table_records.hpp"
#include "render/resources.hpp"

namespace ondrel::render {

// A laid-out header or footer. Picture placements index `picture_sources`, the frame's own
// image table; rectangles and pictures are relative to the frame's top, blocks stack in order.
struct LaidOutFrame {
    std::vector<FillRect> rects;
    std::vector<PicturePlacement> pictures;
    ImageTable picture_sources;
    std::vector<LaidOutBlock> blocks;
    double height = 0;
};

// The page number and page count written into the field runs, in plain decimal.
ParagraphInput substitute_page_fields(const ParagraphInput& paragraph, std::uint32_t page,
                                      std::uint32_t page_count);

// Whether a paragraph anywhere in the rows holds a page field. Tables nested below the depth
// table layout draws are not looked into and count as holding one.
bool rows_have_page_fields(std::span<const LayoutTableRow> rows, std::uint64_t depth = 0);

// A copy of the rows with every paragraph's page fields filled in.
std::vector<LayoutTableRow> substitute_page_fields_in_rows(std::span<const LayoutTableRow> rows,
                                                           std::uint32_t page,
                                                           std::uint32_t page_count);

LaidOutFrame lay_out_page_mark_blocks(std::span<const CellBlock> blocks, double width,
                                      std::uint32_t page, std::uint32_t page_count,
                                      TextLayoutContext& context);

// Header or footer variants in the order default, first page, even pages.
using HeaderFooterVariants = std::array<std::vector<CellBlock>, 3>;

// The tallest variant the document uses, laid out with five-digit page fields so that any page
// number fits the room reserved for it.
double max_header_footer_height(const HeaderFooterVariants& sources, bool different_first,
                                bool different_odd_even, TextLayoutContext& context,
                                double width);

}  // namespace ondrel::render

#pragma once
// The document flow: every block of the body is measured once at the width of its section's
// column and becomes one or more placed blocks; the placed blocks are then broken into pages
// per page group (sections that paginate together). Facts that page assembly needs beside a
// block (picture placements, anchored objects, table pieces, text boxes) sit in side maps keyed
// by the placed block's index.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/layout/document_records.hpp"
#include "render/layout/section_geometry.hpp"

namespace ondrel::render {

// A document asking for more pages than this is cut there, so that a damaged or hostile file
// cannot exhaust memory; the export refuses a cut result with a message.
inline constexpr std::uint64_t max_document_pages = 100000;

struct ImagePlacement {
    double width = 0;
    double height = 0;
    std::uint32_t image = 0;
    double x = 0;  // from the column's left edge
};

inline constexpr std::uint32_t text_box_image = 4294967295u;

struct AnchoredObject {
    std::uint32_t image = text_box_image;
    ObjectAnchor anchor;
};

struct TextBoxLayout {
    block::TextBox box;  // anchor, outline, insets and colours as the block gave them
    std::vector<PositionedParagraph> paragraphs;  // x 0, y from the text's top
    double text_height = 0;
};

struct PageGroup {
    std::uint64_t first_block = 0;
    std::uint64_t first_section = 0;
    double body_height = 0;
    std::uint8_t start_parity = 2;  // 0 odd page, 1 even page, 2 no demand
};

struct BlockPlacement {
    std::uint64_t column = 0;
    double y = 0;  // from the top of the page body

    bool operator==(const BlockPlacement&) const = default;
};

struct ColumnSeparator {
    std::uint64_t section = 0;
    double top = 0;
    double bottom = 0;

    bool operator==(const ColumnSeparator&) const = default;
};

struct FlowResult {
    std::vector<SectionGeometry> section_geometry;
    std::vector<std::uint64_t> section_first_item;
    std::vector<PageGroup> page_groups;
    std::vector<std::uint64_t> page_section;
    std::vector<LaidOutBlock> placed_blocks;
    std::vector<std::uint64_t> source_block;
    std::vector<std::uint64_t> forced_page_breaks;
    std::unordered_set<std::uint64_t> placeholder_blocks;
    std::unordered_map<std::uint64_t, ImagePlacement> image_placements;
    std::unordered_map<std::uint64_t, AnchoredObject> anchored_objects;
    std::unordered_map<std::uint64_t, std::vector<FillRect>> table_rects;
    std::unordered_map<std::uint64_t, std::vector<PicturePlacement>> table_pictures;
    std::unordered_map<std::uint64_t, Crop> image_crops;
    std::unordered_map<std::uint64_t, TextBoxLayout> text_boxes;
    std::vector<std::uint64_t> page_first_item;
    std::vector<double> block_heights;
    ImageTable body_images;
    std::vector<ImageEntry> header_float_images;
    std::uint32_t header_image_base = 0;
    // Blocks that must begin a column (explicit breaks inside multi-column sections).
    std::vector<std::uint64_t> column_breaks;
    // Where each placed block stands when a section has columns (empty otherwise): its column
    // and its y from the body's top; and the extent of the column separators of each page.
    std::vector<BlockPlacement> placements;
    std::vector<std::vector<ColumnSeparator>> column_separators;
    bool cut = false;  // pages stopped at max_document_pages
    std::uint64_t paragraph_layouts = 0;  // calls of the paragraph layout while measuring
};

// The A4 section a document without sections is laid out in.
LayoutSection default_section();

// Keep flags per placed block: a paragraph's last piece when it asks, every anchored drawing and
// text box always.
std::vector<std::uint8_t> keep_flags(std::span<const LayoutBlock> blocks, const FlowResult& r);

// After placed blocks were split into pieces (block i now begins at piece first_piece[i];
// first_piece has one more entry, the new count), moves every list and map keyed by placed block
// to the new numbers; blocks from `end_block` on are dropped from them.
void renumber_placed_blocks(FlowResult& r, const std::vector<std::uint64_t>& first_piece, std::uint64_t end_block);

// Pagination of a document with at least one multi-column section (column_flow.cpp): every
// section, one-column ones included, is filled column by column.
void paginate_in_columns(FlowResult& r, std::span<const LayoutBlock> blocks, std::vector<std::uint8_t>& splittable,
                         TextLayoutContext& context);

FlowResult flow_document(std::span<const LayoutBlock> blocks, std::span<const LayoutSection> sections,
                         double dpi, const HeaderFooterSources& header_footer,
                         std::span<const HeaderFloat> header_floats, TextLayoutContext& context);

}  // namespace ondrel::render

#pragma once
// The records a word-processor document travels in on its way to paginated pages: the layout
// input (blocks, sections, headers and footers), the flow's blocks and anchors, and the laid-out
// document the PDF writer draws. Input lengths are EMU (914400 per inch) unless a field says
// otherwise; everything laid out is in pixels at the request's dpi, y down from the page's top.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/display_list.hpp"
#include "render/layout/page_mark_blocks.hpp"
#include "render/layout/table_records.hpp"
#include "render/resources.hpp"

namespace ondrel::render {

struct LineNumbering {
    std::optional<std::int64_t> distance;  // twips from the text to the numbers
    std::uint32_t count_by = 0;
    std::uint32_t start = 0;
    std::uint8_t restart = 0;  // 0 each page, 1 each section, other continuous
};

struct ColumnSettings {
    bool explicit_widths = false;
    std::array<std::int64_t, 12> widths{};
    std::array<std::int64_t, 12> spacings{};  // the gap after each column
    std::int64_t spacing = 0;                 // the gap between equal columns
    std::uint16_t count = 0;                  // above 12 counts as 12, below 2 is one column
    std::uint8_t separator = 0;
};

struct PageBorderSide {
    std::int32_t present = 0;  // 1: drawn
    std::uint32_t width = 0;   // eighths of a point
    Rgba color;
};

struct PageBorders {
    PageBorderSide top, bottom, left, right;
    std::uint32_t space = 0;  // points
    bool from_page_edge = false;
};

struct SectionSetup {
    std::optional<LineNumbering> line_numbering;
    std::optional<ColumnSettings> columns;
    std::optional<PageBorders> page_borders;
    std::int64_t page_width = 7560310;  // A4 portrait
    std::int64_t page_height = 10692130;
    std::int64_t margin_left = 720000;  // 2 cm
    std::int64_t margin_right = 720000;
    std::int64_t margin_top = 720000;
    std::int64_t margin_bottom = 720000;
};

enum SectionBreak : std::uint8_t {
    next_page_break = 0,
    continuous_break = 1,
    even_page_break = 2,
    odd_page_break = 3,
};

struct LayoutSection {
    SectionSetup setup;
    std::uint64_t first_block = 0;  // a block belongs to the last section starting at or before it
    std::uint8_t break_kind = next_page_break;
};

// Where an anchored picture, text box or header picture sits on its page.
struct ObjectAnchor {
    std::int32_t horizontal_kind = 0;  // 1: the offset applies, else the alignment
    std::int64_t horizontal_offset = 0;
    std::int32_t vertical_kind = 0;
    std::int64_t vertical_offset = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    std::int64_t distance_top = 0;  // negative counts as 0
    std::int64_t distance_bottom = 0;
    std::int64_t distance_left = 0;
    std::int64_t distance_right = 0;
    std::int64_t rotation = 0;  // 60000ths of a degree
    std::uint16_t draw_flags = 0;  // lowest bit: behind the text
    std::uint8_t draw_extra = 0;
    std::uint8_t wrap = 0;  // 1 square, 2 tight, 3 through, 4 top and bottom
    std::uint8_t horizontal_alignment = 0;  // 0, 3, 5 start; 2, 4 end; other centre
    std::uint8_t vertical_alignment = 0;
    std::uint8_t horizontal_reference = 0;
    std::uint8_t vertical_reference = 0;

    bool behind_text() const { return (draw_flags & 1) != 0; }
};

inline constexpr std::uint8_t wrap_top_and_bottom = 4;

// Crop fractions cut away on each side of a picture.
struct Crop {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

namespace block {
struct Paragraph {
    ParagraphInput paragraph;
};
struct PageBreak {};
struct Image {
    std::optional<Crop> crop;
    std::string key;
    std::vector<std::uint8_t> data;
    double indent_left = 0;
    double indent_right = 0;
    double indent_first_line = 0;
    std::uint8_t alignment = 4;  // 0 left, 1 centre, 2 right, 3 justified, 4 unset
    double width = 0;
    double height = 0;
};
struct Table {
    LayoutTable table;
    std::uint64_t header_rows = 0;
};
struct Drawing {
    ObjectAnchor anchor;
    std::optional<Crop> crop;
    std::string key;
    std::vector<std::uint8_t> data;
};
struct TextBox {
    ObjectAnchor anchor;
    std::uint64_t preset = 0;  // the box's outline, a preset shape index
    double adjust = 0;
    std::vector<ParagraphInput> paragraphs;
    double line_width = 0;
    double inset_left = 0;
    double inset_top = 0;
    double inset_right = 0;
    double inset_bottom = 0;
    std::optional<Rgba> fill;
    std::optional<Rgba> line;
    bool editable = false;
    std::uint8_t vertical_anchor = 0;  // 0 top, 1 centre, 2 bottom
};
struct PlaceholderBox {
    double height = 0;
};
}  // namespace block

using LayoutBlock = std::variant<block::Paragraph, block::PageBreak, block::Image, block::Table,
                                 block::Drawing, block::TextBox, block::PlaceholderBox>;

struct HeaderFooterSources {
    HeaderFooterVariants headers;
    HeaderFooterVariants footers;
    std::optional<std::string> watermark;
    std::string font_family;
    Rgba color;
    bool horizontal = false;
    double header_distance = 0;  // px, page top to header top
    double footer_distance = 0;  // px, page bottom to footer bottom
    bool different_first = false;
    bool different_odd_even = false;
};

// Header and footer variants: 0 default, 1 first page, 2 even pages.
struct HeaderFloat {
    ObjectAnchor anchor;
    std::string key;
    std::vector<std::uint8_t> data;
    std::uint32_t id = 0;
    std::uint8_t variant = 0;
};

struct DocumentLayoutInput {
    SectionSetup document_setup;
    std::vector<LayoutBlock> blocks;
    std::vector<HeaderFloat> header_floats;
    HeaderFooterSources header_footer;
    std::vector<LayoutSection> sections;  // ascending by first_block
    double dpi = 96;
    // Pair kerning from the fonts. Word processors kern only runs that ask for it, so a document
    // laid out as they lay it out turns it off.
    bool kerning = true;
};

struct LaidOutPage {
    std::vector<DisplayItem> items;
    double width = 0;
    double height = 0;
    std::uint64_t index = 0;
};

// A glyph key with its outline, or a colour key with its colour, in first-use order.
using GlyphOutlineEntry = std::pair<std::uint32_t, GlyphOutline>;
using GlyphColorEntry = std::pair<std::uint32_t, Rgba>;

struct LaidOutDocument {
    std::optional<double> body_top;
    std::optional<double> body_bottom;
    std::vector<LaidOutPage> pages;
    std::vector<UsedFont> fonts;
    std::vector<ImageEntry> images;  // header pictures, then the others shifted by the base
    std::vector<GlyphOutlineEntry> glyph_outlines;
    std::vector<GlyphColorEntry> glyph_colors;
    std::vector<std::pair<std::uint32_t, CellTextStyle>> cell_text_styles;  // always empty here
    // The document asked for more pages than a layout makes: the pages stop there.
    bool cut = false;
};

}  // namespace ondrel::render

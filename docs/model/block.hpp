#pragma once
// Blocks of the word-processor model: the body, each header and footer, each table cell and the
// editable content of a content control are lists of Block. Blocks nest through table cells and
// through RawXml::content_blocks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docs/model/formatting.hpp"
#include "docs/model/image.hpp"
#include "docs/model/run.hpp"

namespace ondrel::docs {

struct Block;

enum class RawXmlKind : std::uint8_t {
    SmartArt, Chart, Shape, ComplexField, OleObject, AnchoredImage, Math, LegacyFormField,
    TextBox, SmartTag, ContentControl, Unknown,
};

enum class ListKind : std::uint8_t { Bullet, Numbered };

enum class VMerge : std::uint8_t { Restart, Continue };

struct DropCapConfig {
    std::uint8_t lines = 0;

    bool operator==(const DropCapConfig&) const = default;
};

// A bookmark start carries the name; an end only the id it closes.
struct BookmarkStart {
    std::uint32_t id = 0;
    std::string name;

    bool operator==(const BookmarkStart&) const = default;
};

struct BookmarkEnd {
    std::uint32_t id = 0;

    bool operator==(const BookmarkEnd&) const = default;
};

using BookmarkBoundary = std::variant<BookmarkStart, BookmarkEnd>;

struct BookmarkMarker {
    BookmarkBoundary boundary;
    // The position in the owner's runs at which the marker stands (runs.size() after the last run).
    std::uint64_t run_index = 0;

    bool operator==(const BookmarkMarker&) const = default;
};

struct Paragraph {
    std::vector<Run> runs;
    std::optional<ParagraphAlignment> alignment;
    std::optional<std::string> caption_label;
    std::optional<DropCapConfig> drop_cap;
    std::optional<Indent> indent;
    std::optional<std::uint32_t> line_spacing_twips;
    std::optional<std::uint32_t> space_before_twips;
    std::optional<std::uint32_t> space_after_twips;
    std::optional<ParagraphBorders> borders;
    std::optional<Shading> shading;
    std::vector<TabStop> tab_stops;
    std::optional<std::string> style_id;
    std::vector<BookmarkMarker> bookmarks;
    std::optional<std::string> ppr_extras_xml;
    std::optional<bool> rtl;

    bool operator==(const Paragraph&) const = default;
};

struct Heading {
    std::uint8_t level = 0;  // 1 to 6 in documents the reader builds
    std::vector<Run> runs;
    std::optional<ParagraphAlignment> alignment;
    std::optional<std::string> style_id;
    std::optional<std::string> ppr_extras_xml;
    std::vector<BookmarkMarker> bookmarks;
    std::optional<bool> rtl;

    bool operator==(const Heading&) const = default;
};

struct ListItem {
    std::vector<Run> runs;
    std::uint8_t level = 0;  // w:ilvl, from 0
    std::optional<std::string> ppr_extras_xml;
    std::vector<BookmarkMarker> bookmarks;
    std::optional<std::uint32_t> space_before_twips;
    std::optional<std::uint32_t> space_after_twips;
    std::optional<std::uint32_t> line_spacing_twips;
    std::optional<std::string> style_id;

    bool operator==(const ListItem&) const = default;
};

struct List {
    ListKind kind = ListKind::Bullet;
    std::vector<ListItem> items;
    std::optional<std::uint64_t> num_id;  // a key of Document::numbering

    bool operator==(const List&) const = default;
};

struct CellMarginsTwips {
    std::optional<std::uint32_t> top;
    std::optional<std::uint32_t> bottom;
    std::optional<std::uint32_t> left;
    std::optional<std::uint32_t> right;

    bool operator==(const CellMarginsTwips&) const = default;
};

struct TableBorders {
    std::optional<BorderProperties> top;
    std::optional<BorderProperties> bottom;
    std::optional<BorderProperties> left;
    std::optional<BorderProperties> right;
    std::optional<BorderProperties> inside_h;
    std::optional<BorderProperties> inside_v;

    bool operator==(const TableBorders&) const = default;
};

struct TableCellBorders {
    std::optional<BorderProperties> top;
    std::optional<BorderProperties> bottom;
    std::optional<BorderProperties> left;
    std::optional<BorderProperties> right;

    bool operator==(const TableCellBorders&) const = default;
};

// Recursive records (they hold block lists) compare out of line, where Block is complete.
struct TableCell {
    std::vector<Block> blocks;
    std::optional<std::uint32_t> grid_span;
    std::optional<VMerge> v_merge;
    std::optional<std::uint32_t> width_twips;
    std::optional<TableCellBorders> borders;
    // The cell's fill colour (w:shd w:fill without leading '#'); the cell's shading travels as this
    // one text, which is all the reader keeps and the writer uses.
    std::optional<std::string> shading;
    std::optional<std::string> raw_tc_pr_extras_xml;
    std::optional<std::string> raw_sdt_wrapper_xml;

    bool operator==(const TableCell&) const;
};

struct TableRow {
    std::vector<TableCell> cells;
    std::optional<std::string> raw_tr_pr_xml;
    std::optional<std::string> raw_sdt_wrapper_xml;

    bool operator==(const TableRow&) const;
};

struct Table {
    std::vector<TableRow> rows;
    std::optional<std::string> raw_tbl_pr_xml;
    std::optional<std::string> raw_tbl_grid_xml;
    std::optional<CellMarginsTwips> cell_margins_twips;
    std::optional<TableBorders> borders;

    bool operator==(const Table&) const;
};

// An element of the body that the model does not represent, kept as its XML.
struct RawXml {
    std::string content;
    RawXmlKind kind = RawXmlKind::SmartArt;
    std::optional<RawXmlImageRef> image_ref;
    std::optional<AnchorWrap> wrap;
    // The editable blocks read from inside a content control (kind ContentControl).
    std::optional<std::vector<Block>> content_blocks;

    bool operator==(const RawXml&) const;
};

struct PageBreak {
    bool operator==(const PageBreak&) const = default;
};

struct SectionBreak {
    std::optional<std::string> sect_pr_xml;  // the w:sectPr that ends the section, raw

    bool operator==(const SectionBreak&) const = default;
};

struct TocEntry {
    std::string text;
    std::uint8_t level = 0;
    std::string anchor;

    bool operator==(const TocEntry&) const = default;
};

struct TofEntry {
    std::string text;
    std::string anchor;

    bool operator==(const TofEntry&) const = default;
};

struct TableOfContents {
    std::vector<TocEntry> entries;

    bool operator==(const TableOfContents&) const = default;
};

struct TableOfFigures {
    std::string label;
    std::vector<TofEntry> entries;

    bool operator==(const TableOfFigures&) const = default;
};

// The alternatives stand in declaration order; the index is the variant's position.
struct Block {
    using Value = std::variant<Paragraph, Heading, List, Table, Image, RawXml, PageBreak,
                               SectionBreak, TableOfContents, TableOfFigures>;
    Value value;

    bool operator==(const Block&) const;
};

// The tag text of each alternative, by variant index.
inline constexpr std::string_view kBlockTags[] = {
    "paragraph", "heading",       "list",          "table",             "image",
    "raw_xml",   "page_break",    "section_break", "table_of_contents", "table_of_figures",
};
static_assert(std::size(kBlockTags) == std::variant_size_v<Block::Value>);

inline std::string_view block_tag(const Block& block) { return kBlockTags[block.value.index()]; }

}  // namespace ondrel::docs

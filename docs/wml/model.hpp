#pragma once
// The object-model view of a WordprocessingML package: the tree that the package reader builds
// from word/document.xml (with numbering, headers, footers and relationships) and that the
// package builder serialises. It mirrors the XML closely and interprets nothing beyond what the
// element and attribute names say; turning it into the word-processor model is the DOCX
// reader's business, and building it from that model the writer's.
//
// Conventions:
// - Values the file may omit are optional; integers that the file writes as text are parsed as
//   decimal (optional sign) and saturate at the 64-bit bounds, a value that is no whole number
//   reads as absent.
// - Toggle properties (w:b, w:i, w:strike, ...) read as their value: a bare element or one with
//   w:val "1", "true" or "on" is true; "0", "false", "off" and "none" are false.
// - Texts are the decoded attribute and character data (entities resolved), in UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::docs::wml {

using Toggle = std::optional<bool>;

struct BlockChild;
struct ParagraphChild;

// ---- runs ----------------------------------------------------------------------------------

struct RunProperties {
    std::optional<std::string> style;        // w:rStyle
    std::optional<std::int64_t> size;        // w:sz, half-points
    std::optional<std::int64_t> size_cs;     // w:szCs
    std::optional<std::string> color;        // w:color w:val
    std::optional<std::string> font_ascii;   // w:rFonts w:ascii
    std::optional<std::string> font_h_ansi;  // w:rFonts w:hAnsi
    std::optional<std::string> highlight;    // w:highlight w:val
    std::optional<std::string> vert_align;   // w:vertAlign w:val
    Toggle bold;                             // w:b
    Toggle bold_cs;                          // w:bCs
    Toggle italic;                           // w:i
    Toggle italic_cs;                        // w:iCs
    std::optional<std::string> underline;    // w:u w:val; a w:u without w:val reads as ""
    Toggle strike;                           // w:strike

    bool operator==(const RunProperties&) const = default;
};

struct Text {
    std::string text;  // w:t
    bool operator==(const Text&) const = default;
};

struct DeletedText {
    std::string text;  // w:delText
    bool operator==(const DeletedText&) const = default;
};

struct Tab {
    bool operator==(const Tab&) const = default;
};

// w:br; a missing or unknown w:type is a text-wrapping (line) break.
enum class BreakType : std::uint8_t { TextWrapping, Page, Column };

struct Break {
    BreakType type = BreakType::TextWrapping;
    bool operator==(const Break&) const = default;
};

struct Symbol {
    std::string font;       // w:sym w:font
    std::string char_code;  // w:sym w:char, hexadecimal as written
    bool operator==(const Symbol&) const = default;
};

// The wrapping of an anchored drawing, by its wrap element.
enum class AnchorWrapType : std::uint8_t { None, Square, Tight, Through, TopAndBottom };

// One axis of an anchor position: an offset (EMU) or an alignment, relative to a frame.
struct AnchorAxis {
    std::string relative_from;          // relativeFrom
    std::optional<std::int64_t> offset;  // wp:posOffset
    std::optional<std::string> align;    // wp:align

    bool operator==(const AnchorAxis&) const = default;
};

struct Anchor {
    AnchorAxis horizontal;  // wp:positionH
    AnchorAxis vertical;    // wp:positionV
    bool behind_doc = false;
    std::int64_t dist_t = 0;
    std::int64_t dist_b = 0;
    std::int64_t dist_l = 0;
    std::int64_t dist_r = 0;
    AnchorWrapType wrap = AnchorWrapType::None;

    bool operator==(const Anchor&) const = default;
};

// A drawing in a run. Only pictures (pic:pic) carry a relationship id; other graphics (charts,
// shapes, diagrams) leave it absent.
struct Drawing {
    std::optional<std::string> picture_rel_id;  // r:embed of the picture's a:blip
    std::uint64_t width_emu = 0;                // wp:extent cx
    std::uint64_t height_emu = 0;               // wp:extent cy
    std::optional<Anchor> anchor;               // absent: an inline drawing
    std::uint32_t id = 0;                       // wp:docPr id
    std::string name;                           // wp:docPr name
    std::optional<std::string> description;     // wp:docPr descr
    std::optional<std::string> title;           // wp:docPr title

    bool operator==(const Drawing&) const = default;
};

// A run child that none of the kinds above describes (field characters, instruction text, note
// references, positional tabs, pictures in VML, ...), by its qualified name.
struct OtherRunChild {
    std::string name;
    bool operator==(const OtherRunChild&) const = default;
};

using RunChild = std::variant<Text, DeletedText, Tab, Break, Symbol, Drawing, OtherRunChild>;

struct Run {
    RunProperties properties;
    std::vector<RunChild> children;

    bool operator==(const Run&) const = default;
};

// ---- paragraphs ----------------------------------------------------------------------------

struct Indentation {
    std::optional<std::int64_t> start;       // w:start, else w:left
    std::optional<std::int64_t> end;         // w:end, else w:right
    std::optional<std::int64_t> first_line;  // w:firstLine
    std::optional<std::int64_t> hanging;     // w:hanging (wins over w:firstLine)

    bool operator==(const Indentation&) const = default;
};

struct Spacing {
    std::optional<std::int64_t> before;     // w:before
    std::optional<std::int64_t> after;      // w:after
    std::optional<std::int64_t> line;       // w:line
    std::optional<std::string> line_rule;   // w:lineRule

    bool operator==(const Spacing&) const = default;
};

struct NumberingReference {
    std::optional<std::int64_t> num_id;  // w:numId
    std::optional<std::int64_t> level;   // w:ilvl

    bool operator==(const NumberingReference&) const = default;
};

enum class HeaderFooterType : std::uint8_t { Default, First, Even };

struct HeaderFooterReference {
    HeaderFooterType type = HeaderFooterType::Default;  // w:type; missing counts as default
    std::string rel_id;                                 // r:id

    bool operator==(const HeaderFooterReference&) const = default;
};

struct PageSize {
    std::int64_t width = 0;   // w:w, twips
    std::int64_t height = 0;  // w:h
    bool landscape = false;   // w:orient="landscape"

    bool operator==(const PageSize&) const = default;
};

struct PageMargins {
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    std::int64_t left = 0;
    std::int64_t header = 0;
    std::int64_t footer = 0;
    std::int64_t gutter = 0;

    bool operator==(const PageMargins&) const = default;
};

struct SectionProperties {
    std::vector<HeaderFooterReference> headers;
    std::vector<HeaderFooterReference> footers;
    std::optional<std::string> section_type;  // w:type w:val
    std::optional<PageSize> page_size;
    std::optional<PageMargins> margins;
    std::optional<std::int64_t> columns;       // w:cols w:num
    std::optional<std::int64_t> column_space;  // w:cols w:space
    Toggle title_page;                         // w:titlePg

    bool operator==(const SectionProperties&) const = default;
};

struct ParagraphProperties {
    std::optional<std::string> style;          // w:pStyle
    std::optional<std::string> justification;  // w:jc w:val
    std::optional<Indentation> indentation;    // w:ind
    std::optional<Spacing> spacing;            // w:spacing
    std::optional<NumberingReference> numbering;  // w:numPr
    std::optional<SectionProperties> section;  // w:sectPr: the paragraph ends a section

    bool operator==(const ParagraphProperties&) const = default;
};

struct Insertion {
    std::string id;                  // w:id as written
    std::string author;              // w:author ("" when missing)
    std::optional<std::string> date; // w:date
    std::vector<ParagraphChild> children;

    bool operator==(const Insertion&) const;
};

struct Deletion {
    std::string id;
    std::string author;
    std::optional<std::string> date;
    std::vector<ParagraphChild> children;

    bool operator==(const Deletion&) const;
};

struct Hyperlink {
    std::optional<std::string> rel_id;  // r:id
    std::optional<std::string> anchor;  // w:anchor
    // The relationship target that r:id names in the part's relationships, as written there;
    // empty when the part has no such relationship.
    std::string target;
    std::vector<ParagraphChild> children;

    bool operator==(const Hyperlink&) const;
};

struct BookmarkStart {
    std::uint32_t id = 0;  // w:id; an id that is no 32-bit unsigned number reads as 0
    std::string name;
    bool operator==(const BookmarkStart&) const = default;
};

struct BookmarkEnd {
    std::uint32_t id = 0;
    bool operator==(const BookmarkEnd&) const = default;
};

struct CommentRangeStart {
    std::string id;
    bool operator==(const CommentRangeStart&) const = default;
};

struct CommentRangeEnd {
    std::string id;
    bool operator==(const CommentRangeEnd&) const = default;
};

// A paragraph child that none of the kinds above describes (w:fldSimple, w:smartTag, w:sdt,
// m:oMath, w:proofErr, ...), by its qualified name.
struct OtherInline {
    std::string name;
    bool operator==(const OtherInline&) const = default;
};

struct ParagraphChild {
    using Value = std::variant<Run, Insertion, Deletion, Hyperlink, BookmarkStart, BookmarkEnd,
                               CommentRangeStart, CommentRangeEnd, OtherInline>;
    Value value;
    bool operator==(const ParagraphChild&) const;
};

struct Paragraph {
    ParagraphProperties properties;
    std::vector<ParagraphChild> children;
    bool operator==(const Paragraph&) const;
};

// ---- tables and content controls -----------------------------------------------------------

// A border line (w:top, w:left, ... of w:tcBorders).
struct Border {
    std::optional<std::string> style;   // w:val
    std::optional<std::int64_t> size;   // w:sz, eighths of a point
    std::optional<std::string> color;   // w:color
    std::optional<std::int64_t> space;  // w:space, points

    bool operator==(const Border&) const = default;
};

struct CellBorders {
    std::optional<Border> top;
    std::optional<Border> left;  // w:left or w:start
    std::optional<Border> bottom;
    std::optional<Border> right;  // w:right or w:end

    bool operator==(const CellBorders&) const = default;
};

struct CellShading {
    std::optional<std::string> pattern;  // w:val
    std::optional<std::string> color;    // w:color
    std::optional<std::string> fill;     // w:fill

    bool operator==(const CellShading&) const = default;
};

struct TableWidth {
    std::int64_t width = 0;  // w:w
    std::string type;        // w:type ("dxa", "pct", "auto", ...)

    bool operator==(const TableWidth&) const = default;
};

struct TableCellProperties {
    std::optional<TableWidth> width;     // w:tcW
    std::optional<std::int64_t> grid_span;
    // w:vMerge w:val: "restart" or "continue"; a w:vMerge without w:val continues the merge.
    std::optional<std::string> vertical_merge;
    std::optional<CellBorders> borders;  // w:tcBorders
    std::optional<CellShading> shading;  // w:shd

    bool operator==(const TableCellProperties&) const = default;
};

struct TableCell {
    TableCellProperties properties;
    std::vector<BlockChild> content;
    bool operator==(const TableCell&) const;
};

// Rows and cells that a content control wraps are given as ordinary rows and cells: the wrapper
// itself belongs to the raw XML of the table.
struct TableRow {
    std::vector<TableCell> cells;
    bool operator==(const TableRow&) const;
};

struct Table {
    std::optional<std::string> style;  // w:tblStyle
    std::vector<std::int64_t> grid;    // w:gridCol w:w, in order
    std::vector<TableRow> rows;
    bool operator==(const Table&) const;
};

struct SdtProperties {
    std::optional<std::string> tag;               // w:tag w:val
    std::optional<std::string> alias;             // w:alias w:val
    std::optional<std::string> doc_part_gallery;  // w:docPartObj/w:docPartGallery w:val

    bool operator==(const SdtProperties&) const = default;
};

// A block-level content control. Its content is given here only; the paragraphs and tables
// inside it do not appear again among the children that follow it.
struct StructuredDocumentTag {
    SdtProperties properties;
    std::vector<BlockChild> content;  // w:sdtContent
    bool operator==(const StructuredDocumentTag&) const;

    // A table of contents is a content control whose document-part gallery says so.
    bool is_table_of_contents() const;
};

// A body (or cell, header, footer) child that is none of the kinds above (w:customXml,
// w:altChunk, m:oMathPara, w:moveFrom blocks, ...), by its qualified name.
struct OtherBlock {
    std::string name;
    bool operator==(const OtherBlock&) const = default;
};

struct BlockChild {
    using Value = std::variant<Paragraph, Table, StructuredDocumentTag, OtherBlock>;
    Value value;
    bool operator==(const BlockChild&) const;
};

// ---- numbering -----------------------------------------------------------------------------

// w:suff; a missing w:suff is a tab.
enum class LevelSuffix : std::uint8_t { Tab, Space, Nothing };

struct NumberingLevel {
    std::int64_t level = 0;                    // w:ilvl
    std::optional<std::int64_t> start;         // w:start
    std::optional<std::string> format;         // w:numFmt
    std::optional<std::string> text;           // w:lvlText
    std::optional<std::string> justification;  // w:lvlJc
    std::optional<Indentation> indentation;    // w:pPr/w:ind
    LevelSuffix suffix = LevelSuffix::Tab;
    std::optional<std::int64_t> restart;        // w:lvlRestart
    std::optional<std::string> paragraph_style;  // w:pStyle
    RunProperties run_properties;                // w:rPr: the label's font (a Symbol bullet)

    bool operator==(const NumberingLevel&) const = default;
};

struct AbstractNumbering {
    std::int64_t id = 0;  // w:abstractNumId
    std::vector<NumberingLevel> levels;
    bool operator==(const AbstractNumbering&) const = default;
};

struct NumberingInstance {
    std::int64_t id = 0;           // w:numId
    std::int64_t abstract_id = 0;  // w:abstractNumId w:val
    bool operator==(const NumberingInstance&) const = default;
};

struct Numbering {
    std::vector<AbstractNumbering> abstract_numberings;
    std::vector<NumberingInstance> instances;
    bool operator==(const Numbering&) const = default;
};

// ---- styles --------------------------------------------------------------------------------

// w:type of a style; a missing or unknown type is a paragraph style.
enum class StyleType : std::uint8_t { Paragraph, Character, Table, Numbering };

// A style definition of the styles part, with the paragraph and run properties the tree models.
struct Style {
    StyleType type = StyleType::Paragraph;
    std::string id;                       // w:styleId
    std::optional<std::string> name;      // w:name w:val
    std::optional<std::string> based_on;  // w:basedOn w:val
    std::optional<std::string> next;      // w:next w:val
    bool is_default = false;              // w:default
    ParagraphProperties paragraph;        // w:pPr (a style's pPr ends no section)
    RunProperties run;                    // w:rPr

    bool operator==(const Style&) const = default;
};

// ---- package -------------------------------------------------------------------------------

enum class TargetMode : std::uint8_t { Internal, External };

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // as written
    TargetMode mode = TargetMode::Internal;
    bool operator==(const Relationship&) const = default;
};

// A header or footer part.
struct HeaderFooter {
    std::string part_name;  // e.g. "word/header1.xml"
    std::vector<BlockChild> content;
    bool operator==(const HeaderFooter&) const;
};

struct Body {
    std::vector<BlockChild> children;
    std::optional<SectionProperties> section;  // the body's own w:sectPr (the last section)
    bool operator==(const Body&) const;
};

}  // namespace ondrel::docs::wml

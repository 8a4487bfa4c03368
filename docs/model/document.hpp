#pragma once
// The word-processor document: the root record that the DOCX reader builds, the front end edits
// (as JSON) and the writer and save passes turn back into a package, with its sections, page
// setup and document-wide settings.
//
// Field order is the key order of the document's JSON form; member initialisers are what a
// missing key reads as. Equality is exact, field by field.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/model/formatting.hpp"
#include "docs/model/run.hpp"
#include "docs/model/styles.hpp"
#include "ooxml/core_properties_edit.hpp"

namespace ondrel::docs {

enum class HeaderFooterKind : std::uint8_t { Default, First, Even };

enum class PageOrientation : std::uint8_t { Portrait, Landscape };

enum class SectionStart : std::uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };

enum class PageBorderOffset : std::uint8_t { Page, Text };

enum class LineNumberRestart : std::uint8_t { Continuous, NewPage, NewSection };

// The standard's w:edit values.
enum class ProtectionEdit : std::uint8_t { ReadOnly, Comments, TrackedChanges, Forms };

enum class BibType : std::uint8_t { Book, Article, Website, Other };

struct HeaderFooterVariants {
    std::vector<Block> default_;  // "default" in the JSON form
    std::vector<Block> first;
    std::vector<Block> even;

    bool operator==(const HeaderFooterVariants&) const;
};

struct SectionHeaderFooter {
    HeaderFooterKind kind = HeaderFooterKind::Default;
    std::string rid;
    std::string target;  // empty when the file gives none

    bool operator==(const SectionHeaderFooter&) const = default;
};

struct PageSize {
    std::int32_t width_twips = 0;
    std::int32_t height_twips = 0;

    bool operator==(const PageSize&) const = default;
};

struct PageMargins {
    std::int32_t top_twips = 0;
    std::int32_t right_twips = 0;
    std::int32_t bottom_twips = 0;
    std::int32_t left_twips = 0;
    std::int32_t header_twips = 0;
    std::int32_t footer_twips = 0;
    std::int32_t gutter_twips = 0;

    bool operator==(const PageMargins&) const = default;
};

struct PageBorderEdge {
    BorderStyle style;
    std::uint32_t width_eighths_pt = 0;
    std::string color;
    std::uint8_t space = 0;   // points
    std::string extra_attrs;  // further attributes of the edge element, raw

    bool operator==(const PageBorderEdge&) const = default;
};

struct PageBorders {
    std::optional<PageBorderEdge> top;
    std::optional<PageBorderEdge> bottom;
    std::optional<PageBorderEdge> left;
    std::optional<PageBorderEdge> right;
    PageBorderOffset offset_from = PageBorderOffset::Page;
    std::string extra_attrs;  // further attributes of w:pgBorders, raw

    bool operator==(const PageBorders&) const = default;
};

struct LineNumbering {
    std::uint32_t count_by = 0;
    std::uint32_t start = 0;
    std::optional<std::int32_t> distance_twips;
    LineNumberRestart restart = LineNumberRestart::Continuous;

    bool operator==(const LineNumbering&) const = default;
};

struct ColumnDef {
    std::int32_t width_twips = 0;
    std::int32_t space_twips = 0;

    bool operator==(const ColumnDef&) const = default;
};

struct ColumnsLayout {
    std::uint32_t count = 0;
    std::int32_t space_twips = 0;
    bool separator = false;
    bool equal_width_explicit_false = false;
    std::vector<ColumnDef> cols;

    bool operator==(const ColumnsLayout&) const = default;
};

// Page setup of a section. The defaults are an A4 portrait page with the usual margins.
struct SectionProperties {
    PageSize page_size{11906, 16838};
    PageMargins margins{1440, 1800, 1440, 1800, 720, 720, 0};
    PageOrientation orientation = PageOrientation::Portrait;
    std::uint32_t columns = 1;
    bool title_pg = false;
    std::optional<PageBorders> page_borders;
    std::optional<LineNumbering> line_numbering;
    std::optional<ColumnsLayout> columns_layout;
    std::optional<std::string> page_size_raw_xml;
    std::optional<std::string> page_margin_raw_xml;
    std::optional<std::string> page_num_type_raw_xml;
    std::optional<std::string> doc_grid_raw_xml;
    std::optional<SectionStart> section_start;

    bool operator==(const SectionProperties&) const = default;
};

// A section that names no properties has no column count at all (0, which the writer treats as
// one column), unlike SectionProperties on its own.
inline SectionProperties section_properties_without_columns() {
    SectionProperties properties;
    properties.columns = 0;
    return properties;
}

struct Section {
    SectionProperties properties = section_properties_without_columns();
    std::vector<SectionHeaderFooter> headers;
    std::vector<SectionHeaderFooter> footers;

    bool operator==(const Section&) const = default;
};

struct WatermarkStyle {
    std::optional<std::string> font_family;
    std::optional<std::string> color;
    std::optional<std::uint8_t> opacity_pct;
    bool horizontal = false;

    bool operator==(const WatermarkStyle&) const = default;
};

struct DocumentProtection {
    ProtectionEdit edit = ProtectionEdit::ReadOnly;
    bool enforced = false;
    std::string raw_attrs;  // the element's other attributes, raw, written back verbatim
    // A password the front end asks the save to set; never sent back to it.
    std::optional<std::string> set_password;

    bool operator==(const DocumentProtection&) const = default;
};

struct DocumentHyphenation {
    bool auto_hyphenation = false;
    std::optional<std::int32_t> hyphenation_zone_twips;
    bool do_not_hyphenate_caps = false;
    bool auto_hyphenation_present = false;
    bool do_not_hyphenate_caps_present = false;

    bool operator==(const DocumentHyphenation&) const = default;
};

struct CustomXmlEntry {
    std::string path;
    std::uint64_t byte_size = 0;

    bool operator==(const CustomXmlEntry&) const = default;
};

// Each present field is a new value for that core property, applied on save: the edit that the
// package writer applies, one type for the word processor and the spreadsheet.
using CorePropertiesEdit = ooxml::CorePropertiesEdit;

struct BibEntry {
    std::string id;
    BibType type = BibType::Book;
    std::string authors;
    std::string year;
    std::string title;
    std::optional<std::string> publisher;

    bool operator==(const BibEntry&) const = default;
};

// A tracked formatting change kept as raw XML with its position.
struct FormatChangeAnchor {
    std::uint64_t paragraph_index = 0;
    std::optional<std::uint64_t> run_index;  // absent for a paragraph-property change
    std::string author;
    std::optional<std::string> timestamp_utc;
    std::string raw_xml;  // the w:rPrChange or w:pPrChange element as read

    bool operator==(const FormatChangeAnchor&) const = default;
};

struct Document {
    std::vector<Block> blocks;
    std::vector<Block> headers;
    std::vector<Block> footers;
    HeaderFooterVariants header_variants;
    HeaderFooterVariants footer_variants;
    std::vector<Comment> comments;
    std::vector<Footnote> footnotes;
    bool footnotes_dirty = false;
    std::optional<std::string> watermark;
    std::optional<WatermarkStyle> watermark_style;
    std::uint32_t columns = 1;
    std::vector<BibEntry> bibliography;
    std::vector<Endnote> endnotes;
    bool endnotes_dirty = false;
    std::vector<Section> sections;
    std::vector<CustomXmlEntry> custom_xml_entries;
    std::vector<StyleDefinition> styles;
    std::optional<StylesPreamble> styles_preamble;
    std::optional<DocDefaults> doc_defaults;
    StyleCascade style_cascade;
    NumberingTable numbering;
    std::optional<DocumentProtection> protection;
    std::optional<DocumentHyphenation> hyphenation;
    std::optional<std::string> page_background;
    std::vector<FormatChangeAnchor> format_changes;
    bool even_and_odd_headers = false;
    bool read_only_recommended = false;
    bool remove_personal_data = false;
    std::optional<CorePropertiesEdit> core_properties;

    bool operator==(const Document&) const;
};

}  // namespace ondrel::docs

#pragma once
// A word-processor document's body as the page layout's blocks: paragraphs, headings, runs,
// pictures, lists, tables and breaks become render-input paragraphs, pictures and tables, and
// every property the layout cannot draw is recorded once as a divergence code, in the order it
// was first met, so that the export can tell the user what the PDF leaves out. Lengths go from
// twips, half-points and EMU to pixels at the context's dpi (one twip is 635 EMU).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/block.hpp"
#include "render/layout/document_records.hpp"
#include "render/textlayout/list_labels.hpp"

namespace ondrel::app::pdf_engine {

enum class DocDivergence : std::uint8_t {
    TextAsOutlines = 0,
    UncompressedContent = 1,
    UnmappedBlock = 2,
    FontSubstituted = 3,
    FontUnresolved = 4,
    DefaultPageGeometry = 5,
    HeadersFootersUnmapped = 6,
    ParagraphPropertiesUnmapped = 7,
    RunPropertiesUnmapped = 8,
    RevisionAsPlainText = 9,
    TableStructureUnmapped = 10,
    ListNumberingIgnored = 11,
    ImageWrapIgnored = 12,
    DocumentFeatureUnpainted = 13,
};

// The name under which the export reports a code.
std::string_view doc_divergence_name(DocDivergence code);

struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontRequest&) const = default;
};

// The state of one conversion; lives for one export.
struct DocRenderContext {
    std::string default_family = "Calibri";
    double default_size_px = 139700.0 / 9525.0;  // 11 pt
    double dpi = 96.0;
    std::vector<FontRequest> font_requests;
    std::vector<DocDivergence> divergences;  // each code once, in first-recorded order
    render::NumberingState list_counters;
    unsigned depth = 0;        // raw-XML content and table cells being converted
    unsigned list_serial = 0;  // last number given to a list without a numbering id
    bool multi_section = false;
    // The document defaults' space after and automatic line spacing, for paragraphs and list
    // items that give none of their own.
    std::optional<std::uint32_t> default_after_twips;
    std::optional<std::uint32_t> default_line_twips;

    double emu_per_px() const { return 914400.0 / dpi; }
    void record(DocDivergence code);
    bool has(DocDivergence code) const;
};

// Raw-XML content and table cells nest at most this deep; deeper content is dropped.
inline constexpr unsigned max_raw_xml_depth = 7;
inline constexpr unsigned max_cell_depth = 8;

// Appends the layout blocks of one model block (none, one, or several for a list).
void convert_block(DocRenderContext& ctx, const docs::Block& block, std::vector<render::LayoutBlock>& out);

// A paragraph or heading block as one paragraph; any other block gives none.
std::optional<render::ParagraphInput> convert_paragraph_block(DocRenderContext& ctx, const docs::Block& block);

render::ParagraphInput runs_to_paragraph(DocRenderContext& ctx, const std::vector<docs::Run>& runs,
                                         std::optional<docs::ParagraphAlignment> align, double size_px,
                                         bool heading);

// Adds a request unless one with the same family (ASCII case ignored), bold and italic exists.
void request_font(DocRenderContext& ctx, const std::string& family, bool bold, bool italic);

// "RRGGBB" with any number of leading "#" and surrounding white space; opaque.
std::optional<render::Rgba> parse_hex_color(std::string_view text);

// The double-quoted value of `attribute` on the first `element` of `xml`.
std::optional<std::string> first_element_attr(std::string_view xml, std::string_view element,
                                              std::string_view attribute);

// The first of `candidates` present on the first w:ind element, as a signed 32-bit number (0 when
// it does not parse or none is present).
std::int32_t read_indent_attr(std::string_view xml, std::initializer_list<std::string_view> candidates);

// A picture placed other than in line with the text (its wrap is not drawn).
bool is_floating(const docs::Image& image);

// Twips, points and eighths of a point to pixels at the context's dpi.
double twips_to_px(const DocRenderContext& ctx, double twips);

// Spacing and line spacing a paragraph or list item carries, else the document defaults'; absent
// values leave the input as is.
void apply_spacing(const DocRenderContext& ctx, render::ParagraphInput& paragraph,
                   std::optional<std::uint32_t> before_twips, std::optional<std::uint32_t> after_twips,
                   std::optional<std::uint32_t> line_twips);

// Lists and tables (document_lists_tables.cpp).
std::vector<render::ParagraphInput> convert_list(DocRenderContext& ctx, const docs::List& list);
std::vector<render::LayoutTableRow> convert_table(DocRenderContext& ctx, const docs::Table& table);
std::optional<render::CellMargins> table_cell_margins(const DocRenderContext& ctx, const docs::Table& table);

}  // namespace ondrel::app::pdf_engine

#pragma once
// Reconstruction of a PDF import: the records that pass between its steps, and the steps that turn
// one page's positioned text into visual lines (reconstrucao/linhas.cpp), put a page's lines,
// tables and images into reading order by cutting it along its empty corridors
// (reconstrucao/ordem_de_leitura.cpp, with the orderings of reconstrucao/ordenacao.cpp), turn the
// lines of a paragraph into formatted runs (reconstrucao/corridas.cpp), and the small text tests
// they share (reconstrucao/testes_de_texto.cpp). On top of them: ruled tables
// (reconstrucao/tabelas.cpp), running headers, footers and page numbers (reconstrucao/texto_corrido.cpp),
// paragraphs and lists (reconstrucao/blocos.cpp), heading and list levels with split paragraphs
// joined (reconstrucao/niveis.cpp), and the whole pipeline (reconstrucao/pipeline.cpp).
//
// Geometry is in 32-bit reals, points from the top-left corner of the page box, y downwards. Every
// ordering of positions is stable and compares reals by the IEEE 754 total order of f32, so a NaN
// or a negative zero from a damaged file gives one defined order instead of an invalid comparator.
// The steps themselves never fail; only the pipeline checks the import's deadline, page by page
// in each step, so that a hostile file cannot keep an import busy past its time budget.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "docs/pdf/tipos.hpp"

namespace ondrel::docs::pdf {

// ---- Records --------------------------------------------------------------------------------

// A positioned piece of text is the page content's run (`left` and `right` are its x0 and x1); a
// straight line drawn on the page is the page content's `RuleSegment`.
using TextFragment = PdfTextRun;

// The rules of a ruled table: x of its vertical rules and y of its horizontal rules, each ascending,
// at least two of each.
struct TableFrame {
    std::vector<float> column_edges;
    std::vector<float> row_edges;
    bool operator==(const TableFrame&) const = default;
};

// One visual line: fragments left to right, the box around them, and the baseline and size of its
// dominant fragment (the one with the most characters, the leftmost among equals).
struct TextLine {
    std::vector<TextFragment> fragments;
    float x0 = 0, x1 = 0, top = 0, bottom = 0, baseline = 0, size = 0;
};

// One page as the later steps of the reconstruction see it.
struct PageLayout {
    std::vector<TextLine> lines;
    std::vector<TableFrame> frames;
    float page_height = 0;
    std::vector<TextFragment> table_fragments;  // those whose centre lies inside a frame
};

struct ImageBox {
    float x0 = 0, x1 = 0, top = 0, bottom = 0;
};

// One element of a page handed to the reading-order segmentation.
struct LayoutItem {
    struct Table {
        TableFrame frame;
        std::vector<TextFragment> fragments;  // their centre lies strictly inside the frame's box
    };
    struct Image {
        ImageBox box;
        std::size_t image_index = 0;  // position in the page's images
    };
    std::variant<TextLine, Table, Image> value;
};

// Formatted text of a paragraph, a heading, a list item or a table cell.
struct ParagraphRun {
    std::string text;
    std::string font_name;
    std::optional<std::string> color;
    float size = 0;  // to the nearest half point
    bool bold = false;
    bool italic = false;
    bool operator==(const ParagraphRun&) const = default;
};

using TableRows = std::vector<std::vector<std::vector<ParagraphRun>>>;  // rows of cells of runs

struct ImageBlock {
    std::size_t page_index = 0;
    std::size_t image_index = 0;
    float width = 0, height = 0;
};

// A block as paragraph and list assembly leaves it, before heading and list levels are known.
struct AssembledBlock {
    struct Paragraph {
        std::vector<TextLine> lines;
    };
    struct ListItem {
        std::vector<TextLine> lines;
        float marker_x = 0;  // x0 of the first line's first fragment, the marker
        bool ordered = false;
    };
    struct Table {
        TableRows rows;
    };
    std::variant<Paragraph, ListItem, Table, ImageBlock> value;
};

// A block of the reconstructed document, in reading order.
struct ImportedBlock {
    struct Heading {
        std::uint8_t level = 1;  // 1 to 6
        std::vector<ParagraphRun> runs;
    };
    struct Paragraph {
        std::vector<ParagraphRun> runs;
    };
    struct ListItem {
        std::uint8_t level = 0;  // nesting depth, 0 to 8
        bool ordered = false;
        std::vector<ParagraphRun> runs;  // without the marker
    };
    struct Table {
        TableRows rows;
    };
    std::variant<Heading, Paragraph, ListItem, Table, ImageBlock> value;
};

// The body text size: the half-point size that carries the most characters over every fragment of
// every page (the smaller size among equal totals), 11 when there is no fragment.
float body_text_size(std::span<const PdfPageContent> pages);

// The thresholds derived from the body size.
inline float order_tolerance(float body_size) { return std::fmax(0.9f * body_size, 8.0f); }
inline float list_size_limit(float body_size) { return 1.15f * body_size; }
inline float indent_threshold(float body_size) { return 1.2f * body_size; }

// ---- Orderings --------------------------------------------------------------------------------

// IEEE 754 totalOrder of f32 on the bit patterns: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline std::int32_t total_order_key(float value) {
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}
inline bool total_less(float a, float b) { return total_order_key(a) < total_order_key(b); }

// Where an element stands for the orderings: (vertical key, horizontal key). A table's keys are
// its first row and column edges; a table without edges, which the reconstruction never makes,
// stands after everything (NaN).
std::pair<float, float> element_position_keys(const LayoutItem& item);
// Stable sorts of element indices: by top; by top, then left among equal tops.
void element_top_order(const std::vector<LayoutItem>& items, std::vector<std::size_t>& indices);
void element_reading_order(const std::vector<LayoutItem>& items, std::vector<std::size_t>& indices);
// Table frames by their first row edge, stable.
void table_candidate_order(std::vector<TableFrame>& frames);

// ---- Text tests -------------------------------------------------------------------------------

enum class ListMarkerKind : std::uint8_t { None, Bullet, Numbered };

ListMarkerKind list_marker_kind(const TextFragment& fragment);
// The block's largest line size when its 1 to 4 lines of 1 to 250 characters stand out from the
// body size; nothing otherwise.
std::optional<float> is_heading_block(std::span<const TextLine> lines, float body_size);
// Digits as '#', ASCII capitals lowered, white space dropped: the key of a repeated header.
std::string text_fingerprint(std::string_view text);
std::string join_fragment_texts(std::span<const TextFragment> fragments);
// An ASCII letter or digit, or any character Unicode classes as alphabetic or numeric.
bool is_alphanumeric_char(char32_t c);
// The last character of the text once trailing white space is removed; none for a blank text.
std::optional<char32_t> last_visible_character(std::string_view text);
// "a" to "z", or a non-ASCII character Unicode classes as lowercase.
bool is_small_letter(char32_t c);
// The sorted values, each kept when farther than `tolerance` from the last kept one.
std::vector<float> cluster_positions(std::vector<float> values, float tolerance);

// ---- Lines ------------------------------------------------------------------------------------

std::vector<TextLine> build_text_lines(std::vector<TextFragment> fragments);

// ---- Reading order ----------------------------------------------------------------------------

// Depth from which a region is no longer cut.
inline constexpr unsigned MAX_SEGMENT_DEPTH = 201;

using IntervalGap = std::pair<float, float>;
using ColumnAssignment = std::pair<std::size_t, std::uint32_t>;  // (item index, column id)

std::vector<IntervalGap> interval_gaps(std::vector<std::pair<float, float>> intervals);
bool has_column_gap(const std::vector<LayoutItem>& items, std::span<const std::size_t> indices, float threshold);
// Appends (item, column id) for every item of `region`, columns numbered in reading order from
// `counter`, which ends one past the last id used. Runs on its own stack, so any page fits.
void segment_reading_order(const std::vector<LayoutItem>& items, std::vector<std::size_t> region, float threshold,
                           std::uint32_t& counter, std::vector<ColumnAssignment>& out, unsigned depth = 0);

// ---- Paragraph runs ---------------------------------------------------------------------------

// The formatted text of a paragraph's lines, in reading order; `skip_marker` leaves out the first
// fragment of the first line (a list item's marker).
std::vector<ParagraphRun> build_paragraph_runs(std::span<const TextLine* const> lines, bool skip_marker);
std::vector<ParagraphRun> build_paragraph_runs(std::span<const TextLine> lines, bool skip_marker);

// ---- Tables -----------------------------------------------------------------------------------

// Usable ruling segments a page may have before its tables are not looked for (pairs are tested).
inline constexpr std::size_t MAX_TABLE_SEGMENTS = 20'000;
inline constexpr std::size_t MAX_COLUMN_EDGES = 64;
inline constexpr std::size_t MAX_ROW_EDGES = 2000;

// The ruled tables of a page, by their first row edge.
std::vector<TableFrame> detect_table_frames(std::span<const RuleSegment> rules);
// Whether the fragment's centre lies strictly inside the frame's outer box.
bool lies_inside_frame(const TableFrame& frame, const TextFragment& fragment);
// The frame's rows of cells, from the fragments inside it; rows without text are dropped.
TableRows fill_table_cells(const TableFrame& frame, std::span<const TextFragment> fragments);

// ---- Running headers, footers and page numbers ----------------------------------------------------

// Removes, from the top and bottom tenth of every page, the lines repeated on many pages and those
// that read as a page number.
void strip_running_text(std::vector<PageLayout>& pages);
// Whether a fingerprint with its insignificant ends trimmed reads as a page number.
bool is_page_number_text(std::string_view trimmed);

// ---- Paragraphs and lists ---------------------------------------------------------------------------

// One page's items, walked in reading order, appended to the document's blocks as paragraphs, list
// items, tables and images.
void assemble_blocks(const std::vector<LayoutItem>& items, std::span<const ColumnAssignment> order,
                     std::size_t page_index, float body_size, std::vector<AssembledBlock>& blocks);

// ---- Levels and joins -------------------------------------------------------------------------------

// The font size in half points, to the nearest integer (halves away from zero), NaN as 0.
std::int32_t half_point_key(float size);
// Headings found and levelled by their size, list items levelled by their markers' indents, and
// every block's lines turned into runs.
std::vector<ImportedBlock> finish_blocks(std::vector<AssembledBlock> blocks, float body_size);
// A paragraph that continues the sentence of the paragraph before it joins that one.
std::vector<ImportedBlock> join_split_paragraphs(std::vector<ImportedBlock> blocks);

// ---- Pipeline ---------------------------------------------------------------------------------------

// The pages' blocks in reading order; fails only when the deadline passes.
PdfResult<std::vector<ImportedBlock>> reconstruct_document(std::span<const PdfPageContent> pages,
                                                           Clock::time_point deadline);

}  // namespace ondrel::docs::pdf

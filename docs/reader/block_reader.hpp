#pragma once
// The object-model tree's paragraphs, runs, tables and content controls into the model's
// blocks. Consecutive list paragraphs of one numbering instance gather in a pending list that
// becomes one List block when a paragraph of another kind, a table, a content control or the end
// of the sequence flushes it.
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/reader_context.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::reader {

// Tables and content controls nested in each other count on one depth: a table or control at
// this depth keeps its own content but not the tables and controls nested in it.
inline constexpr std::uint32_t kMaxTableDepth = 7;

struct PendingList {
    ListKind kind = ListKind::Bullet;
    std::uint64_t num_id = 0;
    std::vector<ListItem> items;
};

// What the raw scan says of a paragraph made of inline pictures only.
struct ImageOnlyVerdict {
    enum class Kind : std::uint8_t { NoScan, NotImageOnly, ImageOnly };
    Kind kind = Kind::NoScan;
    std::optional<std::string> ppr_xml;  // the paragraph's w:pPr children, for ImageOnly
};

struct RunsRead {
    std::vector<Run> runs;
    std::vector<Image> displaced;
};

RunsRead read_run(const wml::Run& run, const ReaderContext& context, std::optional<std::string> href,
                  std::optional<Revision> revision);

void flush_pending_list(std::vector<Block>& blocks, std::optional<PendingList>& pending);

void read_paragraph(const wml::Paragraph& paragraph, const ReaderContext& context, std::vector<Block>& blocks,
                    std::optional<PendingList>& pending, const std::optional<std::string>& sect_pr_xml,
                    const ImageOnlyVerdict& verdict);
// read_paragraph, then a section break after it when the paragraph ends a section and did not
// become one itself.
void read_paragraph_with_section(const wml::Paragraph& paragraph, const ReaderContext& context,
                                 std::vector<Block>& blocks, std::optional<PendingList>& pending,
                                 std::optional<std::string> sect_pr_xml, const ImageOnlyVerdict& verdict);

struct CellProperties {
    std::optional<std::string> shading_fill;
    std::optional<TableCellBorders> borders;
    std::optional<std::uint32_t> grid_span;
    std::optional<std::uint32_t> width_twips;
    std::optional<VMerge> v_merge;
};

CellProperties read_cell_properties(const wml::TableCellProperties& properties);
std::optional<BorderProperties> read_cell_border_side(const std::optional<wml::Border>& side);

Table read_table(const wml::Table& table, const ReaderContext& context, std::uint32_t depth);
// The blocks of a content control's content; its tables are read at `depth`.
std::vector<Block> read_content_control_blocks(const wml::StructuredDocumentTag& control,
                                               const ReaderContext& context, std::uint32_t depth);

// What the raw scans of the main part tell the body walk, by top-level paragraph ordinal.
struct BodyWalkInput {
    // Paragraphs kept whole as raw XML: the walk reads nothing for them.
    std::set<std::uint64_t> preserved;
    // The raw w:sectPr of each paragraph that ends a section.
    std::map<std::uint64_t, std::string> sect_prs;
    // The pictures of each paragraph that the preserved-drawing pass places.
    std::map<std::uint64_t, std::set<std::string, std::less<>>> anchored_rel_ids;
};

// Where each body child's blocks begin and end, for the passes that put preserved XML back.
struct BodyWalkRecords {
    std::vector<std::uint64_t> paragraph_block_starts;  // by paragraph ordinal
    std::vector<std::uint64_t> paragraph_block_ends;
    std::vector<std::uint64_t> child_block_ends;  // by visited child (an open list counts as a block)
    std::vector<std::vector<Block>> content_control_block_lists;  // by block content control
};

// The body children in order into blocks. Block content controls add no block here: their
// content goes to the records, and the control comes back as raw XML afterwards.
BodyWalkRecords walk_body(const std::vector<wml::BlockChild>& children, const ReaderContext& context,
                          const BodyWalkInput& input, std::vector<Block>& blocks);

// The content type of a picture by its path's extension.
std::string image_mime_type(std::string_view path);

// The positions of the paragraph and heading blocks, in order.
std::vector<std::size_t> paragraph_block_indices(const std::vector<Block>& blocks);

}  // namespace ondrel::docs::reader

// Model cell paragraph numbering and the cell fix-ups; see cell_paragraphs.hpp.
#include "docs/reader/cell_paragraphs.hpp"

#include <algorithm>
#include <functional>

namespace ondrel::docs::reader {
namespace {

using CellVisit = std::function<void(std::uint64_t number, std::vector<Run>& runs, std::optional<std::string>& extras)>;

void walk_blocks(std::vector<Block>& blocks, std::uint64_t& number, const CellVisit& visit) {
    for (Block& block : blocks) {
        if (auto* p = std::get_if<Paragraph>(&block.value)) {
            visit(number++, p->runs, p->ppr_extras_xml);
        } else if (auto* h = std::get_if<Heading>(&block.value)) {
            visit(number++, h->runs, h->ppr_extras_xml);
        } else if (auto* list = std::get_if<List>(&block.value)) {
            for (ListItem& item : list->items) visit(number++, item.runs, item.ppr_extras_xml);
        } else if (auto* table = std::get_if<Table>(&block.value)) {
            for (TableRow& row : table->rows) {
                for (TableCell& cell : row.cells) walk_blocks(cell.blocks, number, visit);
            }
        }
    }
}

void count_blocks(const std::vector<Block>& blocks, std::uint64_t& count) {
    for (const Block& block : blocks) {
        if (std::holds_alternative<Paragraph>(block.value) || std::holds_alternative<Heading>(block.value)) {
            ++count;
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            count += list->items.size();
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) count_blocks(cell.blocks, count);
            }
        }
    }
}

// Records come in document order, so those of one number stand together.
template <class Record, class Apply>
void apply_records(std::vector<Block>& blocks, std::uint64_t& number, const std::vector<Record>& records,
                   const Apply& apply) {
    walk_blocks(blocks, number, [&](std::uint64_t n, std::vector<Run>& runs, std::optional<std::string>& extras) {
        const auto first = std::lower_bound(records.begin(), records.end(), n,
                                            [](const Record& r, std::uint64_t v) { return r.ordinal < v; });
        for (auto it = first; it != records.end() && it->ordinal == n; ++it) apply(*it, runs, extras);
    });
}

}  // namespace

void count_model_paragraphs(const std::vector<Block>& blocks, std::uint64_t& count) { count_blocks(blocks, count); }

void apply_run_extras_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                const std::vector<RunExtrasRecord>& records) {
    apply_records(blocks, number, records, [](const RunExtrasRecord& r, std::vector<Run>& runs, auto&) {
        if (r.run < runs.size()) runs[r.run].rpr_extras_xml = r.xml;
    });
}

void apply_paragraph_extras_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                      const std::vector<ParagraphExtrasRecord>& records) {
    apply_records(blocks, number, records,
                  [](const ParagraphExtrasRecord& r, auto&, std::optional<std::string>& extras) { extras = r.xml; });
}

void apply_run_shading_in_blocks(std::vector<Block>& blocks, std::uint64_t& number,
                                 const std::vector<RunShadingRecord>& records) {
    apply_records(blocks, number, records, [](const RunShadingRecord& r, std::vector<Run>& runs, auto&) {
        if (r.run < runs.size()) runs[r.run].shading = r.shading;
    });
}

std::uint64_t count_table_cell_paragraphs(const std::vector<Block>& blocks) {
    std::uint64_t count = 0;
    for (const Block& block : blocks) {
        if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) count_blocks(cell.blocks, count);
            }
        }
    }
    return count;
}

}  // namespace ondrel::docs::reader

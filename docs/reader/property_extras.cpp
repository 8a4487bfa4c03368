// Property-extras scans and fix-ups; see property_extras.hpp.
#include "docs/reader/property_extras.hpp"

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/run_rpr_extras.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/cell_paragraphs.hpp"

namespace ondrel::docs::reader {
namespace {

using passes::NameList;

constexpr NameList kListA{passes::kParagraphExtraNamesA};
constexpr NameList kListB{passes::kParagraphExtraNamesB};
constexpr NameList kListC{passes::kParagraphExtraNamesC};
constexpr NameList kRunList{passes::kRunExtraNames};
constexpr NameList kBodyLists[] = {kListA, kListB};
constexpr NameList kListLists[] = {kListA, kListB, kListC};
constexpr NameList kCellLists[] = {kListA};
constexpr NameList kRunLists[] = {kRunList};

std::vector<ParagraphExtrasRecord> paragraph_scan(const std::vector<std::string_view>& paragraphs,
                                                  std::span<const NameList> lists) {
    std::vector<ParagraphExtrasRecord> out;
    for (std::size_t ordinal = 0; ordinal < paragraphs.size(); ++ordinal) {
        if (auto xml = passes::extra_children_xml(paragraphs[ordinal], "w:pPr", lists)) {
            out.push_back({ordinal, std::move(*xml)});
        }
    }
    return out;
}

std::vector<RunExtrasRecord> run_scan(const std::vector<std::string_view>& paragraphs) {
    std::vector<RunExtrasRecord> out;
    for_each_raw_run(paragraphs, "<w:rPr", [&](std::uint64_t ordinal, std::uint64_t run, std::string_view xml) {
        if (auto extras = passes::extra_children_xml(xml, "w:rPr", kRunLists)) out.push_back({ordinal, run, std::move(*extras)});
    });
    return out;
}

void set_run_extras(Run& run, const RunExtrasRecord& record) {
    run.rtl = child_toggle(record.xml, "w:rtl");
    run.rpr_extras_xml = record.xml;
}

bool cell_counts_agree(const std::vector<Block>& blocks, std::uint64_t raw_count) {
    const std::uint64_t ast = count_table_cell_paragraphs(blocks);
    if (ast == raw_count) return true;
    log::warn(kBordersShadingLogTarget, "contagem de paragrafos de celula divergente — formatacao de run em celula NAO aplicada",
              {{"raw", raw_count}, {"ast", ast}});
    return false;
}

template <class Apply>
void for_each_cell_table(std::vector<Block>& blocks, const Apply& apply) {
    std::uint64_t number = 0;
    for (Block& block : blocks) {
        auto* table = std::get_if<Table>(&block.value);
        if (table == nullptr) continue;
        for (TableRow& row : table->rows) {
            for (TableCell& cell : row.cells) apply(cell.blocks, number);
        }
    }
}

}  // namespace

Run* body_class_run(std::vector<Block>& blocks, const std::vector<std::size_t>& indices, std::uint64_t ordinal,
                    std::uint64_t run) {
    if (ordinal >= indices.size()) return nullptr;
    Block& block = blocks[indices[ordinal]];
    std::vector<Run>* runs = nullptr;
    if (auto* p = std::get_if<Paragraph>(&block.value)) runs = &p->runs;
    if (auto* h = std::get_if<Heading>(&block.value)) runs = &h->runs;
    if (runs == nullptr || run >= runs->size()) return nullptr;
    return &(*runs)[run];
}

std::vector<ListItem*> flattened_list_items(std::vector<Block>& blocks) {
    std::vector<ListItem*> out;
    for (Block& block : blocks) {
        if (auto* list = std::get_if<List>(&block.value)) {
            for (ListItem& item : list->items) out.push_back(&item);
        }
    }
    return out;
}

std::vector<ParagraphExtrasRecord> scan_body_paragraph_extras(const RawParagraphIndex& index) {
    return paragraph_scan(index.body, kBodyLists);
}
std::vector<ParagraphExtrasRecord> scan_list_paragraph_extras(const RawParagraphIndex& index) {
    return paragraph_scan(index.list, kListLists);
}
std::vector<ParagraphExtrasRecord> scan_cell_paragraph_extras(const RawParagraphIndex& index) {
    return paragraph_scan(index.cell, kCellLists);
}
std::vector<RunExtrasRecord> scan_body_run_extras(const RawParagraphIndex& index) { return run_scan(index.body); }
std::vector<RunExtrasRecord> scan_list_run_extras(const RawParagraphIndex& index) { return run_scan(index.list); }
std::vector<RunExtrasRecord> scan_cell_run_extras(const RawParagraphIndex& index) { return run_scan(index.cell); }

void apply_paragraph_bidi_and_extras(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records) {
    const auto indices = paragraph_block_indices(blocks);
    for (const ParagraphExtrasRecord& record : records) {
        if (record.ordinal >= indices.size()) continue;
        Block& block = blocks[indices[record.ordinal]];
        if (auto* p = std::get_if<Paragraph>(&block.value)) {
            p->rtl = child_toggle(record.xml, "w:bidi");
            constexpr NameList kOnlyA[] = {kListA};
            p->ppr_extras_xml = passes::collect_listed_children(record.xml, kOnlyA);
        } else if (auto* h = std::get_if<Heading>(&block.value)) {
            h->rtl = child_toggle(record.xml, "w:bidi");
            h->ppr_extras_xml = record.xml;
        }
    }
}

void apply_body_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records) {
    const auto indices = paragraph_block_indices(blocks);
    for (const RunExtrasRecord& record : records) {
        if (Run* run = body_class_run(blocks, indices, record.ordinal, record.run)) set_run_extras(*run, record);
    }
}

void apply_list_item_styles(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records) {
    const auto items = flattened_list_items(blocks);
    for (const ParagraphExtrasRecord& record : records) {
        if (record.ordinal >= items.size()) continue;
        ListItem& item = *items[record.ordinal];
        auto style = child_w_val(record.xml, "w:pStyle");
        if (style && (style->empty() || text::equals_ignoring_ascii_case(*style, "normal"))) style.reset();
        item.style_id = std::move(style);
        item.ppr_extras_xml = record.xml;
    }
}

void apply_list_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records) {
    const auto items = flattened_list_items(blocks);
    for (const RunExtrasRecord& record : records) {
        if (record.ordinal >= items.size()) continue;
        ListItem& item = *items[record.ordinal];
        if (record.run < item.runs.size()) set_run_extras(item.runs[record.run], record);
    }
}

void apply_cell_paragraph_extras(std::vector<Block>& blocks, const std::vector<ParagraphExtrasRecord>& records,
                                 std::uint64_t raw_count) {
    if (!cell_counts_agree(blocks, raw_count)) return;
    for_each_cell_table(blocks, [&](std::vector<Block>& cell, std::uint64_t& number) {
        apply_paragraph_extras_in_blocks(cell, number, records);
    });
}

void apply_cell_run_extras(std::vector<Block>& blocks, const std::vector<RunExtrasRecord>& records,
                           std::uint64_t raw_count) {
    if (!cell_counts_agree(blocks, raw_count)) return;
    for_each_cell_table(blocks, [&](std::vector<Block>& cell, std::uint64_t& number) {
        apply_run_extras_in_blocks(cell, number, records);
    });
}

}  // namespace ondrel::docs::reader

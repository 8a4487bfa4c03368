// Border and shading scans and fix-ups; see borders_shading_scan.hpp.
#include "docs/reader/borders_shading_scan.hpp"

#include "core/log/log.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/borders_shading.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/cell_paragraphs.hpp"
#include "docs/reader/property_extras.hpp"

namespace ondrel::docs::reader {
namespace {

// The paragraph's properties from its first <w:pPr to the first </w:pPr> (a tracked change's
// previous properties included); none for a self-closing or missing one.
std::optional<std::string_view> properties_text(std::string_view paragraph) {
    const auto at = paragraph.find("<w:pPr");
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = paragraph.find('>', at);
    if (gt == std::string_view::npos || paragraph[gt - 1] == '/') return std::nullopt;
    const auto close = paragraph.find("</w:pPr>", gt);
    return paragraph.substr(gt + 1, (close == std::string_view::npos ? paragraph.size() : close) - gt - 1);
}

std::optional<ParagraphBorders> borders_of(std::string_view properties) {
    const auto at = properties.find("<w:pBdr");
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = properties.find('>', at);
    if (gt == std::string_view::npos || properties[gt - 1] == '/') return std::nullopt;
    const auto close = properties.find("</w:pBdr>", gt);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view content = properties.substr(gt + 1, close - gt - 1);
    ParagraphBorders out;
    out.top = passes::parse_border_element(content, "top");
    out.bottom = passes::parse_border_element(content, "bottom");
    out.left = passes::parse_border_element(content, "left");
    out.right = passes::parse_border_element(content, "right");
    out.between = passes::parse_border_element(content, "between");
    if (!out.top && !out.bottom && !out.left && !out.right && !out.between) return std::nullopt;
    return out;
}

std::vector<RunShadingRecord> run_shading_scan(const std::vector<std::string_view>& paragraphs) {
    std::vector<RunShadingRecord> out;
    for_each_raw_run(paragraphs, "<w:shd", [&](std::uint64_t ordinal, std::uint64_t run, std::string_view xml) {
        // A self-closing w:rPr holds no shading; the w:shd seen after it belongs to no run property.
        const auto rpr = xml.find("<w:rPr");
        if (rpr == std::string_view::npos) return;
        const auto gt = xml.find('>', rpr);
        if (gt == std::string_view::npos || xml[gt - 1] == '/') return;
        if (auto shading = passes::run_shading_in_rpr(xml)) out.push_back({ordinal, run, std::move(*shading)});
    });
    return out;
}

}  // namespace

std::vector<ParagraphBordersRecord> scan_body_paragraph_borders(const RawParagraphIndex& index) {
    std::vector<ParagraphBordersRecord> out;
    for (std::size_t ordinal = 0; ordinal < index.body.size(); ++ordinal) {
        const auto properties = properties_text(index.body[ordinal]);
        if (!properties) continue;
        if (auto borders = borders_of(*properties)) out.push_back({ordinal, std::move(*borders)});
    }
    return out;
}

std::vector<ParagraphShadingRecord> scan_body_paragraph_shading(const RawParagraphIndex& index) {
    std::vector<ParagraphShadingRecord> out;
    for (std::size_t ordinal = 0; ordinal < index.body.size(); ++ordinal) {
        const auto properties = properties_text(index.body[ordinal]);
        if (!properties) continue;
        if (auto shading = passes::parse_shading_element(*properties)) out.push_back({ordinal, std::move(*shading)});
    }
    return out;
}

std::vector<RunShadingRecord> scan_body_run_shading(const RawParagraphIndex& index) {
    return run_shading_scan(index.body);
}
std::vector<RunShadingRecord> scan_list_run_shading(const RawParagraphIndex& index) {
    return run_shading_scan(index.list);
}
std::vector<RunShadingRecord> scan_cell_run_shading(const RawParagraphIndex& index) {
    return run_shading_scan(index.cell);
}

void apply_paragraph_borders_and_shading(std::vector<Block>& blocks, const std::vector<ParagraphBordersRecord>& borders,
                                         const std::vector<ParagraphShadingRecord>& shadings) {
    const auto indices = paragraph_block_indices(blocks);
    const auto paragraph_at = [&](std::uint64_t ordinal) -> Paragraph* {
        if (ordinal >= indices.size()) return nullptr;
        return std::get_if<Paragraph>(&blocks[indices[ordinal]].value);
    };
    for (const ParagraphBordersRecord& record : borders) {
        if (Paragraph* p = paragraph_at(record.ordinal)) p->borders = record.borders;
    }
    for (const ParagraphShadingRecord& record : shadings) {
        if (Paragraph* p = paragraph_at(record.ordinal)) p->shading = record.shading;
    }
}

void apply_body_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records) {
    const auto indices = paragraph_block_indices(blocks);
    for (const RunShadingRecord& record : records) {
        if (Run* run = body_class_run(blocks, indices, record.ordinal, record.run)) run->shading = record.shading;
    }
}

void apply_list_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records) {
    const auto items = flattened_list_items(blocks);
    for (const RunShadingRecord& record : records) {
        if (record.ordinal < items.size() && record.run < items[record.ordinal]->runs.size()) {
            items[record.ordinal]->runs[record.run].shading = record.shading;
        }
    }
}

void apply_cell_run_shading(std::vector<Block>& blocks, const std::vector<RunShadingRecord>& records,
                            std::uint64_t raw_count) {
    const std::uint64_t ast = count_table_cell_paragraphs(blocks);
    if (ast != raw_count) {
        log::warn(kBordersShadingLogTarget,
                  "contagem de paragrafos de celula divergente entre o scan raw e o AST — sombreamento              de "
                  "run em celula NAO aplicado neste documento (BUG-547 1a); o conteudo segue intacto",
                  {{"raw", raw_count}, {"ast", ast}});
        return;
    }
    std::uint64_t number = 0;
    for (Block& block : blocks) {
        auto* table = std::get_if<Table>(&block.value);
        if (table == nullptr) continue;
        for (TableRow& row : table->rows) {
            for (TableCell& cell : row.cells) apply_run_shading_in_blocks(cell.blocks, number, records);
        }
    }
}

}  // namespace ondrel::docs::reader

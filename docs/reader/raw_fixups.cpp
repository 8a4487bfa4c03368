// The raw scans of a part in reading order; see raw_fixups.hpp.
#include "docs/reader/raw_fixups.hpp"

#include "docs/reader/block_reader.hpp"
#include "docs/reader/borders_shading_scan.hpp"
#include "docs/reader/content_controls.hpp"
#include "docs/reader/field_reader.hpp"
#include "docs/reader/property_extras.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"
#include "docs/reader/tab_stops_reader.hpp"

namespace ondrel::docs::reader {
namespace {

void apply_drop_caps(std::vector<Block>& blocks, const RawParagraphIndex& index) {
    const auto entries = scan_drop_caps(index);
    if (entries.empty()) return;
    const auto indices = paragraph_block_indices(blocks);
    for (const DropCapEntry& entry : entries) {
        if (entry.ordinal >= indices.size()) continue;
        if (auto* p = std::get_if<Paragraph>(&blocks[indices[entry.ordinal]].value)) p->drop_cap = DropCapConfig{entry.lines};
    }
}

void apply_cell_scans(std::vector<Block>& blocks, const RawParagraphIndex& index) {
    if (index.cell.empty()) return;
    const std::uint64_t raw = index.cell.size();
    if (const auto shading = scan_cell_run_shading(index); !shading.empty()) apply_cell_run_shading(blocks, shading, raw);
    if (const auto runs = scan_cell_run_extras(index); !runs.empty()) apply_cell_run_extras(blocks, runs, raw);
    if (const auto paragraphs = scan_cell_paragraph_extras(index); !paragraphs.empty()) {
        apply_cell_paragraph_extras(blocks, paragraphs, raw);
    }
}

}  // namespace

void apply_main_part_scans(std::vector<Block>& blocks, std::string_view document_xml) {
    const RawParagraphIndex index = index_raw_paragraphs(document_xml);
    apply_drop_caps(blocks, index);
    const auto borders = scan_body_paragraph_borders(index);
    const auto shadings = scan_body_paragraph_shading(index);
    if (!borders.empty() || !shadings.empty()) apply_paragraph_borders_and_shading(blocks, borders, shadings);
    if (const auto runs = scan_body_run_shading(index); !runs.empty()) apply_body_run_shading(blocks, runs);
    apply_cell_scans(blocks, index);
    if (const auto runs = scan_body_run_extras(index); !runs.empty()) apply_body_run_extras(blocks, runs);
    if (const auto paragraphs = scan_body_paragraph_extras(index); !paragraphs.empty()) {
        apply_paragraph_bidi_and_extras(blocks, paragraphs);
    }
    if (const auto items = scan_list_paragraph_extras(index); !items.empty()) apply_list_item_styles(blocks, items);
    if (const auto runs = scan_list_run_shading(index); !runs.empty()) apply_list_run_shading(blocks, runs);
    if (const auto runs = scan_list_run_extras(index); !runs.empty()) apply_list_run_extras(blocks, runs);
    if (const auto tabs = parse_tab_stops(index); !tabs.empty()) apply_scanned_tab_stops(blocks, tabs);
    std::vector<ScannedField> fields = scan_simple_fields(index);
    if (document_xml.find("XE") != std::string_view::npos) {
        for (ScannedField& field : scan_paragraph_fields(index)) fields.push_back(std::move(field));
    }
    if (!fields.empty()) attach_fields(body_paragraph_runs(blocks), fields);
    if (document_xml.find("<w:sdt") != std::string_view::npos) {
        if (const auto controls = scan_content_controls(index); !controls.empty()) {
            attach_form_fields(body_paragraph_runs(blocks), controls);
        }
    }
}

void apply_header_footer_scans(std::vector<Block>& blocks, std::string_view part_xml) {
    const RawParagraphIndex index = index_raw_paragraphs(part_xml);
    if (const auto runs = scan_body_run_shading(index); !runs.empty()) apply_body_run_shading(blocks, runs);
    apply_cell_scans(blocks, index);
}

}  // namespace ondrel::docs::reader

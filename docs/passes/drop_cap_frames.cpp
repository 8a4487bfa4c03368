// Drop-cap markers into frame properties; see drop_cap_frames.hpp.
#include "docs/passes/drop_cap_frames.hpp"

#include "docs/package/value_parsers.hpp"
#include "docs/passes/marker_text.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kDropCapMarker = "__DROPCAP:";

std::string transform_paragraph(std::string_view paragraph) {
    const auto at = paragraph.find(kDropCapMarker);
    if (at == std::string_view::npos) return std::string(paragraph);
    const std::size_t digits = at + kDropCapMarker.size();
    const auto close = paragraph.find("__", digits);
    if (close == std::string_view::npos) return std::string(paragraph);
    const auto lines = parse_plus_decimal(paragraph.substr(digits, close - digits), 255);
    if (!lines) return std::string(paragraph);
    const std::string frame = "<w:framePr w:dropCap=\"drop\" w:lines=\"" + std::to_string(*lines) +
                              "\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\"/>";
    return insert_first_children(strip_marker_run(paragraph, kDropCapMarker), "w:pPr", "w:p", frame);
}

}  // namespace

bool has_drop_caps(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value); p != nullptr && p->drop_cap) return true;
        if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) {
                    if (has_drop_caps(cell.blocks)) return true;
                }
            }
        }
    }
    return false;
}

std::string replace_drop_cap_markers(std::string_view document_xml) {
    if (document_xml.find(kDropCapMarker) == std::string_view::npos) return std::string(document_xml);
    return rewrite_paragraph_segments(document_xml, transform_paragraph);
}

Result<std::string, std::string> drop_cap_pass(std::string_view package) {
    return rewrite_marker_parts(package, replace_drop_cap_markers, "");
}

}  // namespace ondrel::docs::passes

// Any bytes as a slide part through the shape-tree reader, with its promises checked: it ends
// with shapes or an error (never more nesting than the budget), every text it hands to the model
// is UTF-8, and each raw capture read again as a part of its own comes back unchanged. The same
// bytes also go through the readers of the parts a slide leads to: relationships, chart parts,
// tables and picture headers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/utf8.hpp"
#include "slides/reader/chart_reader.hpp"
#include "slides/reader/image_header.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/table/table_reader.hpp"

using namespace ondrel;
using namespace ondrel::slides;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_shapes(const std::vector<Shape>& shapes) {
    for (const auto& shape : shapes) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) {
            for (const auto& paragraph : text->paragraphs) {
                for (const auto& run : paragraph.runs) check(text::is_valid_utf8(run.text));
            }
        }
        if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) check(text::is_valid_utf8(raw->raw_xml));
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) check_shapes(group->children);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)parse_rels(input);
    const ChartData chart = read_chart_xml(input);
    for (const auto& series : chart.series) check(series.values.size() <= max_chart_point_index + 1 + size);
    (void)read_table(input, [](std::string_view) { return std::vector<Paragraph>{}; });
    (void)image_pixel_size(input);
    const auto read = parse_sp_tree(input, {});
    if (!read) return 0;
    check_shapes(read->shapes);
    if (read->timing_xml) {
        const std::string again = "<p:sld xmlns:p=\"p\">" + *read->timing_xml + "</p:sld>";
        const auto reread = parse_sp_tree(again, {});
        check(reread.has_value() && reread->timing_xml == read->timing_xml);
    }
    (void)parse_shape_fragment(input, {});
    return 0;
}

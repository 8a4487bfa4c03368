#include "slides/writer/sp_tree_scans.hpp"

#include "core/text/utf8.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

void collect_blocks(const std::vector<Shape>& shapes, std::vector<std::string_view>& blocks) {
    for (const Shape& shape : shapes) {
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_blocks(group->children, blocks);
        } else if (const auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            const std::string_view rest = text::trim_start(custom->raw_xml);
            if (rest.size() >= 20 && rest.starts_with("<mc:AlternateContent")) blocks.push_back(custom->raw_xml);
        }
    }
}

}  // namespace

void collect_raw_shape_ids(const std::vector<Shape>& shapes, std::set<std::uint32_t>& used_ids) {
    for (const Shape& shape : shapes) {
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_raw_shape_ids(group->children, used_ids);
        } else if (const auto* connector = std::get_if<Shape::Connector>(&shape.value)) {
            collect_cnvpr_ids(connector->raw_xml, used_ids);
        } else if (const auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            collect_cnvpr_ids(custom->raw_xml, used_ids);
        }
    }
}

std::vector<std::string_view> collect_alternate_content_blocks(const std::vector<Shape>& shapes) {
    std::vector<std::string_view> blocks;
    collect_blocks(shapes, blocks);
    return blocks;
}

}  // namespace ondrel::slides

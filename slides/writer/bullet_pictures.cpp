#include "slides/writer/bullet_pictures.hpp"

#include <algorithm>

namespace ondrel::slides {
namespace {

constexpr std::string_view bu_blip_open = "<a:buBlip";
constexpr std::string_view bu_blip_close = "</a:buBlip>";
constexpr std::string_view embed_marker = " r:embed=\"";
constexpr std::string_view image_prefix = "__img:";

void collect_from_text(const std::optional<std::string>& text, std::vector<std::string>& ids) {
    if (!text) return;
    for (const auto& [start, end] : find_bu_blip_elements(*text)) {
        const std::string_view element = std::string_view(*text).substr(start, end - start);
        const std::size_t marker = element.find(embed_marker);
        if (marker == std::string_view::npos) continue;
        const std::size_t value_start = marker + embed_marker.size();
        const std::size_t value_end = element.find('"', value_start);
        if (value_end == std::string_view::npos) continue;
        const std::string_view value = element.substr(value_start, value_end - value_start);
        if (!value.starts_with(image_prefix) || value.size() <= image_prefix.size()) continue;
        std::string id(value.substr(image_prefix.size()));
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
}

void collect_from_paragraphs(const std::vector<Paragraph>& paragraphs, std::vector<std::string>& ids) {
    for (const Paragraph& paragraph : paragraphs) {
        collect_from_text(paragraph.ppr_bu_extras_xml, ids);
        collect_from_text(paragraph.ppr_extra_children_xml, ids);
    }
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> find_bu_blip_elements(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t from = 0;
    for (;;) {
        const std::size_t start = text.find(bu_blip_open, from);
        if (start == std::string_view::npos) return ranges;
        const std::size_t after = start + bu_blip_open.size();
        if (after >= text.size() || (text[after] != ' ' && text[after] != '/' && text[after] != '>')) {
            from = after;
            continue;
        }
        const std::size_t gt = text.find('>', start);
        if (gt == std::string_view::npos) return ranges;
        std::size_t end = gt + 1;
        if (text[gt - 1] != '/') {
            const std::size_t close = text.find(bu_blip_close, gt);
            if (close == std::string_view::npos) return ranges;
            end = close + bu_blip_close.size();
        }
        ranges.emplace_back(start, end);
        from = end;
    }
}

void collect_bullet_picture_ids(const std::vector<Shape>& shapes, std::vector<std::string>& ids) {
    for (const Shape& shape : shapes) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) {
            collect_from_paragraphs(text->paragraphs, ids);
        } else if (const auto* table = std::get_if<Shape::Table>(&shape.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) collect_from_paragraphs(cell.text_blocks, ids);
            }
        } else if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_bullet_picture_ids(group->children, ids);
        }
    }
}

}  // namespace ondrel::slides

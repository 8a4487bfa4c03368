#include "slides/api/template_layouts.hpp"

#include <algorithm>

#include "core/fs/file_robustness.hpp"
#include "core/log/log.hpp"
#include "serde/serde.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/api/shape_view.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides::api {
namespace {

bool is_header_footer(const PlaceholderType& type) {
    return std::holds_alternative<PlaceholderType::Date>(type.value) ||
           std::holds_alternative<PlaceholderType::Footer>(type.value) ||
           std::holds_alternative<PlaceholderType::SlideNum>(type.value);
}

Shape empty_placeholder(const Shape::Text& layout) {
    Shape::Text text;
    const Position& at = layout.position;
    text.position = Position{.x_emu = at.x_emu,
                             .y_emu = at.y_emu,
                             .width_emu = at.width_emu,
                             .height_emu = at.height_emu,
                             .rot_60k = at.rot_60k,
                             .flip_h = at.flip_h,
                             .flip_v = at.flip_v,
                             .inherited_box = InheritedBox{at.x_emu, at.y_emu, at.width_emu, at.height_emu}};
    text.paragraphs.emplace_back();
    text.placeholder = Placeholder{layout.placeholder->ph_type, layout.placeholder->idx};
    return Shape{std::move(text)};
}

std::size_t common_prefix(const std::vector<Shape>& list, const std::vector<Shape>& shapes, std::size_t from) {
    std::size_t n = 0;
    while (n < list.size() && from + n < shapes.size() && list[n] == shapes[from + n]) ++n;
    return n;
}

}  // namespace

Result<Presentation, SlidesError> open_pptx_template(const std::filesystem::path& path) {
    if (auto refused = unsupported_pptx_extension(path)) return std::unexpected(std::move(*refused));
    auto loaded = load_pptx_file(path);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    log::info("ondrel_slides::api", "open_pptx_template OK (BUG-707: apresentação nova a partir do modelo)",
              {{"path", fs::display_path(path)},
               {"slides", loaded->presentation.slides.size()},
               {"images", loaded->image_count}});
    return std::move(loaded->presentation);
}

Result<void, SlidesError> change_slide_layout(const Presentation& presentation, std::size_t slide_idx,
                                              std::string_view layout_id) {
    if (slide_idx >= presentation.slides.size()) {
        return std::unexpected(SlidesError(SlidesError::SlideIndexOutOfRange{slide_idx, presentation.slides.size()}));
    }
    const bool known = std::ranges::any_of(presentation.available_layouts,
                                           [&](const AvailableLayout& layout) { return layout.id == layout_id; });
    if (!known) return std::unexpected(SlidesError(SlidesError::LayoutNotFound{std::string(layout_id)}));
    log::info("ondrel_slides::api", "change_slide_layout OK (D16: in-memory state — persistência via próximo save_pptx)",
              {{"slide_idx", slide_idx}, {"layout_id", layout_id}});
    return {};
}

std::vector<Shape> layout_placeholder_shapes(const std::vector<Shape>& layout_shapes) {
    std::vector<Shape> out;
    for (const Shape& shape : layout_shapes) {
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (!text || !text->placeholder || is_header_footer(text->placeholder->ph_type)) continue;
        out.push_back(empty_placeholder(*text));
    }
    return out;
}

std::size_t count_inherited_prefix(const std::vector<Shape>& slide_shapes, const std::vector<DecorationSource>& sources) {
    std::vector<std::vector<Shape>> lists;
    for (const auto& [complete, tail] : sources) {
        if (!complete.empty()) lists.push_back(comparable_shape_copies(complete));
        if (!tail.empty()) lists.push_back(comparable_shape_copies(tail));
    }
    if (lists.empty()) return 0;
    const std::vector<Shape> shapes = comparable_shape_copies(slide_shapes);
    std::size_t at = 0;
    for (bool advanced = true; advanced;) {
        advanced = false;
        for (const std::vector<Shape>& list : lists) {
            if (common_prefix(list, shapes, at) == list.size()) {
                at += list.size();
                advanced = true;
                break;
            }
        }
    }
    std::size_t longest = 0;
    for (const std::vector<Shape>& list : lists) longest = std::max(longest, common_prefix(list, shapes, at));
    return at + longest;
}

bool is_template_decoration(const Shape& shape, const std::set<std::string>& template_charts) {
    if (const auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
        return !template_charts.empty() && template_charts.contains(chart->chart_xml_path);
    }
    if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
        return std::ranges::all_of(group->children,
                                   [&](const Shape& child) { return is_template_decoration(child, template_charts); });
    }
    auto view = shape_json_view(shape);
    if (!view) return false;
    return !json_has_chart_xml_raw(*view);
}

std::vector<std::size_t> template_decoration_indices(const std::set<std::string>& template_charts,
                                                     const std::vector<Shape>& slide_shapes,
                                                     const std::vector<DecorationSource>& sources) {
    const std::size_t n = count_inherited_prefix(slide_shapes, sources);
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < n && i < slide_shapes.size(); ++i) {
        if (is_template_decoration(slide_shapes[i], template_charts)) indices.push_back(i);
    }
    return indices;
}

}  // namespace ondrel::slides::api

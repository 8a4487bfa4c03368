#include "render/geometry/preset_geometry.hpp"

#include <tuple>

#include "render/geometry/preset_outlines.hpp"
#include "render/presets/preset_guide_table.hpp"

namespace ondrel::render {
namespace {

ShapePath filled_only(std::string d) { return {std::move(d), true, false}; }
ShapePath stroked_only(std::string d) { return {std::move(d), false, true}; }

std::vector<ShapePath> flow_multidocument(const BoxF& box) {
    PathWriter filled(box.x, box.y, box.w, box.h, 21600, 21600);
    filled.move_to(0, 20782);
    filled.cubic_to(9298, 23542, 9298, 18022, 18595, 18022);
    filled.line_to(18595, 3675);
    filled.line_to(0, 3675);
    filled.close();
    filled.move_to(1532, 3675);
    filled.line_to(1532, 1815);
    filled.line_to(20000, 1815);
    filled.line_to(20000, 16252);
    filled.cubic_to(19298, 16252, 18595, 16352, 18595, 16352);
    filled.line_to(18595, 3675);
    filled.close();
    filled.move_to(2972, 1815);
    filled.line_to(2972, 0);
    filled.line_to(21600, 0);
    filled.line_to(21600, 14392);
    filled.cubic_to(20800, 14392, 20000, 14467, 20000, 14467);
    filled.line_to(20000, 1815);
    filled.close();

    // The outline: the front page closed, the two pages behind it open.
    PathWriter stroked(box.x, box.y, box.w, box.h, 21600, 21600);
    stroked.move_to(0, 3675);
    stroked.line_to(18595, 3675);
    stroked.line_to(18595, 18022);
    stroked.cubic_to(9298, 18022, 9298, 23542, 0, 20782);
    stroked.close();
    stroked.move_to(1532, 3675);
    stroked.line_to(1532, 1815);
    stroked.line_to(20000, 1815);
    stroked.line_to(20000, 16252);
    stroked.cubic_to(19298, 16252, 18595, 16352, 18595, 16352);
    stroked.move_to(2972, 1815);
    stroked.line_to(2972, 0);
    stroked.line_to(21600, 0);
    stroked.line_to(21600, 14392);
    stroked.cubic_to(20800, 14392, 20000, 14467, 20000, 14467);
    return {filled_only(filled.take()), stroked_only(stroked.take())};
}

std::string lines_in_8x8(const BoxF& box, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
    PathWriter p(box.x, box.y, box.w, box.h, 8, 8);
    p.move_to(x1, y1);
    p.line_to(x2, y2);
    p.move_to(x3, y3);
    p.line_to(x4, y4);
    return p.take();
}

std::vector<ShapePath> flow_summing_junction(const BoxF& box) {
    constexpr double f = 0.7071067811865476;  // cos 45°: the corners of the inscribed square
    const double cx = box.x + box.w / 2;
    const double cy = box.y + box.h / 2;
    const double x1 = cx - f * box.w / 2, y1 = cy - f * box.h / 2;
    const double x2 = cx + f * box.w / 2, y2 = cy + f * box.h / 2;
    std::string lines;
    for (const auto& [letter, x, y] : {std::tuple{'M', x1, y1}, {'L', x2, y2}, {'M', x2, y1}, {'L', x1, y2}}) {
        lines.push_back(letter);
        append_path_number(lines, x);
        lines.push_back(' ');
        append_path_number(lines, y);
    }
    std::string ellipse = ellipse_path(box);
    return {filled_only(ellipse), stroked_only(lines + ellipse)};
}

std::vector<ShapePath> flow_magnetic_disk(const BoxF& box) {
    PathWriter outline(box.x, box.y, box.w, box.h, 6, 6);
    outline.move_to(0, 1);
    outline.arc_to(3, 1, 1, 6, 1);
    outline.line_to(6, 5);
    outline.arc_to(3, 1, 1, 0, 5);
    outline.close();
    PathWriter lip(box.x, box.y, box.w, box.h, 6, 6);
    lip.move_to(6, 1);
    lip.arc_to(3, 1, 1, 0, 1);
    return {filled_only(outline.text()), stroked_only(lip.take() + outline.text())};
}

// The table's definitions, built once and only read afterwards: a shape evaluates the definition
// with its own box as the extent, so one shared copy serves every shape and every thread.
const CustGeom* table_definition(std::uint64_t preset) {
    static const std::vector<std::optional<CustGeom>> definitions = [] {
        std::vector<std::optional<CustGeom>> all(shape_preset_count);
        for (std::size_t i = 0; i < shape_preset_count; ++i) all[i] = preset_guides(i);
        return all;
    }();
    if (preset >= definitions.size() || !definitions[preset]) return nullptr;
    return &*definitions[preset];
}

}  // namespace

std::vector<ShapePath> rect_with_inner_lines(const BoxF& box, const std::string& lines) {
    PathWriter p(box.x, box.y, box.w, box.h, 1, 1);
    p.move_to(0, 0);
    p.line_to(1, 0);
    p.line_to(1, 1);
    p.line_to(0, 1);
    p.close();
    return {filled_only(p.text()), stroked_only(lines + p.text())};
}

std::optional<std::vector<ShapePath>> preset_geometry(std::uint64_t preset, const BoxF& box) {
    if (const CustGeom* definition = table_definition(preset)) {
        return eval_guides_with_extent(*definition, box.w, box.h, box);
    }
    switch (preset) {
        case 38: return flow_multidocument(box);
        case 39: return rect_with_inner_lines(box, lines_in_8x8(box, 1, 0, 1, 8, 7, 0, 7, 8));
        case 40: return rect_with_inner_lines(box, lines_in_8x8(box, 1, 0, 1, 8, 0, 1, 8, 1));
        case 41: return flow_summing_junction(box);
        case 42: return flow_magnetic_disk(box);
        default: return std::nullopt;
    }
}

std::vector<ShapePath> preset_shape_paths(std::uint64_t preset, double adj, const BoxF& box) {
    // The request reader refuses other names, so a larger index is a caller's fault: draw nothing.
    if (preset >= shape_preset_count) return {};
    if (auto paths = preset_geometry(preset, box)) return std::move(*paths);
    return {ShapePath{build_preset_path(preset, adj, box), true, true}};
}

std::string build_preset_path(std::uint64_t preset, double adj, const BoxF& box) {
    if (preset != 17 && preset < 38) {
        if (auto outline = direct_preset_outline(static_cast<std::size_t>(preset), adj, box)) return std::move(*outline);
    }
    return join_filled_paths(preset_geometry(preset, box));
}

}  // namespace ondrel::render

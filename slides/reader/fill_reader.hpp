#pragma once
// A shape's fill from the one fill element under its p:spPr (noFill, solidFill, gradFill,
// blipFill, pattFill). The reader is a pair of handlers over start and end events with the depth
// counted from spPr; the first fill that completes is the result and later ones are ignored.
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/xml/reader.hpp"
#include "slides/model/fill.hpp"
#include "slides/theme/theme_colors.hpp"

namespace ondrel::slides {

struct FillBuilder {
    struct NoFill {};
    struct Solid {
        std::optional<std::string> color;
        std::optional<std::int64_t> lum_mod;
        std::optional<std::int64_t> lum_off;
    };
    struct Gradient {
        std::optional<double> lin_angle;
        std::optional<FillRectFrac> fill_to_rect;
        std::vector<GradientStop> stops;
        std::optional<double> stop_pos;
        std::optional<std::string> stop_color;
        bool in_stop = false;
        bool radial = false;
        std::optional<GradientPathShape> path_shape;
    };
    struct Blip {
        std::optional<std::string> embed_rid;
        std::optional<FillRectFrac> src_rect;
        std::optional<double> alpha_amount;
        std::optional<BlipMode> mode;
    };
    struct Pattern {
        enum class Slot { None, Fg, Bg };
        std::string preset;
        std::optional<std::string> fg;
        std::optional<std::string> bg;
        Slot slot = Slot::None;
    };

    std::variant<NoFill, Solid, Gradient, Blip, Pattern> value;
};

struct FillReader {
    const ThemeColors& colors;
    std::optional<FillBuilder> builder;
    std::optional<Fill> result;

    // Depth 1 is a direct child of spPr. An empty element is a start then an end at one depth.
    void start(std::string_view local_name, const xml::Event& tag, std::uint32_t depth);
    void end(std::string_view local_name, std::uint32_t depth);
};

std::optional<std::string> read_color_element(std::string_view local_name, const xml::Event& tag,
                                              const ThemeColors& colors);
BlipMode::Tile read_tile(const xml::Event& tag);
std::optional<double> read_alpha_mod_fix(const xml::Event& tag);
FillRectFrac read_rect_fractions(const xml::Event& tag);
Fill solid_fill_with_luminance(std::string color, std::optional<std::int64_t> lum_mod,
                               std::optional<std::int64_t> lum_off);
std::optional<GradientPathShape> parse_gradient_path_shape(std::string_view value);
// Whether a direct child of spPr holds what only the raw XML carries.
bool spPr_child_needs_raw(std::string_view local_name, const xml::Event& tag);

// The fill of the spPr that is a direct child of the root of `sp_xml` (one p:sp as read).
std::optional<Fill> shape_fill_from_raw(std::string_view sp_xml, const ThemeColors& colors);

}  // namespace ondrel::slides

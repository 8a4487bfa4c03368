#include "slides/reader/fill_reader.hpp"

#include <cmath>
#include <type_traits>

#include "slides/reader/hyperlink_reader.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

std::optional<double> attr_f64(const xml::Event& tag, std::string_view name) {
    const auto value = find_attr(tag, name);
    return value ? parse_owned_f64(*value) : std::nullopt;
}

std::optional<std::int64_t> attr_i64(const xml::Event& tag, std::string_view name) {
    const auto value = find_attr(tag, name);
    return value ? parse_owned_i64(*value) : std::nullopt;
}

std::optional<double> normalized_angle(std::optional<double> ang_60k) {
    if (!ang_60k) return std::nullopt;
    double degrees = std::fmod(*ang_60k / 60000.0, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    return degrees;
}

std::string_view builder_element(const FillBuilder& builder) {
    switch (builder.value.index()) {
        case 0: return "noFill";
        case 1: return "solidFill";
        case 2: return "gradFill";
        case 3: return "blipFill";
        default: return "pattFill";
    }
}

std::optional<Fill> close_builder(FillBuilder& builder) {
    return std::visit(
        [](auto& b) -> std::optional<Fill> {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, FillBuilder::NoFill>) {
                return Fill{Fill::None{}};
            } else if constexpr (std::is_same_v<T, FillBuilder::Solid>) {
                if (!b.color) return std::nullopt;
                return solid_fill_with_luminance(std::move(*b.color), b.lum_mod, b.lum_off);
            } else if constexpr (std::is_same_v<T, FillBuilder::Gradient>) {
                if (b.stops.empty()) return std::nullopt;
                return Fill{Fill::Gradient{std::move(b.stops), b.lin_angle, b.radial, b.path_shape, b.fill_to_rect}};
            } else if constexpr (std::is_same_v<T, FillBuilder::Blip>) {
                Fill::Blip blip;
                if (b.embed_rid) blip.image_id = rid_placeholder(*b.embed_rid);
                blip.src_rect = b.src_rect;
                blip.alpha_mod_fix = b.alpha_amount;
                blip.mode = std::move(b.mode);
                return Fill{std::move(blip)};
            } else {
                if (!b.fg || !b.bg) return std::nullopt;
                return Fill{Fill::Pattern{std::move(b.preset), std::move(*b.fg), std::move(*b.bg)}};
            }
        },
        builder.value);
}

}  // namespace

std::optional<std::string> read_color_element(std::string_view local_name, const xml::Event& tag,
                                              const ThemeColors& colors) {
    if (local_name == "schemeClr") {
        const auto name = find_attr(tag, "val");
        return name ? resolve_scheme_color(colors, *name) : std::nullopt;
    }
    if (local_name == "srgbClr") return find_attr(tag, "val");
    return std::nullopt;
}

BlipMode::Tile read_tile(const xml::Event& tag) {
    BlipMode::Tile tile;
    tile.tx_emu = attr_i64(tag, "tx").value_or(0);
    tile.ty_emu = attr_i64(tag, "ty").value_or(0);
    if (const auto sx = attr_f64(tag, "sx")) tile.sx = *sx / 100000.0;
    if (const auto sy = attr_f64(tag, "sy")) tile.sy = *sy / 100000.0;
    static constexpr std::pair<std::string_view, RectAlignment> alignments[] = {
        {"tl", RectAlignment::Tl}, {"t", RectAlignment::T},   {"tr", RectAlignment::Tr},
        {"l", RectAlignment::L},   {"ctr", RectAlignment::Ctr}, {"r", RectAlignment::R},
        {"bl", RectAlignment::Bl}, {"b", RectAlignment::B},   {"br", RectAlignment::Br},
    };
    if (const auto align = find_attr(tag, "algn")) {
        for (const auto& [name, value] : alignments) {
            if (*align == name) tile.align = value;
        }
    }
    return tile;
}

std::optional<double> read_alpha_mod_fix(const xml::Event& tag) {
    const auto amount = attr_f64(tag, "amt");
    return amount ? std::optional<double>(*amount / 100000.0) : std::nullopt;
}

FillRectFrac read_rect_fractions(const xml::Event& tag) {
    const auto side = [&](std::string_view name) { return attr_f64(tag, name).value_or(0.0) / 100000.0; };
    return FillRectFrac{side("l"), side("t"), side("r"), side("b")};
}

Fill solid_fill_with_luminance(std::string color, std::optional<std::int64_t> lum_mod,
                               std::optional<std::int64_t> lum_off) {
    if (!lum_mod && !lum_off) return Fill{Fill::Solid{std::move(color)}};
    if (auto adjusted = apply_luminance(color, lum_mod, lum_off)) return Fill{Fill::Solid{std::move(*adjusted)}};
    return Fill{Fill::Solid{std::move(color)}};
}

std::optional<GradientPathShape> parse_gradient_path_shape(std::string_view value) {
    if (value == "circle") return GradientPathShape::Circle;
    if (value == "shape") return GradientPathShape::Shape;
    if (value == "rect") return GradientPathShape::Rect;
    return std::nullopt;
}

bool spPr_child_needs_raw(std::string_view local_name, const xml::Event& tag) {
    if (local_name == "scene3d" || local_name == "gradFill" || local_name == "blipFill" || local_name == "pattFill") {
        return true;
    }
    if (local_name == "prstGeom") {
        const auto prst = find_attr(tag, "prst");
        return prst && *prst != "rect";
    }
    return false;
}

void FillReader::start(std::string_view local, const xml::Event& tag, std::uint32_t depth) {
    if (result) return;
    if (depth == 1 && !builder) {
        if (local == "solidFill") builder = FillBuilder{FillBuilder::Solid{}};
        if (local == "gradFill") builder = FillBuilder{FillBuilder::Gradient{}};
        if (local == "blipFill") builder = FillBuilder{FillBuilder::Blip{}};
        if (local == "noFill") builder = FillBuilder{FillBuilder::NoFill{}};
        if (local == "pattFill") {
            FillBuilder::Pattern pattern;
            pattern.preset = find_attr(tag, "prst").value_or("");
            builder = FillBuilder{std::move(pattern)};
        }
        return;
    }
    if (!builder) return;
    if (auto* solid = std::get_if<FillBuilder::Solid>(&builder->value)) {
        if (depth == 2 && !solid->color) solid->color = read_color_element(local, tag, colors);
        if (depth == 3 && solid->color) {
            if (local == "lumMod" && !solid->lum_mod) solid->lum_mod = attr_i64(tag, "val");
            if (local == "lumOff" && !solid->lum_off) solid->lum_off = attr_i64(tag, "val");
        }
    } else if (auto* gradient = std::get_if<FillBuilder::Gradient>(&builder->value)) {
        if (local == "gs" && depth == 3) {
            gradient->in_stop = true;
            const auto pos = attr_f64(tag, "pos");
            gradient->stop_pos = pos ? std::optional<double>(*pos / 100000.0) : std::nullopt;
            gradient->stop_color.reset();
        } else if (local == "lin" && depth == 2) {
            gradient->lin_angle = normalized_angle(attr_f64(tag, "ang"));
        } else if (local == "path" && depth == 2) {
            gradient->radial = true;
            if (!gradient->path_shape) {
                const auto path = find_attr(tag, "path");
                gradient->path_shape = path ? parse_gradient_path_shape(*path) : std::nullopt;
            }
        } else if (local == "fillToRect" && depth == 3 && !gradient->fill_to_rect) {
            gradient->fill_to_rect = read_rect_fractions(tag);
        } else if (gradient->in_stop && !gradient->stop_color) {
            gradient->stop_color = read_color_element(local, tag, colors);
        }
    } else if (auto* blip = std::get_if<FillBuilder::Blip>(&builder->value)) {
        if (depth == 2 && local == "blip" && !blip->embed_rid) blip->embed_rid = find_attr(tag, "embed");
        if (depth == 2 && local == "tile" && !blip->mode) blip->mode = BlipMode{read_tile(tag)};
        if (depth == 2 && local == "srcRect") blip->src_rect = read_rect_fractions(tag);
        if (depth == 2 && local == "stretch" && !blip->mode) blip->mode = BlipMode{BlipMode::Stretch{}};
        if (depth == 3 && local == "fillRect" && blip->mode) {
            if (auto* stretch = std::get_if<BlipMode::Stretch>(&blip->mode->value)) {
                stretch->fill_rect = read_rect_fractions(tag);
            }
        }
        if (depth == 3 && local == "alphaModFix") blip->alpha_amount = read_alpha_mod_fix(tag);
    } else if (auto* pattern = std::get_if<FillBuilder::Pattern>(&builder->value)) {
        if (depth == 2 && local == "fgClr") pattern->slot = FillBuilder::Pattern::Slot::Fg;
        if (depth == 2 && local == "bgClr") pattern->slot = FillBuilder::Pattern::Slot::Bg;
        if (depth == 3) {
            auto color = read_color_element(local, tag, colors);
            if (!color) return;
            if (pattern->slot == FillBuilder::Pattern::Slot::Fg && !pattern->fg) pattern->fg = std::move(color);
            if (pattern->slot == FillBuilder::Pattern::Slot::Bg && !pattern->bg) pattern->bg = std::move(color);
        }
    }
}

void FillReader::end(std::string_view local, std::uint32_t depth) {
    if (result || !builder) return;
    if (auto* gradient = std::get_if<FillBuilder::Gradient>(&builder->value); gradient && local == "gs" && depth == 3) {
        if (gradient->stop_pos && gradient->stop_color) {
            gradient->stops.push_back(GradientStop{*gradient->stop_pos, std::move(*gradient->stop_color)});
        }
        gradient->stop_pos.reset();
        gradient->stop_color.reset();
        gradient->in_stop = false;
        return;
    }
    if (auto* pattern = std::get_if<FillBuilder::Pattern>(&builder->value);
        pattern && depth == 2 && (local == "fgClr" || local == "bgClr")) {
        pattern->slot = FillBuilder::Pattern::Slot::None;
        return;
    }
    if (depth == 1 && local == builder_element(*builder)) {
        result = close_builder(*builder);
        builder.reset();
    }
}

std::optional<Fill> shape_fill_from_raw(std::string_view sp_xml, const ThemeColors& colors) {
    xml::Reader reader(sp_xml, xml::ReaderOptions{.validate_utf8 = false});
    FillReader fill{colors, std::nullopt, std::nullopt};
    bool inside = false;
    std::uint32_t depth = 0;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = xml_local_name(event->name);
        if (!inside) {
            // The reader's depth counts the element just opened: 2 is a direct child of the root.
            if (event->kind == xml::EventKind::StartTag && local == "spPr" && reader.depth() == 2) {
                inside = true;
                depth = 0;
            }
            continue;
        }
        switch (event->kind) {
            case xml::EventKind::StartTag:
                fill.start(local, *event, ++depth);
                break;
            case xml::EventKind::EmptyTag:
                fill.start(local, *event, depth + 1);
                fill.end(local, depth + 1);
                break;
            case xml::EventKind::EndTag:
                if (depth == 0) return std::move(fill.result);  // the end of spPr
                fill.end(local, depth);
                --depth;
                break;
            default:
                break;
        }
    }
    return std::move(fill.result);
}

}  // namespace ondrel::slides

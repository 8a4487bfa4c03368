#include "slides/reader/rid_resolver.hpp"

#include "core/log/log.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/part_paths.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view resolver_log_target = "ondrel_slides::reader";
constexpr std::string_view rid_prefix = "__rid:";

std::optional<std::string_view> placeholder_rid(const std::optional<std::string>& field) {
    if (!field || !field->starts_with(rid_prefix)) return std::nullopt;
    return std::string_view(*field).substr(rid_prefix.size());
}

const ResolvedImage* lookup(const ResolvedImages& pictures, std::string_view rid) {
    const auto found = pictures.find(std::string(rid));
    return found == pictures.end() ? nullptr : &found->second;
}

void warn_unresolved(std::string_view message, std::string_view rid) {
    log::warn(resolver_log_target, message, {{"rid", rid}});
}

// An SVG version becomes its content id, or disappears with a warning.
void resolve_svg_id(std::optional<std::string>& field, const ResolvedImages& pictures, std::string_view warning) {
    const auto rid = placeholder_rid(field);
    if (!rid) return;
    if (const auto* found = lookup(pictures, *rid)) {
        field = found->image_id;
        return;
    }
    warn_unresolved(warning, *rid);
    field.reset();
}

void resolve_image(Shape::Image& image, const ResolvedImages& pictures) {
    resolve_svg_id(image.svg_image_id, pictures, "svgBlip aponta para rId sem imagem SVG resolvida");
    if (!image.source_path_in_zip.starts_with(rid_prefix)) return;
    const std::string rid = image.source_path_in_zip.substr(rid_prefix.size());
    if (const auto* found = lookup(pictures, rid)) {
        image.source_path_in_zip = found->path;
        image.image_id = found->image_id;
        image.mime_type = found->mime_type;
    } else {
        warn_unresolved("blip aponta para rId sem entry de imagem resolvida", rid);
        image.source_path_in_zip.clear();
    }
}

void resolve_custom_geometry(Shape::CustomGeometry& shape, const ResolvedImages& pictures) {
    resolve_svg_id(shape.blip_svg_image_id, pictures, "svgBlip de custGeom aponta para rId sem imagem SVG resolvida");
    if (const auto rid = placeholder_rid(shape.blip_image_id)) {
        if (const auto* found = lookup(pictures, *rid)) {
            shape.blip_image_id = found->image_id;
            shape.blip_mime = found->mime_type;
        } else {
            warn_unresolved("custGeom blipFill aponta para rId sem imagem resolvida", *rid);
            shape.blip_image_id.reset();
            shape.blip_mime.reset();
        }
    }
    auto* blip = shape.fill ? std::get_if<Fill::Blip>(&shape.fill->value) : nullptr;
    if (blip == nullptr) return;
    const auto rid = placeholder_rid(blip->image_id);
    if (!rid) return;
    if (const auto* found = lookup(pictures, *rid)) {
        blip->image_id = found->image_id;
        blip->mime = found->mime_type;
        blip->src_cx_emu = found->size_emu ? std::optional(found->size_emu->first) : std::nullopt;
        blip->src_cy_emu = found->size_emu ? std::optional(found->size_emu->second) : std::nullopt;
    } else {
        blip->image_id.reset();
        blip->mime.reset();
    }
}

// The N of a target whose last segment is slideN.xml (or slideN).
std::optional<std::uint32_t> slide_number_in_target(std::string_view target) {
    const std::size_t slash = target.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? target : target.substr(slash + 1);
    if (segment.size() > 3 && segment.ends_with(".xml")) segment.remove_suffix(4);
    if (!segment.starts_with("slide")) return std::nullopt;
    return parse_owned_u32(segment.substr(5));
}

void apply_outcome(std::optional<Hyperlink>& link, const LinkTargets& targets) {
    auto outcome = resolve_rid_hyperlink(link, targets);
    if (outcome.kind == RidHyperlinkOutcome::Kind::Remove) link.reset();
    if (outcome.kind == RidHyperlinkOutcome::Kind::Replace) link = std::move(outcome.replacement);
}

}  // namespace

void resolve_run_hyperlinks(std::vector<Paragraph>& paragraphs, const LinkTargets& targets) {
    for (Paragraph& paragraph : paragraphs) {
        for (Run& run : paragraph.runs) {
            apply_outcome(run.hyperlink, targets);
            apply_outcome(run.hyperlink_mouse_over, targets);
        }
    }
}

void resolve_shape_blips(std::vector<Shape>& shapes, const ResolvedImages& pictures) {
    for (Shape& shape : shapes) {
        if (auto* image = std::get_if<Shape::Image>(&shape.value)) {
            resolve_image(*image, pictures);
        } else if (auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            resolve_custom_geometry(*custom, pictures);
        } else if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
            resolve_shape_blips(group->children, pictures);
        }
    }
}

RidHyperlinkOutcome resolve_rid_hyperlink(const std::optional<Hyperlink>& link, const LinkTargets& targets) {
    const auto* url = link ? std::get_if<Hyperlink::Url>(&link->value) : nullptr;
    if (url == nullptr || !url->href.starts_with(rid_prefix)) return {};
    const std::string_view rid = std::string_view(url->href).substr(rid_prefix.size());
    const RelEntry* entry = targets.rels.find(rid);
    if (entry == nullptr) return {RidHyperlinkOutcome::Kind::Remove, std::nullopt};
    if (rel_type_is(entry->rel_type, "slide")) {
        // The writer links by place in the slide order, so the place, not the number in the
        // part's name, is what survives a save of a deck whose parts are numbered out of order.
        const std::string part = resolve_part_target(targets.part_name, entry->target);
        if (const auto found = targets.slide_positions.find(part); found != targets.slide_positions.end()) {
            return {RidHyperlinkOutcome::Kind::Replace, Hyperlink{Hyperlink::Slide{found->second + 1, url->tooltip}}};
        }
        if (const auto number = slide_number_in_target(entry->target)) {
            return {RidHyperlinkOutcome::Kind::Replace, Hyperlink{Hyperlink::Slide{*number, url->tooltip}}};
        }
    }
    return {RidHyperlinkOutcome::Kind::Replace, Hyperlink{Hyperlink::Url{entry->target, url->tooltip}}};
}

void resolve_shape_hyperlinks(std::vector<Shape>& shapes, const LinkTargets& targets) {
    for (Shape& shape : shapes) {
        std::visit(
            [&](auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (requires { value.hyperlink; }) apply_outcome(value.hyperlink, targets);
                if constexpr (std::is_same_v<T, Shape::Text>) resolve_run_hyperlinks(value.paragraphs, targets);
                if constexpr (std::is_same_v<T, Shape::Group>) resolve_shape_hyperlinks(value.children, targets);
                if constexpr (std::is_same_v<T, Shape::Table>) {
                    for (TableRow& row : value.rows) {
                        for (TableCell& cell : row.cells) resolve_run_hyperlinks(cell.text_blocks, targets);
                    }
                }
            },
            shape.value);
    }
}

std::optional<std::string> svg_blip_rid(std::string_view xml) {
    const std::size_t at = xml.find("svgBlip");
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = xml.substr(at, close - at);
    const std::size_t attr = tag.find("embed=\"");
    if (attr == std::string_view::npos) return std::nullopt;
    const std::size_t value_start = attr + 7;
    const std::size_t value_end = tag.find('"', value_start);
    if (value_end == std::string_view::npos || value_end == value_start) return std::nullopt;
    return std::string(tag.substr(value_start, value_end - value_start));
}

}  // namespace ondrel::slides

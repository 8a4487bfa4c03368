#include "slides/writer/shape_elements.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "slides/writer/text_writer.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view svg_ext_uri = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
constexpr std::string_view p14_namespace = "http://schemas.microsoft.com/office/powerpoint/2010/main";

// A placeholder that still has its layout's frame writes no transform and keeps following it.
bool keeps_inherited_frame(const Position& p) {
    return p.inherited_box && p.rot_60k == 0 && !p.flip_h && !p.flip_v && p.x_emu == p.inherited_box->x_emu &&
           p.y_emu == p.inherited_box->y_emu && p.width_emu == p.inherited_box->width_emu &&
           p.height_emu == p.inherited_box->height_emu;
}

// The transform, unless the shape keeps its inherited frame, with extents of at least `min_extent`.
void write_shape_xfrm(std::string& out, const Position& position, std::int64_t min_extent) {
    if (keeps_inherited_frame(position)) return;
    Position written = position;
    written.width_emu = std::max(written.width_emu, min_extent);
    written.height_emu = std::max(written.height_emu, min_extent);
    write_xfrm(out, written);
}

void write_srgb(std::string& out, std::string_view colour, std::optional<std::uint8_t> alpha_percent) {
    if (!alpha_percent) {
        fmt::format_to(std::back_inserter(out), R"(<a:srgbClr val="{}"/>)", colour);
        return;
    }
    const unsigned alpha = std::min<unsigned>(*alpha_percent, 100) * 1000;
    fmt::format_to(std::back_inserter(out), R"(<a:srgbClr val="{}"><a:alpha val="{}"/></a:srgbClr>)", colour, alpha);
}

void write_text_fill(std::string& out, const Shape::Text& shape) {
    if (!shape.fill) {
        if (shape.raw.fill_xml) out += *shape.raw.fill_xml;
        return;
    }
    if (std::holds_alternative<Fill::None>(shape.fill->value)) {
        out += "<a:noFill/>";
    } else if (const auto* solid = std::get_if<Fill::Solid>(&shape.fill->value)) {
        if (const auto hex = hex_color_value(solid->color)) {
            fmt::format_to(std::back_inserter(out), R"(<a:solidFill><a:srgbClr val="{}"/></a:solidFill>)", *hex);
        }
    }
}

void write_body_pr(std::string& out, const Shape::Text& shape) {
    out += "<a:bodyPr";
    const std::optional<TextBodyProperties>& props = shape.text_body_props;
    if (props) {
        if (props->rotation_60k) fmt::format_to(std::back_inserter(out), " rot=\"{}\"", *props->rotation_60k);
        if (props->anchor) {
            static constexpr std::string_view anchors[] = {"t", "ctr", "b", "just", "dist"};
            fmt::format_to(std::back_inserter(out), " anchor=\"{}\"", anchors[static_cast<std::size_t>(*props->anchor)]);
        }
        if (props->vert && is_ascii_token(*props->vert)) fmt::format_to(std::back_inserter(out), " vert=\"{}\"", *props->vert);
    }
    if (const auto& ins = shape.text_insets) {
        fmt::format_to(std::back_inserter(out), R"( lIns="{}" tIns="{}" rIns="{}" bIns="{}")", ins->l_emu, ins->t_emu,
                       ins->r_emu, ins->b_emu);
    }
    if (props && props->column_count) {
        fmt::format_to(std::back_inserter(out), " numCol=\"{}\"", std::clamp<std::uint32_t>(*props->column_count, 1, 16));
    }
    if (props && props->column_spacing_emu) {
        fmt::format_to(std::back_inserter(out), " spcCol=\"{}\"", std::max<std::int64_t>(*props->column_spacing_emu, 0));
    }
    const bool no_wrap = props && props->wrap == TextWrap::None;
    out += no_wrap ? R"( wrap="none" rtlCol="0")" : R"( wrap="square" rtlCol="0")";
    const bool warp = shape.text_warp && is_ascii_token(*shape.text_warp);
    const bool autofit = props && props->autofit;
    if (!warp && !autofit) {
        out += "/>";
        return;
    }
    out += '>';
    if (warp) fmt::format_to(std::back_inserter(out), R"(<a:prstTxWarp prst="{}"><a:avLst/></a:prstTxWarp>)", *shape.text_warp);
    if (autofit) write_autofit(out, *props->autofit);
    out += "</a:bodyPr>";
}

void write_geometric_outline(std::string& out, const Shape::Geometric& shape, const std::optional<std::string>& stroke) {
    if (!shape.stroke_cap && !shape.stroke_dash && !shape.stroke_color && !shape.stroke_weight_emu && !shape.head_end &&
        !shape.tail_end) {
        return;
    }
    out += "<a:ln";
    if (shape.stroke_weight_emu) fmt::format_to(std::back_inserter(out), " w=\"{}\"", *shape.stroke_weight_emu);
    if (shape.stroke_cap && !shape.stroke_cap->empty()) {
        out += " cap=\"";
        append_xml_escaped(out, *shape.stroke_cap);
        out += '"';
    }
    const std::size_t open_end = out.size();
    out += '>';
    if (stroke) {
        out += "<a:solidFill>";
        write_srgb(out, *stroke, shape.opacity);
        out += "</a:solidFill>";
    }
    if (shape.stroke_dash && !shape.stroke_dash->empty()) {
        out += "<a:prstDash val=\"";
        append_xml_escaped(out, *shape.stroke_dash);
        out += "\"/>";
    }
    write_line_end(out, "headEnd", shape.head_end);
    write_line_end(out, "tailEnd", shape.tail_end);
    if (out.size() == open_end + 1) {
        out.replace(open_end, 1, "/>");
        return;
    }
    out += "</a:ln>";
}

// The kept media extension list with its embed renumbered, or nothing when it cannot be reused.
std::optional<std::string> reused_media_ext_lst(const std::optional<std::string>& kept, std::string_view media_rid) {
    static constexpr std::string_view embed = "r:embed=";
    if (!kept || kept->find("r:link=") != std::string::npos || kept->find("r:id=") != std::string::npos) {
        return std::nullopt;
    }
    const std::size_t at = kept->find(embed);
    if (at == std::string::npos || kept->find(embed, at + 1) != std::string::npos) return std::nullopt;
    const std::size_t open = at + embed.size();
    if (open >= kept->size() || (*kept)[open] != '"') return std::nullopt;
    const std::size_t close = kept->find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string list = kept->substr(0, open + 1);
    list += media_rid;
    list.append(*kept, close);
    if (list.find("<p14:") != std::string::npos && list.find("xmlns:p14=") == std::string::npos) {
        const std::string declared = fmt::format(R"(<p14:media xmlns:p14="{}")", p14_namespace);
        static constexpr std::string_view bare = "<p14:media";
        for (std::size_t pos = list.find(bare); pos != std::string::npos; pos = list.find(bare, pos + declared.size())) {
            list.replace(pos, bare.size(), declared);
        }
    }
    return list;
}

void write_media_ext_lst(std::string& out, const Shape::Image& shape, const MediaRel& media) {
    if (media.external) return;
    if (auto reused = reused_media_ext_lst(shape.media_ext_lst_xml, media.media_rid)) {
        out += *reused;
        return;
    }
    fmt::format_to(std::back_inserter(out),
                   R"(<p:extLst><p:ext uri="{{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}}"><p14:media xmlns:p14="{}" r:embed="{}"/></p:ext></p:extLst>)",
                   p14_namespace, media.media_rid);
}

void write_svg_ext(std::string& out, std::string_view svg_rid) {
    fmt::format_to(std::back_inserter(out),
                   R"(<a:ext uri="{}"><asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="{}"/></a:ext>)",
                   svg_ext_uri, svg_rid);
}

void write_blip_fill(std::string& out, const Shape::Image& shape, std::string_view image_rid,
                     const std::optional<std::string>& svg_rid) {
    if (!shape.blip_fill_extras_xml) {
        out += "<p:blipFill>";
        blip_element_xml(out, image_rid, svg_rid);
        out += "<a:stretch><a:fillRect/></a:stretch></p:blipFill>";
        return;
    }
    const BlipFillExtras& extras = *shape.blip_fill_extras_xml;
    out += "<p:blipFill>";
    if (extras.blip_children && !extras.blip_children->empty()) {
        std::string children = rewrite_svg_blip_embed(*extras.blip_children, svg_rid);
        if (svg_rid && children.find("svgBlip") == std::string::npos) {
            std::string ext;
            write_svg_ext(ext, *svg_rid);
            const std::size_t close = children.find("</a:extLst>");
            if (close != std::string::npos) {
                children.insert(close, ext);
            } else {
                children += "<a:extLst>" + ext + "</a:extLst>";
            }
        }
        fmt::format_to(std::back_inserter(out), R"(<a:blip r:embed="{}">)", image_rid);
        out += children;
        out += "</a:blip>";
    } else {
        blip_element_xml(out, image_rid, svg_rid);
    }
    if (extras.src_rect) out += *extras.src_rect;
    if (extras.fill_mode && !extras.fill_mode->empty()) {
        out += *extras.fill_mode;
    } else {
        out += "<a:stretch><a:fillRect/></a:stretch>";
    }
    out += "</p:blipFill>";
}

}  // namespace

void write_autofit(std::string& out, const AutofitKind& autofit) {
    if (std::holds_alternative<AutofitKind::NoAutofit>(autofit.value)) {
        out += "<a:noAutofit/>";
    } else if (std::holds_alternative<AutofitKind::ShapeAutofit>(autofit.value)) {
        out += "<a:spAutoFit/>";
    } else {
        const auto& normal = std::get<AutofitKind::NormalAutofit>(autofit.value);
        out += "<a:normAutofit";
        if (normal.font_scale_x1000) fmt::format_to(std::back_inserter(out), " fontScale=\"{}\"", *normal.font_scale_x1000);
        if (normal.line_spacing_reduction_x1000) {
            fmt::format_to(std::back_inserter(out), " lnSpcReduction=\"{}\"", *normal.line_spacing_reduction_x1000);
        }
        out += "/>";
    }
}

void blip_element_xml(std::string& out, std::string_view rid, const std::optional<std::string>& svg_rid) {
    if (!svg_rid || svg_rid->empty()) {
        fmt::format_to(std::back_inserter(out), R"(<a:blip r:embed="{}"/>)", rid);
        return;
    }
    fmt::format_to(std::back_inserter(out), R"(<a:blip r:embed="{}"><a:extLst>)", rid);
    write_svg_ext(out, *svg_rid);
    out += "</a:extLst></a:blip>";
}

std::string rewrite_svg_blip_embed(std::string_view children, const std::optional<std::string>& svg_rid) {
    const std::size_t svg = children.find("svgBlip");
    if (svg == std::string_view::npos) return std::string(children);
    const std::size_t tag_end = tag_end_outside_quotes(children, svg);
    const std::size_t embed = children.substr(0, tag_end).find("embed=\"", svg);
    if (embed == std::string_view::npos) return std::string(children);
    const std::size_t value = embed + 7;
    const std::size_t close = children.find('"', value);
    if (close == std::string_view::npos || close > tag_end) return std::string(children);
    std::string out;
    if (svg_rid) {
        out.append(children.substr(0, value));
        out += *svg_rid;
        out.append(children.substr(close));
        return out;
    }
    std::size_t start = embed;
    if (start >= 2 && children.substr(start - 2, 2) == "r:") start -= 2;
    while (start > svg && (children[start - 1] == ' ' || children[start - 1] == '\t' || children[start - 1] == '\n' ||
                           children[start - 1] == '\r')) {
        --start;
    }
    out.append(children.substr(0, start));
    out.append(children.substr(close + 1));
    return out;
}

void write_text_shape(std::string& out, std::uint32_t id, const Shape::Text& shape, HyperlinkCollector& collector) {
    out += "<p:sp><p:nvSpPr>";
    write_cnvpr(out, fmt::format(R"(id="{0}" name="TextBox {0}")", id), shape.hyperlink, collector);
    out += R"(<p:cNvSpPr txBox="1"/>)";
    write_nv_pr(out, shape.placeholder, "");
    out += "</p:nvSpPr><p:spPr>";
    // Text boxes may be empty (zero extent); a negative extent is refused by strict readers.
    write_shape_xfrm(out, shape.position, 0);
    out += R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";
    write_text_fill(out, shape);
    if (shape.raw.line_xml) out += *shape.raw.line_xml;
    if (shape.effect_list_xml) out += *shape.effect_list_xml;
    if (shape.sp3d_xml) out += *shape.sp3d_xml;
    out += "</p:spPr>";
    if (shape.raw.style_xml) out += *shape.raw.style_xml;
    out += "<p:txBody>";
    write_body_pr(out, shape);
    out += "<a:lstStyle/>";
    for (const Paragraph& paragraph : shape.paragraphs) write_slide_paragraph(out, paragraph, collector);
    if (shape.paragraphs.empty()) out += "<a:p/>";
    out += "</p:txBody></p:sp>";
}

void write_geometric_shape(std::string& out, std::uint32_t id, const Shape::Geometric& shape,
                           HyperlinkCollector& collector) {
    out += "<p:sp><p:nvSpPr>";
    write_cnvpr(out, fmt::format(R"(id="{0}" name="Shape {0}")", id), shape.hyperlink, collector);
    out += "<p:cNvSpPr/>";
    write_nv_pr(out, shape.placeholder, "");
    out += "</p:nvSpPr><p:spPr>";
    write_shape_xfrm(out, shape.position, 1);
    fmt::format_to(std::back_inserter(out), R"(<a:prstGeom prst="{}"><a:avLst/></a:prstGeom>)",
                   preset_geometry_name(shape.kind));
    std::optional<std::uint8_t> fill_alpha = shape.fill_opacity;
    if (shape.fill_opacity && shape.opacity) fill_alpha = std::min(*shape.fill_opacity, *shape.opacity);
    if (!shape.fill_opacity) fill_alpha = shape.opacity;
    if (const auto fill = hex_color_value(shape.fill_color)) {
        out += "<a:solidFill>";
        write_srgb(out, *fill, fill_alpha);
        out += "</a:solidFill>";
    } else {
        out += "<a:noFill/>";
    }
    write_geometric_outline(out, shape, hex_color_value(shape.stroke_color));
    if (shape.effect_list_xml) out += *shape.effect_list_xml;
    if (shape.sp3d_xml) out += *shape.sp3d_xml;
    out += "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>";
}

void write_picture(std::string& out, std::uint32_t id, const Shape::Image& shape, std::string_view image_rid,
                   const std::optional<std::string>& svg_rid, const std::optional<MediaRel>& media,
                   HyperlinkCollector& collector) {
    std::string extra;
    if (media) {
        fmt::format_to(std::back_inserter(extra), R"(<a:{}File r:link="{}"/>)",
                       media->kind == MediaKind::Audio ? "audio" : "video", media->rid);
    }
    if (shape.cust_data_xml) extra += *shape.cust_data_xml;
    if (media) write_media_ext_lst(extra, shape, *media);
    out += "<p:pic><p:nvPicPr>";
    write_cnvpr(out, fmt::format(R"(id="{0}" name="Picture {0}")", id), shape.hyperlink, collector);
    out += R"(<p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr>)";
    write_nv_pr(out, shape.placeholder, extra);
    out += "</p:nvPicPr>";
    write_blip_fill(out, shape, image_rid, svg_rid);
    out += "<p:spPr>";
    write_shape_xfrm(out, shape.position, 1);
    if (shape.geom_xml && !shape.geom_xml->empty()) {
        out += *shape.geom_xml;
    } else {
        out += R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";
    }
    if (shape.effect_list_xml) out += *shape.effect_list_xml;
    if (shape.scene3d_xml) out += *shape.scene3d_xml;
    if (shape.sp3d_xml) out += *shape.sp3d_xml;
    out += "</p:spPr></p:pic>";
}

std::string media_key_of(const Shape::Image& image) {
    if (image.media_link_target) return *image.media_link_target;
    return image.media_id.value_or("");
}

}  // namespace ondrel::slides

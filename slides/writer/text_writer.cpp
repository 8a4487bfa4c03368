#include "slides/writer/text_writer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view writer_log_target = "ondrel_slides::writer";

template <typename T>
void append_number_attr(std::string& out, std::string_view name, const std::optional<T>& value) {
    if (value) fmt::format_to(std::back_inserter(out), " {}=\"{}\"", name, *value);
}

void append_text_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_xml_escaped(out, value);
    out += '"';
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

void write_spacing(std::string& out, std::string_view name, const std::optional<SpacingValue>& spacing) {
    if (!spacing) return;
    const bool percent = std::holds_alternative<SpacingValue::Percent>(spacing->value);
    const std::int32_t value = percent ? std::get<SpacingValue::Percent>(spacing->value).val
                                       : std::get<SpacingValue::Points>(spacing->value).val;
    fmt::format_to(std::back_inserter(out), "<a:{0}><a:{1} val=\"{2}\"/></a:{0}>", name,
                   percent ? "spcPct" : "spcPts", value);
}

void write_bullet(std::string& out, const std::optional<BulletStyle>& bullet) {
    if (!bullet) return;
    if (const auto* ch = std::get_if<BulletStyle::Char>(&bullet->value)) {
        out += "<a:buChar char=\"";
        append_xml_escaped(out, ch->character);
        out += "\"/>";
    } else if (const auto* num = std::get_if<BulletStyle::AutoNum>(&bullet->value)) {
        out += "<a:buAutoNum type=\"";
        append_xml_escaped(out, num->type);
        out += "\"/>";
    } else {
        out += "<a:buNone/>";
    }
}

bool has_paragraph_properties(const Paragraph& p) {
    return p.margin_left_emu || p.indent_emu || p.bullet_style || p.line_spacing || p.space_before ||
           p.space_after || p.indent_level != 0 || (p.align && is_ascii_token(*p.align)) || present(p.ppr_bu_extras_xml) ||
           present(p.ppr_extra_children_xml);
}

void write_paragraph_properties(std::string& out, const Paragraph& p) {
    out += "<a:pPr";
    append_number_attr(out, "marL", p.margin_left_emu);
    if (p.indent_level != 0) fmt::format_to(std::back_inserter(out), " lvl=\"{}\"", std::min<int>(p.indent_level, 8));
    append_number_attr(out, "indent", p.indent_emu);
    if (p.align && is_ascii_token(*p.align)) fmt::format_to(std::back_inserter(out), " algn=\"{}\"", *p.align);
    const std::size_t open_end = out.size();
    out += '>';
    write_spacing(out, "lnSpc", p.line_spacing);
    write_spacing(out, "spcBef", p.space_before);
    write_spacing(out, "spcAft", p.space_after);
    if (p.ppr_bu_extras_xml) out += *p.ppr_bu_extras_xml;
    write_bullet(out, p.bullet_style);
    if (p.ppr_extra_children_xml) out += *p.ppr_extra_children_xml;
    if (out.size() == open_end + 1) {
        out.replace(open_end, 1, "/>");
        return;
    }
    out += "</a:pPr>";
}

// A line break whose run carries nothing else is a bare <a:br/>.
bool is_bare_break(const Run& run) {
    Run bare;
    bare.line_break = true;
    return run == bare;
}

}  // namespace

std::string_view placeholder_type_name(const PlaceholderType& type) {
    return std::visit(
        [](const auto& t) -> std::string_view {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, PlaceholderType::Title>) return "title";
            if constexpr (std::is_same_v<T, PlaceholderType::Body>) return "body";
            if constexpr (std::is_same_v<T, PlaceholderType::CtrTitle>) return "ctrTitle";
            if constexpr (std::is_same_v<T, PlaceholderType::SubTitle>) return "subTitle";
            if constexpr (std::is_same_v<T, PlaceholderType::Date>) return "dt";
            if constexpr (std::is_same_v<T, PlaceholderType::Footer>) return "ftr";
            if constexpr (std::is_same_v<T, PlaceholderType::SlideNum>) return "sldNum";
            if constexpr (std::is_same_v<T, PlaceholderType::Pic>) return "pic";
            if constexpr (std::is_same_v<T, PlaceholderType::Chart>) return "chart";
            if constexpr (std::is_same_v<T, PlaceholderType::Other>) return t.value;
        },
        type.value);
}

void write_nv_pr(std::string& out, const std::optional<Placeholder>& placeholder, std::string_view extra_children) {
    if (!placeholder && extra_children.empty()) {
        out += "<p:nvPr/>";
        return;
    }
    out += "<p:nvPr>";
    if (placeholder) {
        out += "<p:ph";
        append_text_attr(out, "type", placeholder_type_name(placeholder->ph_type));
        append_number_attr(out, "idx", placeholder->idx);
        out += "/>";
    }
    out += extra_children;
    out += "</p:nvPr>";
}

void write_xfrm(std::string& out, const Position& position) {
    out += "<a:xfrm";
    if (position.rot_60k != 0) fmt::format_to(std::back_inserter(out), " rot=\"{}\"", position.rot_60k);
    if (position.flip_h) out += " flipH=\"1\"";
    if (position.flip_v) out += " flipV=\"1\"";
    fmt::format_to(std::back_inserter(out), R"(><a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/></a:xfrm>)",
                   position.x_emu, position.y_emu, position.width_emu, position.height_emu);
}

void write_run_properties(std::string& out, const Run& run, HyperlinkCollector& collector) {
    out += "<a:rPr";
    append_text_attr(out, "lang", run.lang ? std::string_view(*run.lang) : std::string_view("pt-BR"));
    append_number_attr(out, "sz", run.size_hundredths);
    if (run.bold) out += " b=\"1\"";
    if (run.italic) out += " i=\"1\"";
    if (run.underline) out += " u=\"sng\"";
    if (present(run.strike)) append_text_attr(out, "strike", *run.strike);
    append_number_attr(out, "spc", run.spc);
    append_number_attr(out, "baseline", run.baseline);
    if (present(run.caps)) append_text_attr(out, "cap", *run.caps);
    append_number_attr(out, "kern", run.kern);

    std::vector<std::pair<std::string, std::string>> children;
    // Colours reach the model through JSON: one that is not six hex digits writes no element
    // rather than an attribute value a strict reader refuses.
    if (const auto hex = hex_color_value(run.color)) {
        children.emplace_back("solidFill", fmt::format(R"(<a:solidFill><a:srgbClr val="{}"/></a:solidFill>)", *hex));
    }
    if (const auto hex = hex_color_value(run.highlight)) {
        children.emplace_back("highlight", fmt::format(R"(<a:highlight><a:srgbClr val="{}"/></a:highlight>)", *hex));
    }
    if (run.font_face) {
        std::string latin = "<a:latin typeface=\"";
        append_xml_escaped(latin, *run.font_face);
        latin += "\"/>";
        children.emplace_back("latin", std::move(latin));
    }
    if (run.rpr_extra_children_xml) {
        auto extras = split_rpr_children(run.highlight ? strip_highlight(*run.rpr_extra_children_xml)
                                                        : *run.rpr_extra_children_xml);
        std::move(extras.begin(), extras.end(), std::back_inserter(children));
    }
    if (run.hyperlink) {
        std::string link;
        write_hyperlink_element(link, "a:hlinkClick", *run.hyperlink, collector);
        children.emplace_back("hlinkClick", std::move(link));
    }
    if (run.hyperlink_mouse_over) {
        std::string link;
        write_hyperlink_element(link, "a:hlinkMouseOver", *run.hyperlink_mouse_over, collector);
        children.emplace_back("hlinkMouseOver", std::move(link));
    }
    const std::string joined = order_rpr_children(std::move(children));
    if (joined.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += joined;
    out += "</a:rPr>";
}

void write_slide_run(std::string& out, const Run& run, HyperlinkCollector& collector) {
    const bool is_field = run.field && !run.field->id.empty();
    if (is_field) {
        out += "<a:fld";
        append_text_attr(out, "id", run.field->id);
        if (run.field->type) append_text_attr(out, "type", *run.field->type);
        out += '>';
    } else {
        out += "<a:r>";
    }
    write_run_properties(out, run, collector);
    out += "<a:t>";
    append_text_escaped(out, run.text);
    out += "</a:t>";
    out += is_field ? "</a:fld>" : "</a:r>";
}

void write_slide_paragraph(std::string& out, const Paragraph& paragraph, HyperlinkCollector& collector) {
    out += "<a:p>";
    if (has_paragraph_properties(paragraph)) write_paragraph_properties(out, paragraph);
    for (const Run& run : paragraph.runs) {
        if (!run.line_break) {
            write_slide_run(out, run, collector);
        } else if (!run.text.empty()) {
            log::warn(writer_log_target,
                      "BUG-563: run de quebra de linha com texto — emitindo `<a:br/>` + `<a:r>` para NÃO perder o texto",
                      {{"texto", run.text}});
            out += "<a:br/>";
            write_slide_run(out, run, collector);
        } else if (is_bare_break(run)) {
            out += "<a:br/>";
        } else {
            out += "<a:br>";
            write_run_properties(out, run, collector);
            out += "</a:br>";
        }
    }
    if (paragraph.end_para_rpr_xml) {
        out += *paragraph.end_para_rpr_xml;
    } else if (paragraph.runs.empty()) {
        out += "<a:endParaRPr/>";
    }
    out += "</a:p>";
}

}  // namespace ondrel::slides

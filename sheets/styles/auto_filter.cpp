#include "sheets/styles/auto_filter.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/element_scan.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/styles/worksheet_extras.hpp"


namespace ondrel::sheets::styles {
namespace {

struct DxfColors {
    std::optional<std::string> fill;
    std::optional<std::string> background;
    std::optional<std::string> font;
};

std::optional<std::string> element_color(const xml::Event& tag, const std::vector<std::string>& theme_colors) {
    if (const auto rgb = detail::attr_text(tag, "rgb")) return normalize_rgb(*rgb);
    return resolve_style_color(detail::attr_u32(tag, "theme"), detail::attr_f64(tag, "tint"),
                               detail::attr_u32(tag, "indexed"), theme_colors);
}

// The first fill, background and font colours of one dxf element; a malformed fragment gives what
// came before the fault.
DxfColors scan_dxf_colors(std::string_view fragment, const std::vector<std::string>& theme_colors) {
    DxfColors out;
    bool in_font = false;
    xml::Reader reader(fragment, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == xml::EventKind::EndOfInput) return out;
        if (ev->kind == xml::EventKind::EndTag) {
            if (ev->local_name() == "font") in_font = false;
            continue;
        }
        if (ev->kind != xml::EventKind::StartTag && ev->kind != xml::EventKind::EmptyTag) continue;
        const std::string_view name = ev->local_name();
        if (name == "font") {
            in_font = true;
        } else if (name == "fgColor" && !out.fill) {
            out.fill = element_color(*ev, theme_colors);
        } else if (name == "bgColor" && !out.background) {
            out.background = element_color(*ev, theme_colors);
        } else if (name == "color" && in_font && !out.font) {
            out.font = element_color(*ev, theme_colors);
        }
    }
}

}  // namespace

void capture_auto_filter_xml(std::string_view xml, AutoFilter& filter) {
    if (!text::is_valid_utf8(xml)) return;
    const auto e = detail::first_element(xml, "autoFilter", "\t\r\n />");
    if (!e) return;
    const std::string_view raw = xml.substr(e->begin, e->end - e->begin);
    if (raw.find("dateGroupItem") != std::string_view::npos || raw.find("blank=") != std::string_view::npos) {
        filter.raw_xml = std::string(raw);
    }
}

void resolve_color_filters(AutoFilter& filter, const std::vector<std::string>& dxf_blocks,
                           const std::vector<std::string>& theme_colors) {
    for (FilterColumn& col : filter.filter_columns) {
        if (!col.color || !col.color->dxf_xml || !col.color->dxf_xml->starts_with(kColorFilterMarker)) continue;
        ColorFilter& c = *col.color;
        const auto n = detail::parse_u64(std::string_view(*c.dxf_xml).substr(kColorFilterMarker.size()));
        if (!n || *n >= dxf_blocks.size()) {
            c.color.reset();
            c.dxf_xml.reset();
            continue;
        }
        const DxfColors found = scan_dxf_colors(dxf_blocks[*n], theme_colors);
        if (c.cell_color) c.color = found.fill ? found.fill : found.background;
        else c.color = found.font ? found.font : (found.fill ? found.fill : found.background);
        c.dxf_xml = dxf_blocks[*n];
    }
}

}  // namespace ondrel::sheets::styles

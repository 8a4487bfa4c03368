#include "sheets/reader/default_font.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace ondrel::sheets::reader {
namespace {

struct FontFacts {
    std::optional<std::string> name;
    std::optional<std::string> size;
};

}  // namespace

std::optional<DefaultFont> read_default_font(std::string_view styles_xml) {
    std::vector<FontFacts> fonts;
    std::vector<std::optional<std::uint64_t>> style_xf_fonts;  // fontId of each cellStyleXfs xf
    std::optional<std::optional<std::uint64_t>> normal_xf;    // xfId of the first Normal style
    enum class Section { none, fonts, style_xfs, cell_styles } section = Section::none;
    bool in_font = false;
    const bool ok = detail::scan_xml(styles_xml, [&](const xml::Event& ev) {
        const std::string_view name = ev.local_name();
        if (ev.kind == xml::EventKind::EndTag) {
            if (name == "fonts" || name == "cellStyleXfs" || name == "cellStyles") section = Section::none;
            if (name == "font") in_font = false;
            return detail::ScanStep::go_on;
        }
        if (!detail::is_start(ev)) return detail::ScanStep::go_on;
        if (name == "fonts") section = Section::fonts;
        if (name == "cellStyleXfs") section = Section::style_xfs;
        if (name == "cellStyles") section = Section::cell_styles;
        if (section == Section::fonts && name == "font") {
            fonts.emplace_back();
            in_font = ev.kind == xml::EventKind::StartTag;
        } else if (in_font && name == "name" && !fonts.back().name) {
            fonts.back().name = detail::attr_text(ev, "val").value_or("");
        } else if (in_font && name == "sz" && !fonts.back().size) {
            fonts.back().size = detail::attr_text(ev, "val").value_or("");
        } else if (section == Section::style_xfs && name == "xf") {
            const auto id = detail::attr_text(ev, "fontId");
            style_xf_fonts.push_back(id ? detail::parse_u64(text::trim(*id)) : std::nullopt);
        } else if (section == Section::cell_styles && name == "cellStyle" && !normal_xf) {
            const auto style_name = detail::attr_text(ev, "name");
            if (style_name && text::equals_ignoring_ascii_case(text::trim(*style_name), "normal")) {
                const auto xf = detail::attr_text(ev, "xfId");
                normal_xf = xf ? detail::parse_u64(text::trim(*xf)) : std::nullopt;
            }
        }
        return detail::ScanStep::go_on;
    });
    if (!ok || fonts.empty()) return std::nullopt;
    std::uint64_t font_index = 0;
    if (normal_xf && *normal_xf && **normal_xf < style_xf_fonts.size()) {
        font_index = style_xf_fonts[**normal_xf].value_or(0);
    }
    const FontFacts& font = fonts[font_index < fonts.size() ? font_index : 0];
    DefaultFont out;
    if (font.name && !text::trim(*font.name).empty()) out.font_family = std::string(text::trim(*font.name));
    if (font.size) {
        const auto size = detail::parse_f64(text::trim(*font.size));
        if (size && std::isfinite(*size) && *size > 0) out.font_size = size;
    }
    if (!out.font_family && !out.font_size) return std::nullopt;
    return out;
}

}  // namespace ondrel::sheets::reader

#include "sheets/styles/sheet_view.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/styles/color.hpp"

namespace ondrel::sheets::styles {
namespace {

using detail::ScanStep;

using detail::attr_f64;
using detail::attr_u32;

bool is_end(const xml::Event& ev, std::string_view name) {
    return ev.kind == xml::EventKind::EndTag && ev.local_name() == name;
}

std::optional<std::string> tab_color(const xml::Event& tag, const std::vector<std::string>& theme_colors) {
    if (const auto rgb = detail::attr_text(tag, "rgb")) return normalize_rgb(*rgb);
    return resolve_style_color(attr_u32(tag, "theme"), attr_f64(tag, "tint"), attr_u32(tag, "indexed"), theme_colors);
}

std::optional<std::uint16_t> zoom_of(const xml::Event& sheet_view) {
    const auto v = detail::attr_text(sheet_view, "zoomScale");
    const auto n = v ? detail::parse_u32(*v) : std::nullopt;
    if (!n || *n < 10 || *n > 400 || *n == 100) return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

// Calls fn(start element, local name) for the elements from the first sheetViews on, until its
// end tag or fn says stop.
template <class Fn>
bool scan_sheet_views(std::string_view xml, Fn fn) {
    bool in_views = false;
    return detail::scan_xml(xml, [&](const xml::Event& ev) {
        if (is_end(ev, "sheetViews")) return ScanStep::stop;
        if (!detail::is_start(ev)) return ScanStep::go_on;
        const std::string_view name = ev.local_name();
        if (name == "sheetViews") in_views = true;
        return in_views ? fn(ev, name) : ScanStep::go_on;
    });
}

}  // namespace

std::optional<FrozenPane> scan_frozen_pane(std::string_view xml) {
    std::optional<FrozenPane> out;
    const bool read = scan_sheet_views(xml, [&](const xml::Event& ev, std::string_view name) {
        if (name != "pane") return ScanStep::go_on;
        bool frozen = false;
        std::uint32_t x = 0, y = 0;
        auto cursor = ev.attributes();
        while (auto a = cursor.next()) {
            if (!*a) continue;
            const std::string_view attr = (*a)->local_name();
            const auto v = detail::decode_attr_value((*a)->raw_value);
            if (attr == "state") frozen = v && (*v == "frozen" || *v == "frozenSplit");
            else if (attr == "xSplit") x = v ? detail::parse_u32(*v).value_or(0) : 0;
            else if (attr == "ySplit") y = v ? detail::parse_u32(*v).value_or(0) : 0;
        }
        if (!frozen || (x == 0 && y == 0)) return ScanStep::go_on;
        out = FrozenPane{x, y};
        return ScanStep::stop;
    });
    return read ? out : std::nullopt;
}

std::optional<bool> scan_show_gridlines(std::string_view xml) {
    std::optional<bool> out;
    const bool read = scan_sheet_views(xml, [&](const xml::Event& ev, std::string_view name) {
        if (name != "sheetView") return ScanStep::go_on;
        auto cursor = ev.attributes();
        while (auto a = cursor.next()) {
            if (!*a || (*a)->local_name() != "showGridLines") continue;
            const auto v = detail::decode_attr_value((*a)->raw_value);
            out = !(v && (detail::ascii_iequals(*v, "false") || *v == "0"));
            break;
        }
        return ScanStep::stop;
    });
    return read ? out : std::nullopt;
}

TabColorAndZoom scan_tab_color_and_zoom(std::string_view xml, const std::vector<std::string>& theme_colors) {
    TabColorAndZoom out;
    bool zoom_read = false;
    // A fault keeps what came before it.
    detail::scan_xml(xml, [&](const xml::Event& ev) {
        if (!detail::is_start(ev)) return ScanStep::go_on;
        const std::string_view name = ev.local_name();
        if (name == "tabColor" && !out.tab_color) {
            out.tab_color = tab_color(ev, theme_colors);
        } else if (name == "sheetView" && !zoom_read) {
            zoom_read = true;
            out.zoom = zoom_of(ev);
        }
        return ScanStep::go_on;
    });
    return out;
}

std::optional<std::string> scan_active_cell(std::string_view xml) {
    std::optional<std::string> out;
    bool in_first_view = false;
    const bool read = scan_sheet_views(xml, [&](const xml::Event& ev, std::string_view name) {
        if (name == "sheetView") {
            if (in_first_view) return ScanStep::stop;
            in_first_view = true;
            return ScanStep::go_on;
        }
        if (!in_first_view || name != "selection") return ScanStep::go_on;
        std::optional<std::string> candidate;
        auto cursor = ev.attributes();
        while (auto a = cursor.next()) {
            if (!*a) continue;
            const std::string_view attr = (*a)->local_name();
            const auto v = detail::decode_attr_value((*a)->raw_value);
            if (!v) continue;
            if (attr == "sqref") {
                std::string_view first = text::trim_start(*v);
                first = first.substr(0, first.find_first_of(" \t\r\n"));
                first = text::trim(first.substr(0, first.find(':')));
                if (!first.empty()) candidate = std::string(first);
            } else if (attr == "activeCell") {
                const std::string_view cell = text::trim(*v);
                if (!cell.empty()) {
                    out = std::string(cell);
                    return ScanStep::stop;
                }
            }
        }
        if (!candidate) return ScanStep::go_on;
        out = std::move(candidate);
        return ScanStep::stop;
    });
    return read ? out : std::nullopt;
}

}  // namespace ondrel::sheets::styles

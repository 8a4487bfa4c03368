#include "sheets/styles/page_setup.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/print_layout.hpp"
#include "sheets/styles/print_layout.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

namespace ondrel::sheets::styles {
namespace {

bool on_value(std::string_view v) {
    const std::string_view t = text::trim(v);
    return t == "true" || t == "on" || t == "1";
}

struct PageSetupScan {
    PageSetup setup;
    bool seen = false;
    bool margins = false;
};

void read_print_options(const xml::Event& tag, PageSetupScan& s) {
    PrintOptions o;
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        const std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
        if (name == "headings") o.headings = on_value(v);
        else if (name == "gridLines") o.grid_lines = on_value(v);
        else if (name == "horizontalCentered") o.horizontal_centered = on_value(v);
        else if (name == "verticalCentered") o.vertical_centered = on_value(v);
        else append_raw_attribute(o.extra_attrs_xml, (*a)->name, v);
    }
    s.setup.print_options = std::move(o);
    s.seen = true;
}

void read_margins(const xml::Event& tag, PageSetupScan& s) {
    PageMargins m{.left = 0.7, .right = 0.7, .top = 0.75, .bottom = 0.75, .header = 0.3, .footer = 0.3};
    const auto set = [&tag](std::string_view name, double& field) {
        const auto v = detail::attr_text(tag, name);
        if (const auto n = v ? detail::parse_f64(*v) : std::nullopt) field = *n;
    };
    set("left", m.left);
    set("right", m.right);
    set("top", m.top);
    set("bottom", m.bottom);
    set("header", m.header);
    set("footer", m.footer);
    s.setup.margins = m;
    s.seen = s.margins = true;
}

void read_page_setup(const xml::Event& tag, PageSetupScan& s) {
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        const std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
        if (name == "scale") s.setup.scale = detail::parse_u32(v);
        else if (name == "paperSize") s.setup.paper_size = detail::parse_u32(v);
        else if (name == "fitToWidth") s.setup.fit_to_width = detail::parse_u32(v);
        else if (name == "fitToHeight") s.setup.fit_to_height = detail::parse_u32(v);
        else if (name == "orientation") {
            if (v == "portrait") s.setup.orientation = Orientation::portrait;
            else if (v == "landscape") s.setup.orientation = Orientation::landscape;
            else s.setup.orientation.reset();
        }
    }
    s.seen = true;
}

std::optional<std::string_view> element_text(std::string_view text, std::string_view name) {
    const auto range = xml_postprocess::find_element_range(text, name);
    if (!range) return std::nullopt;
    return text.substr(range->first, range->second - range->first);
}

}  // namespace

std::optional<PageSetup> scan_page_setup(std::string_view xml) {
    PageSetupScan s;
    const bool read = detail::scan_xml(xml, [&s](const xml::Event& ev) {
        if (!detail::is_start(ev)) return detail::ScanStep::go_on;
        const std::string_view name = ev.local_name();
        if (name == "printOptions") read_print_options(ev, s);
        else if (name == "pageMargins") read_margins(ev, s);
        else if (name == "pageSetUpPr") {
            if (const auto v = detail::attr_text(ev, "fitToPage")) s.setup.fit_to_page = on_value(*v);
        } else if (name == "pageSetup") {
            read_page_setup(ev, s);
        }
        return detail::ScanStep::go_on;
    });
    if (!read) return std::nullopt;
    if (!s.seen && s.setup.fit_to_page != true) return std::nullopt;
    if (!s.setup.fit_to_page) s.setup.fit_to_page = false;
    if (!s.margins) s.setup.margins.reset();
    return s.setup;
}

PrintLayout apply_print_layout_xml(std::optional<PageSetup> page_setup, std::string_view xml) {
    PrintLayout out{std::move(page_setup), std::nullopt};
    auto raw = extract_print_layout_xml(xml);
    if (!raw || !*raw) return out;
    out.raw = std::move(**raw);
    const std::string_view layout = *out.raw;
    std::optional<HeaderFooter> header_footer;
    if (const auto e = element_text(layout, "headerFooter")) header_footer = parse_header_footer(*e);
    std::optional<std::vector<PageBreak>> rows, cols;
    if (const auto e = element_text(layout, "rowBreaks")) rows = parse_page_breaks(*e);
    if (const auto e = element_text(layout, "colBreaks")) cols = parse_page_breaks(*e);
    if (!header_footer && !rows && !cols) return out;
    PageSetup& setup = out.page_setup ? *out.page_setup : out.page_setup.emplace();
    setup.header_footer = std::move(header_footer);
    setup.row_breaks = std::move(rows);
    setup.col_breaks = std::move(cols);
    return out;
}

}  // namespace ondrel::sheets::styles

// The four facts the chart pages take from a chart part's own XML (value axis bounds, legend,
// data labels, how each series is drawn), found by searching for the exact tag texts that
// spreadsheet applications write with the "c:" and "a:" prefixes. This is deliberately not an XML
// parse: other prefixes, quoting or spacing count as absent, and reading never fails.
#include <charconv>

#include "src/pdf_export/sheets_renderer.hpp"

namespace ondrel::app::pdf_export {

namespace {

// A decimal number, or the words for infinity and not-a-number in any case, filling the whole text.
std::optional<double> parse_bound(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

SeriesDrawKind plot_group_kind(std::string_view name) {
    if (name == "lineChart" || name == "line3DChart" || name == "radarChart" || name == "stockChart" ||
        name == "scatterChart") {
        return SeriesDrawKind::Line;
    }
    if (name == "areaChart" || name == "area3DChart") return SeriesDrawKind::Area;
    return SeriesDrawKind::Bars;
}

void read_series_styles(std::string_view xml, std::vector<SeriesStyle>& styles) {
    constexpr std::string_view kOpen = "<c:";
    constexpr std::string_view kSeries = "<c:ser>";
    std::size_t position = 0;
    for (;;) {
        const std::size_t at = xml.find(kOpen, position);
        if (at == std::string_view::npos) return;
        std::size_t name_end = at + kOpen.size();
        while (name_end < xml.size() && is_ascii_alnum(xml[name_end])) ++name_end;
        const std::string_view name = xml.substr(at + kOpen.size(), name_end - at - kOpen.size());
        const bool plot_group = name.size() >= 5 && name.ends_with("Chart") && name != "Chart";
        if (!plot_group) {
            position = name.empty() ? name_end + 1 : name_end;
            continue;
        }
        const auto group = find_xml_element(xml.substr(at), "c:" + std::string(name));
        if (!group) return;
        const SeriesDrawKind kind = plot_group_kind(name);
        std::size_t part = group->find(kSeries);
        while (part != std::string_view::npos) {
            const std::size_t start = part + kSeries.size();
            const std::size_t next = group->find(kSeries, start);
            const std::string_view piece = group->substr(start, next == std::string_view::npos ? next : next - start);
            const auto dash = xml_val_attribute(piece, "a:prstDash");
            styles.push_back({kind, dash && *dash != "solid"});
            part = next;
        }
        position = at + group->size();
    }
}

}  // namespace

std::optional<std::string_view> find_xml_element(std::string_view text, std::string_view tag) {
    const std::string open = "<" + std::string(tag);
    std::size_t start = text.find(open + ">");
    if (start == std::string_view::npos) start = text.find(open + " ");
    if (start == std::string_view::npos) return std::nullopt;
    const std::string close = "</" + std::string(tag) + ">";
    const std::size_t end = text.find(close, start);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(start, end + close.size() - start);
}

std::optional<std::string> xml_val_attribute(std::string_view text, std::string_view tag) {
    const std::string opening = "<" + std::string(tag) + " val=\"";
    const std::size_t start = text.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t value_start = start + opening.size();
    const std::size_t end = text.find('"', value_start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(value_start, end - value_start));
}

ChartXmlHints read_chart_xml_hints(std::string_view xml) {
    ChartXmlHints hints;
    if (const auto axis = find_xml_element(xml, "c:valAx")) {
        if (const auto scaling = find_xml_element(*axis, "c:scaling")) {
            if (const auto min = xml_val_attribute(*scaling, "c:min")) hints.axis_min = parse_bound(*min);
            if (const auto max = xml_val_attribute(*scaling, "c:max")) hints.axis_max = parse_bound(*max);
        }
    }
    if (const auto legend = find_xml_element(xml, "c:legend")) {
        hints.legend_position = xml_val_attribute(*legend, "c:legendPos").value_or("r");
    }
    hints.show_values = xml.find("<c:showVal val=\"1\"/>") != std::string_view::npos;
    read_series_styles(xml, hints.series_styles);
    return hints;
}

}  // namespace ondrel::app::pdf_export

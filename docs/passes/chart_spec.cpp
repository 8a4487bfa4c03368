// Chart placeholder descriptions; see chart_spec.hpp.
#include "docs/passes/chart_spec.hpp"

#include "docs/passes/raw_xml_markers.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs::passes {

using namespace serde::dsl;

const serde::Codec& serde_codec(const ChartSeriesSpec*) {
    static const auto codec = record<ChartSeriesSpec>("ChartSeriesSpec")
                                  .field("name", &ChartSeriesSpec::name, defaulted)
                                  .field("values", &ChartSeriesSpec::values, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ChartSpec*) {
    static const auto codec = record<ChartSpec>("ChartSpec")
                                  .field("title", &ChartSpec::title, defaulted)
                                  .field("categories", &ChartSpec::categories, defaulted)
                                  .field("values", &ChartSpec::values, defaulted)
                                  .field("series_name", &ChartSpec::series_name, defaulted)
                                  .field("kind", &ChartSpec::kind, defaulted)
                                  .field("series", &ChartSpec::series, defaulted);
    return codec;
}

std::optional<ChartSpec> decode_chart_spec(std::string_view content) {
    if (!content.starts_with(kChartMarker)) return std::nullopt;
    const std::string_view json = content.substr(kChartMarker.size());
    const auto first = json.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos || (json[first] != '{' && json[first] != '[')) return std::nullopt;
    auto chart = serde::from_json_text<ChartSpec>(json);
    if (!chart) return std::nullopt;
    return std::move(*chart);
}

std::vector<std::optional<ChartSpec>> charts_pass(const std::vector<const Block*>& markers) {
    std::vector<std::optional<ChartSpec>> out;
    for (const Block* block : markers) {
        const auto* raw = std::get_if<RawXml>(&block->value);
        if (raw == nullptr || !is_chart_placeholder(*raw)) continue;
        out.push_back(decode_chart_spec(raw->content));
    }
    return out;
}

}  // namespace ondrel::docs::passes

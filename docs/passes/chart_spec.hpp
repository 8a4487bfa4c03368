#pragma once
// The chart placeholders of a document: a raw XML block whose text is "__ONDREL_CHART__" and
// the chart's description as JSON (an object by field name or an array in field order). Stage
// 05 of the save decodes each one into a ChartSpec, in document order, for the chart parts.
#include <optional>
#include <string>
#include <vector>

#include "docs/model/block.hpp"
#include "serde/fwd.hpp"

namespace ondrel::docs::passes {

struct ChartSeriesSpec {
    std::string name;
    std::vector<double> values;
    bool operator==(const ChartSeriesSpec&) const = default;
};

struct ChartSpec {
    std::string title;
    std::vector<std::string> categories;
    std::vector<double> values;  // a single series, one per category
    std::string series_name;
    std::optional<std::string> kind;
    std::vector<ChartSeriesSpec> series;  // several series, in place of values and series_name
    bool operator==(const ChartSpec&) const = default;
};

const serde::Codec& serde_codec(const ChartSeriesSpec*);
const serde::Codec& serde_codec(const ChartSpec*);

// The description after the marker, or none when it does not decode (that chart is lost, the
// others are not).
std::optional<ChartSpec> decode_chart_spec(std::string_view content);

// One entry per chart placeholder among the marker blocks, in order; an entry is empty when its
// description does not decode, so every chart keeps its own placeholder.
std::vector<std::optional<ChartSpec>> charts_pass(const std::vector<const Block*>& markers);

}  // namespace ondrel::docs::passes

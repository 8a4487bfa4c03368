#pragma once
// The data of a chart part (c:chartSpace) as the slide model keeps it: the kind of the first
// chart of the plot area, the chart and axis titles and, per series, its name, category labels
// and values from the part's caches. One forward pass; it never fails: a damaged part gives
// what was read before the damage.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/reader.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

struct ChartData {
    SlideChartType chart_type = SlideChartType::Other;
    std::optional<std::string> title;
    std::optional<std::string> category_axis_title;
    std::optional<std::string> value_axis_title;
    std::vector<ChartSeries> series;

    bool operator==(const ChartData&) const = default;
};

// Highest cached point index placed at its own position; a larger one (or one at or above the
// cache's ptCount) is appended, so a damaged cache cannot grow the lists without bound.
inline constexpr std::uint32_t max_chart_point_index = 1'048'576;

ChartData read_chart_xml(std::string_view chart_xml);

// Records the chart kind an element of the plot area names: the first chart element decides,
// except that a bar chart whose barDir is "col" is a column chart.
void note_chart_kind(std::string_view local_name, const xml::Event& tag, bool in_plot_area, bool& bar_seen,
                     SlideChartType& chart_type);

}  // namespace ondrel::slides

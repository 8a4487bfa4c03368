// A worksheet chart drawn into a frame 288 points high on a chart page: title, legend, five scale
// lines with their values, category labels, and the series as bars, lines, areas or pie slices.
// It is a simplified picture of the chart's data with fixed fonts and proportions, not of the
// chart part's own layout; only the hints of chart_xml_hints.cpp come from the part's XML.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr double kFrameLeft = 36;
constexpr std::array<std::string_view, 6> kChartPalette = {"4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"};
constexpr PdfColor kChartBlack{0, 0, 0};
constexpr PdfColor kChartWhite{1, 1, 1};
constexpr PdfColor kChartLineGrey{0.78, 0.78, 0.78};
constexpr PdfColor kChartTextGrey{0.35, 0.35, 0.35};

PdfColor palette_color(std::size_t index) {
    return parse_pdf_color(kChartPalette[index % kChartPalette.size()]).value_or(kChartBlack);
}

PdfColor series_color(const sheets::ChartSeries& series, std::size_t index) {
    if (series.color) {
        if (const auto color = parse_pdf_color(*series.color)) return *color;
    }
    return palette_color(index);
}

PdfColor slice_color(const sheets::ChartSeries& series, std::size_t index) {
    if (index < series.point_colors.size() && series.point_colors[index]) {
        if (const auto color = parse_pdf_color(*series.point_colors[index])) return *color;
    }
    return palette_color(index);
}

TextOp grey_text(std::string text, double x, double y, double size) {
    return TextOp{std::move(text), x, y, size, kChartTextGrey, StandardFont::Helvetica};
}

PathOp scale_line(double x1, double y1, double x2, double y2) {
    PathOp line;
    line.stroke = kChartLineGrey;
    line.stroke_width = 0.4;
    line.points = {{x1, y1}, {x2, y2}};
    return line;
}

struct PlotArea {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double width() const { return std::max(right - left, 10.0); }
    double height() const { return std::max(top - bottom, 10.0); }
};

// The value axis: bounds from the hints or the data (zero always inside), five equal steps.
struct ValueScale {
    double min = 0;
    double max = 1;

    double range() const { return max - min; }
    double fraction(double v) const { return (std::min(std::max(v, min), max) - min) / range(); }
    double step(int k) const { return min + k * range() / 4; }
};

ValueScale value_scale(const sheets::SheetsChart& chart, const ChartXmlHints& hints) {
    double data_min = 0;
    double data_max = 0;
    for (const auto& series : chart.series) {
        for (const double v : series.values) {
            if (!std::isfinite(v)) continue;
            data_min = std::min(data_min, v);
            data_max = std::max(data_max, v);
        }
    }
    // A bound that reads as not-a-number cannot clamp anything: the data's own bound stands in.
    ValueScale scale;
    scale.min = hints.axis_min && !std::isnan(*hints.axis_min) ? *hints.axis_min : data_min;
    scale.max = hints.axis_max && !std::isnan(*hints.axis_max) ? *hints.axis_max : data_max;
    if (!(scale.max > scale.min)) scale.max = scale.min + 1;
    return scale;
}

std::size_t point_count(const sheets::SheetsChart& chart) {
    std::size_t n = 1;
    for (const auto& series : chart.series) n = std::max(n, series.values.size());
    return n;
}

const std::vector<std::string>& category_labels(const sheets::SheetsChart& chart) {
    if (!chart.categories.empty() || chart.series.empty()) return chart.categories;
    return chart.series.front().categories;
}

SeriesStyle default_series_style(sheets::ChartType type) {
    using sheets::ChartType;
    if (type == ChartType::line || type == ChartType::scatter || type == ChartType::radar) {
        return {SeriesDrawKind::Line, false};
    }
    if (type == ChartType::area) return {SeriesDrawKind::Area, false};
    return {SeriesDrawKind::Bars, false};
}

void draw_legend(std::vector<PdfOp>& ops, const sheets::SheetsChart& chart, const std::string& position,
                 double content_top, double bottom, PlotArea& plot) {
    double x = 46;
    double y = bottom + 8;
    bool downward = false;
    if (position == "l") {
        y = content_top - 14;
        downward = true;
        plot.left = 168;
    } else if (position == "r" || position == "tr") {
        plot.right -= 90;
        x = plot.right + 14;
        y = content_top - 14;
        downward = true;
    } else if (position == "t") {
        y = content_top - 10;
        plot.top -= 16;
    } else {
        plot.bottom = bottom + 38;
    }
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const auto& series = chart.series[i];
        ops.push_back(FillRectOp{x, y, 7, 7, series_color(series, i)});
        ops.push_back(grey_text(series.name, x + 10, y, 8));
        if (downward) {
            y -= 12;
        } else {
            x += text_width(series.name, 8, false) + 20;
        }
    }
}

struct SeriesPoint {
    double x = 0;
    double y = 0;
    double value = 0;
};

void draw_vertical_axis_chart(std::vector<PdfOp>& ops, const sheets::SheetsChart& chart, const ChartXmlHints& hints,
                              const PlotArea& plot, const ValueScale& scale) {
    const std::size_t n = point_count(chart);
    const double slot = plot.width() / static_cast<double>(n);
    const auto y_of = [&](double v) { return plot.bottom + scale.fraction(v) * plot.height(); };
    for (int k = 0; k <= 4; ++k) {
        const double v = scale.step(k);
        const double y = y_of(v);
        ops.push_back(scale_line(plot.left, y, plot.right, y));
        std::string label = format_chart_number(v);
        const double width = text_width(label, 7, false);
        ops.push_back(grey_text(std::move(label), plot.left - 4 - width, y - 2.5, 7));
    }
    const auto& labels = category_labels(chart);
    for (std::size_t i = 0; i < std::min(n, labels.size()); ++i) {
        const double width = text_width(labels[i], 7, false);
        ops.push_back(grey_text(labels[i], plot.left + (static_cast<double>(i) + 0.5) * slot - std::min(slot, width) / 2,
                                plot.bottom - 10, 7));
    }

    std::vector<SeriesStyle> styles;
    std::size_t bar_series = 0;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        styles.push_back(i < hints.series_styles.size() ? hints.series_styles[i] : default_series_style(chart.chart_type));
        if (styles.back().kind == SeriesDrawKind::Bars) ++bar_series;
    }
    const double bar_width = slot * 0.7 / static_cast<double>(std::max<std::size_t>(bar_series, 1));
    const double base_y = y_of(0);

    std::size_t bar_rank = 0;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const auto& series = chart.series[i];
        const PdfColor color = series_color(series, i);
        std::vector<SeriesPoint> points;
        for (std::size_t j = 0; j < series.values.size(); ++j) {
            const double v = series.values[j];
            if (std::isfinite(v)) points.push_back({plot.left + (static_cast<double>(j) + 0.5) * slot, y_of(v), v});
        }
        switch (styles[i].kind) {
            case SeriesDrawKind::Area: {
                if (points.empty()) break;
                PathOp area;
                area.fill = color;
                area.closed = true;
                area.points.emplace_back(points.front().x, base_y);
                for (const auto& p : points) area.points.emplace_back(p.x, p.y);
                area.points.emplace_back(points.back().x, base_y);
                ops.push_back(std::move(area));
                break;
            }
            case SeriesDrawKind::Line: {
                PathOp line;
                line.stroke = color;
                line.stroke_width = 1.75;
                if (styles[i].dashed) line.dash = std::pair{4.0, 2.5};
                for (const auto& p : points) line.points.emplace_back(p.x, p.y);
                ops.push_back(std::move(line));
                break;
            }
            case SeriesDrawKind::Bars: {
                for (const auto& p : points) {
                    ops.push_back(FillRectOp{p.x - 0.35 * slot + static_cast<double>(bar_rank) * bar_width,
                                             std::min(p.y, base_y), 0.92 * bar_width, std::fabs(p.y - base_y), color});
                }
                ++bar_rank;
                break;
            }
        }
        if (!hints.show_values) continue;
        for (const auto& p : points) {
            std::string label = format_chart_number(p.value);
            const double width = text_width(label, 7, false);
            ops.push_back(grey_text(std::move(label), p.x - width / 2, p.y + 3, 7));
        }
    }
}

void draw_horizontal_bar_chart(std::vector<PdfOp>& ops, const sheets::SheetsChart& chart, const ChartXmlHints& hints,
                               const PlotArea& plot, const ValueScale& scale) {
    const std::size_t n = point_count(chart);
    const double slot = plot.height() / static_cast<double>(n);
    const auto x_of = [&](double v) { return plot.left + scale.fraction(v) * plot.width(); };
    for (int k = 0; k <= 4; ++k) {
        const double v = scale.step(k);
        const double x = x_of(v);
        ops.push_back(scale_line(x, plot.bottom, x, plot.top));
        std::string label = format_chart_number(v);
        const double width = text_width(label, 7, false);
        ops.push_back(grey_text(std::move(label), x - width / 2, plot.bottom - 10, 7));
    }
    const auto& labels = category_labels(chart);
    for (std::size_t i = 0; i < std::min(n, labels.size()); ++i) {
        const double width = text_width(labels[i], 7, false);
        ops.push_back(grey_text(labels[i], plot.left - 4 - width,
                                plot.top - (static_cast<double>(i) + 0.5) * slot - 2.5, 7));
    }
    const double bar_height = slot * 0.7 / static_cast<double>(std::max<std::size_t>(chart.series.size(), 1));
    const double base_x = x_of(0);
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const auto& series = chart.series[s];
        const PdfColor color = series_color(series, s);
        for (std::size_t i = 0; i < series.values.size(); ++i) {
            const double v = series.values[i];
            if (!std::isfinite(v)) continue;
            const double x = x_of(v);
            const double y = plot.top - static_cast<double>(i) * slot - 0.15 * slot -
                             static_cast<double>(s + 1) * bar_height;
            ops.push_back(FillRectOp{std::min(x, base_x), y, std::fabs(x - base_x), 0.92 * bar_height, color});
            if (hints.show_values) {
                ops.push_back(grey_text(format_chart_number(v), std::max(x, base_x) + 3, y + bar_height / 2 - 2.5, 7));
            }
        }
    }
}

void draw_pie_chart(std::vector<PdfOp>& ops, const sheets::SheetsChart& chart, const ChartXmlHints& hints,
                    const PlotArea& plot) {
    if (chart.series.empty()) return;
    const auto& series = chart.series.front();
    double total = 0;
    for (const double v : series.values) {
        if (std::isfinite(v) && v > 0) total += v;
    }
    if (!(total > 0)) return;
    const double cx = plot.left + plot.width() / 2;
    const double cy = plot.bottom + plot.height() / 2;
    const double radius = std::min(plot.width(), plot.height()) / 2;
    constexpr double kTurn = 2 * std::numbers::pi;
    double start = std::numbers::pi / 2;
    for (std::size_t j = 0; j < series.values.size(); ++j) {
        const double v = series.values[j];
        if (!std::isfinite(v) || v <= 0) continue;
        const double sweep = v / total * kTurn;
        const auto segments = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(sweep / 0.05)), 2);
        PathOp slice;
        slice.fill = slice_color(series, j);
        slice.stroke = kChartWhite;
        slice.stroke_width = 0.75;
        slice.closed = true;
        slice.points.emplace_back(cx, cy);
        for (std::size_t k = 0; k <= segments; ++k) {
            const double a = start - static_cast<double>(k) * sweep / static_cast<double>(segments);
            slice.points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
        }
        ops.push_back(std::move(slice));
        if (hints.show_values) {
            const double middle = start - sweep / 2;
            ops.push_back(grey_text(format_chart_number(v), cx + 0.6 * radius * std::cos(middle),
                                    cy + 0.6 * radius * std::sin(middle), 8));
        }
        start -= sweep;
    }
    if (chart.chart_type != sheets::ChartType::doughnut) return;
    PathOp hole;
    hole.fill = kChartWhite;
    hole.closed = true;
    for (int i = 0; i <= 72; ++i) {
        const double a = kTurn * i / 72;
        hole.points.emplace_back(cx + 0.5 * radius * std::cos(a), cy + 0.5 * radius * std::sin(a));
    }
    ops.push_back(std::move(hole));
}

}  // namespace

std::string format_chart_number(double value) {
    const unsigned decimals = std::fabs(value - std::round(value)) < 1e-9 ? 0 : 2;
    const std::string digits = format_grouped_number(std::fabs(value), decimals, true);
    return value < 0 ? "-" + digits : digits;
}

bool chart_is_drawable(const sheets::SheetsChart& chart) {
    using sheets::ChartType;
    switch (chart.chart_type) {
        case ChartType::waterfall:
        case ChartType::histogram:
        case ChartType::box_whisker:
        case ChartType::funnel:
        case ChartType::pareto:
        case ChartType::treemap:
        case ChartType::sunburst:
        case ChartType::region_map: return false;
        default: break;
    }
    return std::ranges::any_of(chart.series, [](const sheets::ChartSeries& series) {
        return std::ranges::any_of(series.values, [](double v) { return std::isfinite(v); });
    });
}

std::vector<PdfOp> render_sheet_chart(const sheets::SheetsChart& chart, double bottom, double width) {
    const ChartXmlHints hints = read_chart_xml_hints(chart.chart_xml_raw);
    std::vector<PdfOp> ops;
    ops.push_back(StrokeRectOp{kFrameLeft, bottom, width, kChartFrameHeight, kChartLineGrey, 0.5});
    double content_top = bottom + 282;
    if (chart.title && !chart.title->empty()) {
        const double title_width = text_width(*chart.title, 11, true);
        ops.push_back(TextOp{*chart.title, kFrameLeft + (width - title_width) / 2, bottom + 271, 11, kChartBlack,
                             StandardFont::HelveticaBold});
        content_top = bottom + 264;
    }
    PlotArea plot{78, kFrameLeft + width - 10, content_top - 6, bottom + 22};
    if (hints.legend_position) draw_legend(ops, chart, *hints.legend_position, content_top, bottom, plot);

    switch (chart.chart_type) {
        case sheets::ChartType::pie:
        case sheets::ChartType::doughnut: draw_pie_chart(ops, chart, hints, plot); break;
        case sheets::ChartType::bar:
            draw_horizontal_bar_chart(ops, chart, hints, plot, value_scale(chart, hints));
            break;
        default: draw_vertical_axis_chart(ops, chart, hints, plot, value_scale(chart, hints)); break;
    }
    return ops;
}

}  // namespace ondrel::app::pdf_export

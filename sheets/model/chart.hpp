#pragma once
// Charts, drawing objects and sparklines of a sheet. Lengths are EMU (914400 per inch).
#include "serde/fwd.hpp"
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {

enum class ChartType : std::uint8_t {
    bar, column, line, pie, doughnut, area, scatter, radar, combo, waterfall, histogram,
    box_whisker, funnel, pareto, treemap, sunburst, region_map, other
};
using SheetsChartType = ChartType;
template <>
struct EnumNames<ChartType> {
    static constexpr std::array<std::string_view, 18> names{
        "bar",       "column",    "line",        "pie",    "doughnut", "area",
        "scatter",   "radar",     "combo",       "waterfall", "histogram", "box_whisker",
        "funnel",    "pareto",    "treemap",     "sunburst",  "region_map", "other"};
};

enum class DrawingAnchorKind : std::uint8_t { two_cell, one_cell, absolute };
template <>
struct EnumNames<DrawingAnchorKind> {
    static constexpr std::array<std::string_view, 3> names{"two_cell", "one_cell", "absolute"};
};

enum class DrawingObjectKind : std::uint8_t { image, shape, text_box, other };
template <>
struct EnumNames<DrawingObjectKind> {
    static constexpr std::array<std::string_view, 4> names{"image", "shape", "text_box", "other"};
};

enum class SparkKind : std::uint8_t { line, column, win_loss };
template <>
struct EnumNames<SparkKind> {
    static constexpr std::array<std::string_view, 3> names{"line", "column", "win_loss"};
};

struct ChartPosition {
    std::uint32_t from_col = 0;
    std::uint32_t from_row = 0;
    std::uint32_t to_col = 0;
    std::uint32_t to_row = 0;
    std::int64_t from_col_off = 0;
    std::int64_t from_row_off = 0;
    std::int64_t to_col_off = 0;
    std::int64_t to_row_off = 0;
    bool operator==(const ChartPosition&) const = default;
};

struct ChartSeries {
    std::string name;
    std::vector<std::string> categories;
    std::vector<double> values;
    std::optional<std::string> color;
    std::vector<std::optional<std::string>> point_colors;
    bool operator==(const ChartSeries&) const = default;
};

struct ChartFrame {
    std::optional<std::string> name;
    std::optional<std::string> descr;
    std::optional<std::string> title;
    DrawingAnchorKind anchor_kind = DrawingAnchorKind::two_cell;
    std::int64_t ext_cx = 0;
    std::int64_t ext_cy = 0;
    std::int64_t pos_x = 0;
    std::int64_t pos_y = 0;
    bool operator==(const ChartFrame&) const = default;
};

struct SheetsChart {
    std::string id;
    std::optional<std::string> title;
    ChartType chart_type = ChartType::other;
    ChartPosition position;
    std::string chart_xml_raw;  // the whole chart part; travels in the JSON form
    std::vector<ChartSeries> series;
    std::vector<std::string> categories;
    std::optional<std::string> cat_axis_title;
    std::optional<std::string> val_axis_title;
    std::optional<ChartFrame> frame;
    bool operator==(const SheetsChart&) const = default;
};

// The request of a chart insertion.
struct ChartInsertSpec {
    std::string range;
    std::optional<std::string> range2;
    ChartType chart_type = ChartType::other;
    ChartPosition position;
    std::optional<std::string> title;
    bool operator==(const ChartInsertSpec&) const = default;
};

struct SheetDrawingObject {
    std::string id;
    DrawingObjectKind kind = DrawingObjectKind::image;
    DrawingAnchorKind anchor_kind = DrawingAnchorKind::two_cell;
    ChartPosition position;
    std::int64_t ext_cx = 0;
    std::int64_t ext_cy = 0;
    std::int64_t pos_x = 0;
    std::int64_t pos_y = 0;
    std::optional<std::string> name;
    std::optional<std::string> descr;
    std::optional<std::string> media_path;
    std::optional<std::string> geometry;
    std::optional<std::string> fill;
    bool no_fill = false;
    std::optional<std::string> line;
    bool no_line = false;
    std::optional<std::int64_t> line_width_emu;
    std::optional<std::string> text;
    std::optional<std::string> text_color;
    std::optional<double> font_size_pt;
    std::optional<std::string> raw_xml;
    std::optional<std::string> image_base64;
    std::optional<std::string> image_mime;
    bool deleted = false;
    bool operator==(const SheetDrawingObject&) const = default;
};

struct Sparkline {
    std::string range;
    std::string location;
    SparkKind kind = SparkKind::line;
    bool operator==(const Sparkline&) const = default;
};

// The request of the sparkline commands: the kind comes first and is required.
struct SparklineSpec {
    SparkKind kind = SparkKind::line;
    std::string range;
    std::string location;
    bool operator==(const SparklineSpec&) const = default;
};

// How charts, drawing objects and sparklines travel as JSON and MessagePack (chart_serde.cpp).
const serde::Codec& serde_codec(const ChartType*);
const serde::Codec& serde_codec(const DrawingAnchorKind*);
const serde::Codec& serde_codec(const DrawingObjectKind*);
const serde::Codec& serde_codec(const SparkKind*);
const serde::Codec& serde_codec(const ChartPosition*);
const serde::Codec& serde_codec(const ChartSeries*);
const serde::Codec& serde_codec(const ChartFrame*);
const serde::Codec& serde_codec(const SheetsChart*);
const serde::Codec& serde_codec(const ChartInsertSpec*);
const serde::Codec& serde_codec(const SheetDrawingObject*);
const serde::Codec& serde_codec(const Sparkline*);
const serde::Codec& serde_codec(const SparklineSpec*);

}  // namespace ondrel::sheets

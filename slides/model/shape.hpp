#pragma once
// Shapes of the presentation model. A slide, layout, master and diagram preview each hold their
// drawing as a list of Shape in z-order (first drawn first). Groups nest shapes to any depth.
// Raw *_xml fields carry what the model does not represent, verbatim from the source package.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "slides/model/animation.hpp"
#include "slides/model/fill.hpp"
#include "slides/model/hyperlink.hpp"
#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

// Raw line, fill and style fragments of a text shape's properties.
struct TextShapeRaw {
    std::optional<std::string> line_xml;
    std::optional<std::string> fill_xml;
    std::optional<std::string> style_xml;

    bool operator==(const TextShapeRaw&) const = default;
};
using ShapeRawXml = TextShapeRaw;  // the name the shape writer uses

enum class MediaKind : std::uint8_t { Video, Audio };

struct MediaOptions {
    bool autoplay = false;
    bool loop_playback = false;
    bool hide_when_stopped = false;

    bool operator==(const MediaOptions&) const = default;
};

// The parts of a picture fill that the model does not represent.
struct BlipFillExtras {
    std::optional<std::string> blip_children;
    std::optional<std::string> src_rect;
    std::optional<std::string> fill_mode;

    bool operator==(const BlipFillExtras&) const = default;
};

struct TableColumn {
    std::int64_t width_emu = 0;

    bool operator==(const TableColumn&) const = default;
};

struct TableCell {
    std::vector<Paragraph> text_blocks;
    std::uint32_t col_span = 1;
    std::uint32_t row_span = 1;
    bool h_merge = false;  // covered by the cell to its left
    bool v_merge = false;  // covered by the cell above
    std::optional<std::string> tc_pr_xml;

    bool operator==(const TableCell&) const = default;
};

struct TableRow {
    std::int64_t height_emu = 0;
    std::vector<TableCell> cells;

    bool operator==(const TableRow&) const = default;
};

enum class SlideChartType : std::uint8_t { Bar, Column, Line, Pie, Area, Scatter, Other };

struct ChartSeries {
    std::optional<std::string> name;
    std::vector<std::string> categories;
    std::vector<double> values;

    bool operator==(const ChartSeries&) const = default;
};
using SlideChartSeries = ChartSeries;  // the name the shape writer uses

// A part that travels with a chart part (style, colours, embedded data), byte for byte.
struct ChartSidecar {
    std::string part_name;
    std::optional<std::string> content_type;
    std::vector<std::uint8_t> bytes;

    bool operator==(const ChartSidecar&) const = default;
};

// Preset shapes the editor offers. preset_geometry_name gives the DrawingML name the writer
// emits (the snake_case names of the JSON form differ from it for many kinds).
enum class GeometricKind : std::uint8_t {
    Rect,
    Ellipse,
    Arrow,
    Line,
    Triangle,
    Star5,
    Pentagon,
    Hexagon,
    Octagon,
    Callout,
    Plus,
    Parallelogram,
    Trapezoid,
    Lightning,
    Heart,
    Cloud,
    Smiley,
    Sun,
    Moon,
    Ribbon,
    ArrowLeft,
    ArrowUp,
    ArrowDown,
    DoubleArrow,
    DoubleArrowVertical,
    BentArrow,
    UTurnArrow,
    CurvedArrow,
    Chevron,
    HomePlate,
    Star4,
    Star6,
    Star7,
    Star8,
    Star10,
    Star12,
    Star16,
    Star24,
    Star32,
    CalloutRect,
    CalloutOval,
    CalloutCloud,
    CalloutLine,
    FlowProcess,
    FlowDecision,
    FlowData,
    FlowDocument,
    FlowMultidoc,
    FlowTerminator,
    FlowPreparation,
    FlowManualOp,
    FlowConnector,
    FlowPredefinedProcess,
    FlowInternalStorage,
    FlowDisplay,
    FlowExtract,
    FlowMerge,
    FlowPunchedTape,
    FlowSummingJunction,
    FlowMagneticDisk,
    FlowManualInput,
    Diamond,
    RightTriangle,
    Can,
    Cube,
    Donut,
    Bevel,
    Frame,
    LShape,
    Plaque,
    Pie,
    Arc,
    NoSmoking,
};
inline constexpr std::size_t geometric_kind_count = 73;

std::string_view preset_geometry_name(GeometricKind kind);

// Line decoration at one end of an outline; attribute values as written.
struct LineEnd {
    std::optional<std::string> type;
    std::optional<std::string> width;
    std::optional<std::string> length;

    bool operator==(const LineEnd&) const = default;
};

// The shape (by source_id) and connection site one end of a connector is glued to.
struct ConnectionEnd {
    std::uint32_t shape_id = 0;
    std::uint32_t index = 0;

    bool operator==(const ConnectionEnd&) const = default;
};

struct Shape {
    // A rectangle with a text body.
    struct Text {
        Position position;
        std::vector<Paragraph> paragraphs;
        std::optional<Placeholder> placeholder;
        std::optional<ShapeAnimation> animation;
        std::optional<TextInsets> text_insets;
        std::optional<TextBodyProperties> text_body_props;
        std::optional<std::string> text_warp;
        std::optional<std::string> sp3d_xml;
        std::optional<std::string> effect_list_xml;
        std::optional<Hyperlink> hyperlink;
        std::optional<Fill> fill;
        TextShapeRaw raw;
        std::optional<std::uint32_t> source_id;

        bool operator==(const Text&) const = default;
    };

    // A picture; also the carrier of audio and video (the picture is then the poster).
    struct Image {
        Position position;
        std::optional<Placeholder> placeholder;
        std::string source_path_in_zip;
        std::string image_id;
        std::string mime_type;
        std::optional<std::string> svg_image_id;
        std::optional<MediaKind> media_kind;
        std::optional<std::string> media_filename;
        std::optional<std::string> media_id;
        std::optional<std::string> media_mime_type;
        std::optional<std::string> media_ext_lst_xml;
        std::optional<std::string> media_link_target;
        std::optional<std::string> cust_data_xml;
        std::optional<MediaOptions> media_options;
        std::optional<std::string> geom_xml;
        std::optional<std::string> scene3d_xml;
        std::optional<std::string> sp3d_xml;
        std::optional<std::string> effect_list_xml;
        std::optional<BlipFillExtras> blip_fill_extras_xml;  // an object despite the name
        std::optional<Hyperlink> hyperlink;
        std::optional<std::uint32_t> source_id;

        bool operator==(const Image&) const = default;
    };

    struct Table {
        Position position;
        std::optional<Placeholder> placeholder;
        std::vector<TableColumn> columns;
        std::vector<TableRow> rows;
        std::optional<std::string> tbl_pr_xml;
        std::optional<std::uint32_t> source_id;

        bool operator==(const Table&) const = default;
    };

    struct Chart {
        Position position;
        std::optional<Placeholder> placeholder;
        std::string chart_xml_path;
        std::string chart_xml_raw;
        std::optional<std::string> title;
        SlideChartType chart_type = SlideChartType::Other;
        std::optional<std::string> category_axis_title;
        std::optional<std::string> value_axis_title;
        std::vector<ChartSeries> series;
        std::optional<std::string> chart_rels_raw;
        std::vector<ChartSidecar> chart_sidecars;
        std::optional<std::uint32_t> source_id;

        bool operator==(const Chart&) const = default;
    };

    // A preset shape without a text body.
    struct Geometric {
        Position position;
        std::optional<Placeholder> placeholder;
        GeometricKind kind = GeometricKind::Rect;
        std::optional<std::string> fill_color;    // six hex digits
        std::optional<std::string> stroke_color;  // six hex digits
        std::optional<std::uint8_t> fill_opacity;  // percent
        std::optional<std::int32_t> stroke_weight_emu;
        std::optional<std::uint8_t> opacity;  // percent, the whole shape
        std::optional<std::string> sp3d_xml;
        std::optional<std::string> effect_list_xml;
        std::optional<Hyperlink> hyperlink;
        std::optional<std::string> stroke_dash;
        std::optional<std::string> stroke_cap;
        std::optional<LineEnd> head_end;
        std::optional<LineEnd> tail_end;
        std::optional<std::uint32_t> source_id;

        bool operator==(const Geometric&) const = default;
    };

    struct Group {
        Position position;
        std::vector<Shape> children;
        std::optional<std::string> grp_sp_pr_xml;
        std::optional<std::uint32_t> source_id;
        std::optional<Hyperlink> hyperlink;

        bool operator==(const Group&) const = default;
    };

    struct Connector {
        Position position;
        std::optional<std::string> prst;
        std::optional<ConnectionEnd> start_connection;
        std::optional<ConnectionEnd> end_connection;
        std::string raw_xml;  // the connector element as read
        std::optional<std::uint32_t> source_id;

        bool operator==(const Connector&) const = default;
    };

    struct CustomGeometry {
        Position position;
        std::string raw_xml;  // the shape element as read
        std::optional<std::string> blip_image_id;
        std::optional<std::string> blip_mime;
        std::optional<std::string> blip_svg_image_id;
        std::optional<Fill> fill;
        std::optional<std::uint32_t> source_id;
        std::optional<Hyperlink> hyperlink;

        bool operator==(const CustomGeometry&) const = default;
    };

    std::variant<Text, Image, Table, Chart, Geometric, Group, Connector, CustomGeometry> value;

    bool operator==(const Shape&) const = default;
};

}  // namespace ondrel::slides

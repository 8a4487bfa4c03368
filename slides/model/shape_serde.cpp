// The JSON form of shapes: the eight kinds tagged by "type", with the records that live only
// inside them (raw fragments, line and connection ends, media settings, table columns, rows and
// cells, chart series and side parts) and the preset-kind and chart-type names.
//
// Groups nest shapes, and the package reader refuses a file that nests more than max_group_depth
// groups. The readers here refuse the same depth, so that a presentation the front end sends back
// can always be saved and opened again: a 33rd level would make a file this product cannot open.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "slides/error.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

namespace {

constexpr std::array<std::string_view, geometric_kind_count> geometric_kind_names = {
    "rect", "ellipse", "arrow", "line", "triangle", "star5", "pentagon", "hexagon", "octagon", "callout",
    "plus", "parallelogram", "trapezoid", "lightning", "heart", "cloud", "smiley", "sun", "moon", "ribbon",
    "arrow_left", "arrow_up", "arrow_down", "double_arrow", "double_arrow_vertical", "bent_arrow",
    "u_turn_arrow", "curved_arrow", "chevron", "home_plate", "star4", "star6", "star7", "star8", "star10",
    "star12", "star16", "star24", "star32", "callout_rect", "callout_oval", "callout_cloud", "callout_line",
    "flow_process", "flow_decision", "flow_data", "flow_document", "flow_multidoc", "flow_terminator",
    "flow_preparation", "flow_manual_op", "flow_connector", "flow_predefined_process", "flow_internal_storage",
    "flow_display", "flow_extract", "flow_merge", "flow_punched_tape", "flow_summing_junction",
    "flow_magnetic_disk", "flow_manual_input", "diamond", "right_triangle", "can", "cube", "donut", "bevel",
    "frame", "l_shape", "plaque", "pie", "arc", "no_smoking",
};

// A chart value that is not finite is written as 0.0: null would not read back into a number,
// and a deck that was opened must always save again.
const serde::Codec& finite_values_codec() {
    static const serde::detail_dsl::VectorOf<double> codec(&finite_f64_codec);
    return codec;
}

// ---- group depth ----

// The level of the group whose children are being read: 0 outside every group. A read runs on
// one thread from start to end, so a counter per thread follows it.
thread_local std::uint32_t shape_group_level = 0;

std::string group_depth_message() {
    return fmt::format("grupos aninhados demais: o limite é {} níveis", max_group_depth);
}

class GroupLevel {
public:
    explicit GroupLevel(std::uint32_t level) : saved_(shape_group_level) { shape_group_level = level; }
    ~GroupLevel() { shape_group_level = saved_; }
    GroupLevel(const GroupLevel&) = delete;
    GroupLevel& operator=(const GroupLevel&) = delete;

private:
    std::uint32_t saved_;
};

// A group's children: the shape list, read one level deeper. A group too deep is refused before
// its children are read, so a hostile nesting costs no more than the limit.
class GroupChildrenCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        const std::uint32_t level = shape_group_level + 1;
        if (level > max_group_depth) return source.fail(group_depth_message());
        const GroupLevel guard(level);
        return serde::read_value(source, serde::codec_of<std::vector<Shape>>(), out);
    }
    void write(serde::Sink& sink, const void* value) const override {
        serde::write_value(sink, serde::codec_of<std::vector<Shape>>(), value);
    }
};

const serde::Codec& group_children_codec() {
    static const GroupChildrenCodec codec;
    return codec;
}

// A group without "children" never reaches the codec above; its own level is checked here.
bool group_within_depth(const Shape::Group&, std::string& message) {
    if (shape_group_level + 1 <= max_group_depth) return true;
    message = group_depth_message();
    return false;
}

}  // namespace

// ---- names ----

const serde::Codec& serde_codec(const GeometricKind*) {
    static const auto codec = unit_enum<GeometricKind>("GeometricKind", std::span<const std::string_view>(geometric_kind_names));
    return codec;
}

const serde::Codec& serde_codec(const SlideChartType*) {
    static const auto codec =
        unit_enum<SlideChartType>("SlideChartType", {"bar", "column", "line", "pie", "area", "scatter", "other"});
    return codec;
}

const serde::Codec& serde_codec(const MediaKind*) {
    static const auto codec = unit_enum<MediaKind>("MediaKind", {"video", "audio"});
    return codec;
}

// ---- companion records ----

const serde::Codec& serde_codec(const TextShapeRaw*) {
    static const auto codec = record<TextShapeRaw>("TextShapeRaw")
                                  .field("line_xml", &TextShapeRaw::line_xml, if_set)
                                  .field("fill_xml", &TextShapeRaw::fill_xml, if_set)
                                  .field("style_xml", &TextShapeRaw::style_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const LineEnd*) {
    static const auto codec = record<LineEnd>("LineEnd")
                                  .field("type", &LineEnd::type, if_set)
                                  .field("width", &LineEnd::width, if_set)
                                  .field("length", &LineEnd::length, if_set);
    return codec;
}

const serde::Codec& serde_codec(const ConnectionEnd*) {
    static const auto codec = record<ConnectionEnd>("ConnectionEnd")
                                  .field("shape_id", &ConnectionEnd::shape_id)
                                  .field("index", &ConnectionEnd::index);
    return codec;
}

const serde::Codec& serde_codec(const MediaOptions*) {
    static const auto codec = record<MediaOptions>("MediaOptions")
                                  .field("autoplay", &MediaOptions::autoplay, defaulted)
                                  .field("loop_playback", &MediaOptions::loop_playback, defaulted)
                                  .field("hide_when_stopped", &MediaOptions::hide_when_stopped, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const BlipFillExtras*) {
    static const auto codec = record<BlipFillExtras>("BlipFillExtras")
                                  .field("blip_children", &BlipFillExtras::blip_children, if_set)
                                  .field("src_rect", &BlipFillExtras::src_rect, if_set)
                                  .field("fill_mode", &BlipFillExtras::fill_mode, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableColumn*) {
    static const auto codec = record<TableColumn>("TableColumn").field("width_emu", &TableColumn::width_emu);
    return codec;
}

const serde::Codec& serde_codec(const TableCell*) {
    static const auto codec = record<TableCell>("TableCell")
                                  .field("text_blocks", &TableCell::text_blocks)
                                  .field("col_span", &TableCell::col_span, defaulted)
                                  .field("row_span", &TableCell::row_span, defaulted)
                                  .field("h_merge", &TableCell::h_merge, if_true)
                                  .field("v_merge", &TableCell::v_merge, if_true)
                                  .field("tc_pr_xml", &TableCell::tc_pr_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableRow*) {
    static const auto codec = record<TableRow>("TableRow")
                                  .field("height_emu", &TableRow::height_emu)
                                  .field("cells", &TableRow::cells);
    return codec;
}

const serde::Codec& serde_codec(const ChartSeries*) {
    static const auto codec = record<ChartSeries>("ChartSeries")
                                  .field("name", &ChartSeries::name, if_set)
                                  .field("categories", &ChartSeries::categories, if_not_empty)
                                  .field("values", &ChartSeries::values, if_not_empty | with(&finite_values_codec));
    return codec;
}

const serde::Codec& serde_codec(const ChartSidecar*) {
    static const auto codec = record<ChartSidecar>("ChartSidecar")
                                  .field("part_name", &ChartSidecar::part_name)
                                  .field("content_type", &ChartSidecar::content_type, if_set)
                                  .field("bytes", &ChartSidecar::bytes);
    return codec;
}

// ---- the eight kinds ----

const serde::Codec& serde_codec(const Shape::Text*) {
    using T = Shape::Text;
    static const auto codec = record<T>("Shape", "Text")
                                  .field("position", &T::position)
                                  .field("paragraphs", &T::paragraphs)
                                  .field("placeholder", &T::placeholder, if_set)
                                  .field("animation", &T::animation, if_set)
                                  .field("text_insets", &T::text_insets, if_set)
                                  .field("text_body_props", &T::text_body_props, if_set)
                                  .field("text_warp", &T::text_warp, if_set)
                                  .field("sp3d_xml", &T::sp3d_xml, if_set)
                                  .field("effect_list_xml", &T::effect_list_xml, if_set)
                                  .field("hyperlink", &T::hyperlink, if_set)
                                  .field("fill", &T::fill, if_set)
                                  .field("raw", &T::raw, defaulted)
                                  .field("source_id", &T::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::Image*) {
    using I = Shape::Image;
    static const auto codec = record<I>("Shape", "Image")
                                  .field("position", &I::position)
                                  .field("placeholder", &I::placeholder, if_set)
                                  .field("source_path_in_zip", &I::source_path_in_zip)
                                  .field("image_id", &I::image_id)
                                  .field("mime_type", &I::mime_type)
                                  .field("svg_image_id", &I::svg_image_id, if_set)
                                  .field("media_kind", &I::media_kind, if_set)
                                  .field("media_filename", &I::media_filename, if_set)
                                  .field("media_id", &I::media_id, if_set)
                                  .field("media_mime_type", &I::media_mime_type, if_set)
                                  .field("media_ext_lst_xml", &I::media_ext_lst_xml, if_set)
                                  .field("media_link_target", &I::media_link_target, if_set)
                                  .field("cust_data_xml", &I::cust_data_xml, if_set)
                                  .field("media_options", &I::media_options, if_set)
                                  .field("geom_xml", &I::geom_xml, if_set)
                                  .field("scene3d_xml", &I::scene3d_xml, if_set)
                                  .field("sp3d_xml", &I::sp3d_xml, if_set)
                                  .field("effect_list_xml", &I::effect_list_xml, if_set)
                                  .field("blip_fill_extras_xml", &I::blip_fill_extras_xml, if_set)
                                  .field("hyperlink", &I::hyperlink, if_set)
                                  .field("source_id", &I::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::Table*) {
    using T = Shape::Table;
    static const auto codec = record<T>("Shape", "Table")
                                  .field("position", &T::position)
                                  .field("placeholder", &T::placeholder, if_set)
                                  .field("columns", &T::columns)
                                  .field("rows", &T::rows)
                                  .field("tbl_pr_xml", &T::tbl_pr_xml, if_set)
                                  .field("source_id", &T::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::Chart*) {
    using C = Shape::Chart;
    static const auto codec = record<C>("Shape", "Chart")
                                  .field("position", &C::position)
                                  .field("placeholder", &C::placeholder, if_set)
                                  .field("chart_xml_path", &C::chart_xml_path)
                                  .field("chart_xml_raw", &C::chart_xml_raw)
                                  .field("title", &C::title, if_set)
                                  .field("chart_type", &C::chart_type, defaulted)
                                  .field("category_axis_title", &C::category_axis_title, if_set)
                                  .field("value_axis_title", &C::value_axis_title, if_set)
                                  .field("series", &C::series, if_not_empty)
                                  .field("chart_rels_raw", &C::chart_rels_raw, if_set)
                                  .field("chart_sidecars", &C::chart_sidecars, if_not_empty)
                                  .field("source_id", &C::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::Geometric*) {
    using G = Shape::Geometric;
    static const auto codec = record<G>("Shape", "Geometric")
                                  .field("position", &G::position)
                                  .field("placeholder", &G::placeholder, if_set)
                                  .field("kind", &G::kind)
                                  .field("fill_color", &G::fill_color, if_set)
                                  .field("stroke_color", &G::stroke_color, if_set)
                                  .field("fill_opacity", &G::fill_opacity, if_set)
                                  .field("stroke_weight_emu", &G::stroke_weight_emu, if_set)
                                  .field("opacity", &G::opacity, if_set)
                                  .field("sp3d_xml", &G::sp3d_xml, if_set)
                                  .field("effect_list_xml", &G::effect_list_xml, if_set)
                                  .field("hyperlink", &G::hyperlink, if_set)
                                  .field("stroke_dash", &G::stroke_dash, if_set)
                                  .field("stroke_cap", &G::stroke_cap, if_set)
                                  .field("head_end", &G::head_end, if_set)
                                  .field("tail_end", &G::tail_end, if_set)
                                  .field("source_id", &G::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::Group*) {
    using G = Shape::Group;
    static const auto codec = record<G>("Shape", "Group")
                                  .field("position", &G::position)
                                  .field("children", &G::children, &group_children_codec, defaulted)
                                  .field("grp_sp_pr_xml", &G::grp_sp_pr_xml, if_set)
                                  .field("source_id", &G::source_id, if_set)
                                  .field("hyperlink", &G::hyperlink, if_set)
                                  .check<&group_within_depth>();
    return codec;
}

const serde::Codec& serde_codec(const Shape::Connector*) {
    using C = Shape::Connector;
    static const auto codec = record<C>("Shape", "Connector")
                                  .field("position", &C::position)
                                  .field("prst", &C::prst, if_set)
                                  .field("start_connection", &C::start_connection, if_set)
                                  .field("end_connection", &C::end_connection, if_set)
                                  .field("raw_xml", &C::raw_xml, if_not_empty)
                                  .field("source_id", &C::source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape::CustomGeometry*) {
    using C = Shape::CustomGeometry;
    static const auto codec = record<C>("Shape", "CustomGeometry")
                                  .field("position", &C::position)
                                  .field("raw_xml", &C::raw_xml, if_not_empty)
                                  .field("blip_image_id", &C::blip_image_id, if_set)
                                  .field("blip_mime", &C::blip_mime, if_set)
                                  .field("blip_svg_image_id", &C::blip_svg_image_id, if_set)
                                  .field("fill", &C::fill, if_set)
                                  .field("source_id", &C::source_id, if_set)
                                  .field("hyperlink", &C::hyperlink, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Shape*) {
    static const auto codec = enum_of<Shape>("Shape", internally_tagged("type"))
                                  .variant("text", "Text")
                                  .variant("image", "Image")
                                  .variant("table", "Table")
                                  .variant("chart", "Chart")
                                  .variant("geometric", "Geometric")
                                  .variant("group", "Group")
                                  .variant("connector", "Connector")
                                  .variant("custom_geometry", "CustomGeometry");
    return codec;
}

}  // namespace ondrel::slides

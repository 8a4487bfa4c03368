// The JSON and MessagePack form of charts, drawing objects and sparklines: one descriptor line per
// key, in key order.
//
// A position always writes its eight keys, the four offsets included, and the placement numbers of
// a frame or a drawing object are always written too, whatever the anchor uses. A chart's kind is
// always written ("other" when absent on reading); the sparkline request wants its kind first and
// given, the sparkline itself takes "line" when it is absent. A series value that is not finite is
// written as null and reads back as NaN; a font size that is not finite is written as null and
// reads back as no font size.
#include "serde/dsl.hpp"
#include "sheets/model/chart.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const ChartType*) {
    static const auto codec = unit_enum<ChartType>("ChartType", wire_names<ChartType>());
    return codec;
}

const serde::Codec& serde_codec(const DrawingAnchorKind*) {
    static const auto codec = unit_enum<DrawingAnchorKind>("DrawingAnchorKind", wire_names<DrawingAnchorKind>());
    return codec;
}

const serde::Codec& serde_codec(const DrawingObjectKind*) {
    static const auto codec = unit_enum<DrawingObjectKind>("DrawingObjectKind", wire_names<DrawingObjectKind>());
    return codec;
}

const serde::Codec& serde_codec(const SparkKind*) {
    static const auto codec = unit_enum<SparkKind>("SparkKind", wire_names<SparkKind>());
    return codec;
}

const serde::Codec& serde_codec(const ChartPosition*) {
    static const auto codec = record<ChartPosition>("ChartPosition")
                                  .field("from_col", &ChartPosition::from_col)
                                  .field("from_row", &ChartPosition::from_row)
                                  .field("to_col", &ChartPosition::to_col)
                                  .field("to_row", &ChartPosition::to_row)
                                  .field("from_col_off", &ChartPosition::from_col_off, defaulted)
                                  .field("from_row_off", &ChartPosition::from_row_off, defaulted)
                                  .field("to_col_off", &ChartPosition::to_col_off, defaulted)
                                  .field("to_row_off", &ChartPosition::to_row_off, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ChartSeries*) {
    static const auto codec = record<ChartSeries>("ChartSeries")
                                  .field("name", &ChartSeries::name, if_not_empty)
                                  .field("categories", &ChartSeries::categories, if_not_empty)
                                  .field("values", &ChartSeries::values, each_null_as_nan)
                                  .field("color", &ChartSeries::color, if_set)
                                  .field("point_colors", &ChartSeries::point_colors, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const ChartFrame*) {
    static const auto codec = record<ChartFrame>("ChartFrame")
                                  .field("name", &ChartFrame::name, if_set)
                                  .field("descr", &ChartFrame::descr, if_set)
                                  .field("title", &ChartFrame::title, if_set)
                                  .field("anchor_kind", &ChartFrame::anchor_kind, defaulted)
                                  .field("ext_cx", &ChartFrame::ext_cx, defaulted)
                                  .field("ext_cy", &ChartFrame::ext_cy, defaulted)
                                  .field("pos_x", &ChartFrame::pos_x, defaulted)
                                  .field("pos_y", &ChartFrame::pos_y, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const SheetsChart*) {
    static const auto codec = record<SheetsChart>("SheetsChart")
                                  .field("id", &SheetsChart::id)
                                  .field("title", &SheetsChart::title, if_set)
                                  .field("chart_type", &SheetsChart::chart_type, defaulted)
                                  .field("position", &SheetsChart::position)
                                  .field("chart_xml_raw", &SheetsChart::chart_xml_raw)
                                  .field("series", &SheetsChart::series, if_not_empty)
                                  .field("categories", &SheetsChart::categories, if_not_empty)
                                  .field("cat_axis_title", &SheetsChart::cat_axis_title, if_set)
                                  .field("val_axis_title", &SheetsChart::val_axis_title, if_set)
                                  .field("frame", &SheetsChart::frame, if_set);
    return codec;
}

const serde::Codec& serde_codec(const ChartInsertSpec*) {
    static const auto codec = record<ChartInsertSpec>("ChartInsertSpec")
                                  .field("range", &ChartInsertSpec::range)
                                  .field("range2", &ChartInsertSpec::range2, if_set)
                                  .field("chart_type", &ChartInsertSpec::chart_type)
                                  .field("position", &ChartInsertSpec::position)
                                  .field("title", &ChartInsertSpec::title, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SheetDrawingObject*) {
    static const auto codec = record<SheetDrawingObject>("SheetDrawingObject")
                                  .field("id", &SheetDrawingObject::id)
                                  .field("kind", &SheetDrawingObject::kind)
                                  .field("anchor_kind", &SheetDrawingObject::anchor_kind)
                                  .field("position", &SheetDrawingObject::position)
                                  .field("ext_cx", &SheetDrawingObject::ext_cx, defaulted)
                                  .field("ext_cy", &SheetDrawingObject::ext_cy, defaulted)
                                  .field("pos_x", &SheetDrawingObject::pos_x, defaulted)
                                  .field("pos_y", &SheetDrawingObject::pos_y, defaulted)
                                  .field("name", &SheetDrawingObject::name, if_set)
                                  .field("descr", &SheetDrawingObject::descr, if_set)
                                  .field("media_path", &SheetDrawingObject::media_path, if_set)
                                  .field("geometry", &SheetDrawingObject::geometry, if_set)
                                  .field("fill", &SheetDrawingObject::fill, if_set)
                                  .field("no_fill", &SheetDrawingObject::no_fill, if_true)
                                  .field("line", &SheetDrawingObject::line, if_set)
                                  .field("no_line", &SheetDrawingObject::no_line, if_true)
                                  .field("line_width_emu", &SheetDrawingObject::line_width_emu, if_set)
                                  .field("text", &SheetDrawingObject::text, if_set)
                                  .field("text_color", &SheetDrawingObject::text_color, if_set)
                                  .field("font_size_pt", &SheetDrawingObject::font_size_pt, if_set)
                                  .field("raw_xml", &SheetDrawingObject::raw_xml, if_set)
                                  .field("image_base64", &SheetDrawingObject::image_base64, if_set)
                                  .field("image_mime", &SheetDrawingObject::image_mime, if_set)
                                  .field("deleted", &SheetDrawingObject::deleted, if_true);
    return codec;
}

const serde::Codec& serde_codec(const Sparkline*) {
    static const auto codec = record<Sparkline>("Sparkline")
                                  .field("range", &Sparkline::range)
                                  .field("location", &Sparkline::location)
                                  .field("kind", &Sparkline::kind, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const SparklineSpec*) {
    static const auto codec = record<SparklineSpec>("SparklineSpec")
                                  .field("kind", &SparklineSpec::kind)
                                  .field("range", &SparklineSpec::range)
                                  .field("location", &SparklineSpec::location);
    return codec;
}

}  // namespace ondrel::sheets

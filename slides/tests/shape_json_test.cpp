// The JSON form of shapes of every kind, their companion records, the preset-kind and chart-type
// names, diagram previews and origin shapes: hand-written texts, read and written back on both
// reading routes, and the depth to which groups may nest.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/tests/model_json_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::check_golden;
using test::check_rows;
using test::via_buffered;
using test::via_parsed;

using OriginMap = std::map<std::uint32_t, OriginShape>;

// Position texts joined to the literals of the tables; undefined at the end of the file.
#define SHAPE_JSON_POS R"({"x_emu":914400,"y_emu":-12700,"width_emu":3,"height_emu":4})"
#define SHAPE_JSON_ZERO_POS R"({"x_emu":0,"y_emu":0,"width_emu":0,"height_emu":0})"

Position pos() { return Position{914400, -12700, 3, 4, 0, false, false, std::nullopt}; }

Paragraph paragraph_of(std::string text) {
    Paragraph p;
    p.runs.push_back(slides::Run{});
    p.runs.back().text = std::move(text);
    return p;
}

// The 73 preset kinds in declaration order, with the DrawingML preset each is written as.
struct KindName {
    GeometricKind kind;
    const char* json;
    const char* preset;
};
constexpr KindName kKindNames[] = {
    {GeometricKind::Rect, "rect", "rect"},
    {GeometricKind::Ellipse, "ellipse", "ellipse"},
    {GeometricKind::Arrow, "arrow", "rightArrow"},
    {GeometricKind::Line, "line", "line"},
    {GeometricKind::Triangle, "triangle", "triangle"},
    {GeometricKind::Star5, "star5", "star5"},
    {GeometricKind::Pentagon, "pentagon", "pentagon"},
    {GeometricKind::Hexagon, "hexagon", "hexagon"},
    {GeometricKind::Octagon, "octagon", "octagon"},
    {GeometricKind::Callout, "callout", "wedgeRoundRectCallout"},
    {GeometricKind::Plus, "plus", "plus"},
    {GeometricKind::Parallelogram, "parallelogram", "parallelogram"},
    {GeometricKind::Trapezoid, "trapezoid", "trapezoid"},
    {GeometricKind::Lightning, "lightning", "lightningBolt"},
    {GeometricKind::Heart, "heart", "heart"},
    {GeometricKind::Cloud, "cloud", "cloud"},
    {GeometricKind::Smiley, "smiley", "smileyFace"},
    {GeometricKind::Sun, "sun", "sun"},
    {GeometricKind::Moon, "moon", "moon"},
    {GeometricKind::Ribbon, "ribbon", "ribbon"},
    {GeometricKind::ArrowLeft, "arrow_left", "leftArrow"},
    {GeometricKind::ArrowUp, "arrow_up", "upArrow"},
    {GeometricKind::ArrowDown, "arrow_down", "downArrow"},
    {GeometricKind::DoubleArrow, "double_arrow", "leftRightArrow"},
    {GeometricKind::DoubleArrowVertical, "double_arrow_vertical", "upDownArrow"},
    {GeometricKind::BentArrow, "bent_arrow", "bentUpArrow"},
    {GeometricKind::UTurnArrow, "u_turn_arrow", "uturnArrow"},
    {GeometricKind::CurvedArrow, "curved_arrow", "curvedRightArrow"},
    {GeometricKind::Chevron, "chevron", "chevron"},
    {GeometricKind::HomePlate, "home_plate", "homePlate"},
    {GeometricKind::Star4, "star4", "star4"},
    {GeometricKind::Star6, "star6", "star6"},
    {GeometricKind::Star7, "star7", "star7"},
    {GeometricKind::Star8, "star8", "star8"},
    {GeometricKind::Star10, "star10", "star10"},
    {GeometricKind::Star12, "star12", "star12"},
    {GeometricKind::Star16, "star16", "star16"},
    {GeometricKind::Star24, "star24", "star24"},
    {GeometricKind::Star32, "star32", "star32"},
    {GeometricKind::CalloutRect, "callout_rect", "wedgeRectCallout"},
    {GeometricKind::CalloutOval, "callout_oval", "wedgeEllipseCallout"},
    {GeometricKind::CalloutCloud, "callout_cloud", "cloudCallout"},
    {GeometricKind::CalloutLine, "callout_line", "borderCallout1"},
    {GeometricKind::FlowProcess, "flow_process", "flowChartProcess"},
    {GeometricKind::FlowDecision, "flow_decision", "flowChartDecision"},
    {GeometricKind::FlowData, "flow_data", "flowChartInputOutput"},
    {GeometricKind::FlowDocument, "flow_document", "flowChartDocument"},
    {GeometricKind::FlowMultidoc, "flow_multidoc", "flowChartMultidocument"},
    {GeometricKind::FlowTerminator, "flow_terminator", "flowChartTerminator"},
    {GeometricKind::FlowPreparation, "flow_preparation", "flowChartPreparation"},
    {GeometricKind::FlowManualOp, "flow_manual_op", "flowChartManualOperation"},
    {GeometricKind::FlowConnector, "flow_connector", "flowChartConnector"},
    {GeometricKind::FlowPredefinedProcess, "flow_predefined_process", "flowChartPredefinedProcess"},
    {GeometricKind::FlowInternalStorage, "flow_internal_storage", "flowChartInternalStorage"},
    {GeometricKind::FlowDisplay, "flow_display", "flowChartDisplay"},
    {GeometricKind::FlowExtract, "flow_extract", "flowChartExtract"},
    {GeometricKind::FlowMerge, "flow_merge", "flowChartMerge"},
    {GeometricKind::FlowPunchedTape, "flow_punched_tape", "flowChartPunchedTape"},
    {GeometricKind::FlowSummingJunction, "flow_summing_junction", "flowChartSummingJunction"},
    {GeometricKind::FlowMagneticDisk, "flow_magnetic_disk", "flowChartMagneticDisk"},
    {GeometricKind::FlowManualInput, "flow_manual_input", "flowChartManualInput"},
    {GeometricKind::Diamond, "diamond", "diamond"},
    {GeometricKind::RightTriangle, "right_triangle", "rtTriangle"},
    {GeometricKind::Can, "can", "can"},
    {GeometricKind::Cube, "cube", "cube"},
    {GeometricKind::Donut, "donut", "donut"},
    {GeometricKind::Bevel, "bevel", "bevel"},
    {GeometricKind::Frame, "frame", "frame"},
    {GeometricKind::LShape, "l_shape", "corner"},
    {GeometricKind::Plaque, "plaque", "plaque"},
    {GeometricKind::Pie, "pie", "pie"},
    {GeometricKind::Arc, "arc", "arc"},
    {GeometricKind::NoSmoking, "no_smoking", "noSmoking"},
};

std::string kind_variant_error(std::string_view given) {
    std::string out = "unknown variant `" + std::string(given) + "`, expected one of ";
    for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
        if (i != 0) out += ", ";
        out += "`" + std::string(kKindNames[i].json) + "`";
    }
    return out;
}

constexpr const char* kShapeVariants =
    "expected one of `text`, `image`, `table`, `chart`, `geometric`, `group`, `connector`, `custom_geometry`";
constexpr const char* kChartTypes = "expected one of `bar`, `column`, `line`, `pie`, `area`, `scatter`, `other`";

TEST(ShapeJson, KindAndChartTypeNamesInDeclarationOrder) {
    ASSERT_EQ(std::size(kKindNames), geometric_kind_count);
    for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
        const KindName& k = kKindNames[i];
        SCOPED_TRACE(k.json);
        EXPECT_EQ(static_cast<std::size_t>(k.kind), i);
        EXPECT_EQ(preset_geometry_name(k.kind), k.preset);
        EXPECT_EQ(serde::to_json(k.kind), std::string("\"") + k.json + "\"");
        EXPECT_EQ(via_buffered<GeometricKind>(std::string("\"") + k.json + "\""), std::string("\"") + k.json + "\"");
    }
    const struct {
        SlideChartType type;
        const char* json;
    } charts[] = {
        {SlideChartType::Bar, "bar"},   {SlideChartType::Column, "column"},   {SlideChartType::Line, "line"},
        {SlideChartType::Pie, "pie"},   {SlideChartType::Area, "area"},       {SlideChartType::Scatter, "scatter"},
        {SlideChartType::Other, "other"},
    };
    for (std::size_t i = 0; i < std::size(charts); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(charts[i].type), i);
        EXPECT_EQ(serde::to_json(charts[i].type), std::string("\"") + charts[i].json + "\"");
    }
    EXPECT_EQ(serde::to_json(MediaKind::Video), R"("video")");
    EXPECT_EQ(serde::to_json(MediaKind::Audio), R"("audio")");
}

TEST(ShapeJson, KindAndChartTypeReading) {
    check_rows<GeometricKind>({
        {R"("flow_predefined_process")", R"("flow_predefined_process")"},
        {R"("can")", R"("can")"},
        {R"({"rect":null})", R"("rect")"},
        {R"({"star5":{}})", R"("star5")", "invalid type: map, expected unit"},
        {R"({"star5":1})", "invalid type: integer `1`, expected unit"},
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"rect":null,"line":null})", "invalid value: map, expected map with a single key"},
        {"0", "invalid type: integer `0`, expected string or map"},
        {"null", "invalid type: null, expected string or map"},
        {R"(["rect"])", "invalid type: sequence, expected string or map"},
    });
    for (const char* bad : {"Rect", "rect ", "roundRect", "star9", "arrow_right"}) {
        check_rows<GeometricKind>({{(std::string("\"") + bad + "\"").c_str(), kind_variant_error(bad).c_str()}});
    }
    const std::string doughnut = std::string("unknown variant `doughnut`, ") + kChartTypes;
    const std::string radar = std::string("unknown variant `radar`, ") + kChartTypes;
    const std::string capital = std::string("unknown variant `Pie`, ") + kChartTypes;
    check_rows<SlideChartType>({
        {R"("pie")", R"("pie")"},
        {R"({"pie":null})", R"("pie")"},
        {R"({"pie":{}})", R"("pie")", "invalid type: map, expected unit"},
        {R"("doughnut")", doughnut.c_str()},
        {R"("radar")", radar.c_str()},
        {R"("Pie")", capital.c_str()},
        {"3", "invalid type: integer `3`, expected string or map"},
        {R"({"bar":null,"line":null})", "invalid value: map, expected map with a single key"},
    });
    check_rows<MediaKind>({
        {R"("audio")", R"("audio")"},
        {R"({"video":null})", R"("video")"},
        {R"({"video":{}})", R"("video")", "invalid type: map, expected unit"},
        {R"({"video":1})", "invalid type: integer `1`, expected unit"},
        {R"("Video")", "unknown variant `Video`, expected `video` or `audio`"},
        {"1", "invalid type: integer `1`, expected string or map"},
    });
}

TEST(ShapeJson, CompanionRecordGoldens) {
    check_golden(TextShapeRaw{}, "{}");
    check_golden(TextShapeRaw{"<a:ln/>", "<a:noFill/>", "<p:style/>"},
                 R"({"line_xml":"<a:ln/>","fill_xml":"<a:noFill/>","style_xml":"<p:style/>"})");
    check_golden(LineEnd{}, "{}");
    check_golden(LineEnd{"triangle", "med", "lg"}, R"({"type":"triangle","width":"med","length":"lg"})");
    check_golden(LineEnd{"arrow", std::nullopt, std::nullopt}, R"({"type":"arrow"})");
    check_golden(ConnectionEnd{}, R"({"shape_id":0,"index":0})");
    check_golden(ConnectionEnd{4294967295u, 3}, R"({"shape_id":4294967295,"index":3})");
    check_golden(MediaOptions{}, R"({"autoplay":false,"loop_playback":false,"hide_when_stopped":false})");
    check_golden(MediaOptions{true, true, true}, R"({"autoplay":true,"loop_playback":true,"hide_when_stopped":true})");
    check_golden(BlipFillExtras{}, "{}");
    check_golden(BlipFillExtras{"<a:extLst/>", "<a:srcRect l=\"10\"/>", "<a:stretch/>"},
                 R"({"blip_children":"<a:extLst/>","src_rect":"<a:srcRect l=\"10\"/>","fill_mode":"<a:stretch/>"})");
    check_golden(TableColumn{}, R"({"width_emu":0})");
    check_golden(TableColumn{-914400}, R"({"width_emu":-914400})");
    check_golden(TableCell{}, R"({"text_blocks":[],"col_span":1,"row_span":1})");
    check_golden(TableCell{{paragraph_of("Alfa")}, 2, 0, true, true, "<a:tcPr anchor=\"ctr\"/>"},
                 R"({"text_blocks":[{"runs":[{"text":"Alfa"}]}],"col_span":2,"row_span":0,"h_merge":true,)"
                 R"("v_merge":true,"tc_pr_xml":"<a:tcPr anchor=\"ctr\"/>"})");
    check_golden(TableRow{}, R"({"height_emu":0,"cells":[]})");
    check_golden(TableRow{370840, {TableCell{}, TableCell{}}},
                 R"({"height_emu":370840,"cells":[{"text_blocks":[],"col_span":1,"row_span":1},)"
                 R"({"text_blocks":[],"col_span":1,"row_span":1}]})");
    check_golden(ChartSeries{}, "{}");
    check_golden(ChartSeries{"Vendas", {"T1", "T2"}, {3.0, -2.5, 1e16}},
                 R"({"name":"Vendas","categories":["T1","T2"],"values":[3.0,-2.5,1e+16]})");
    check_golden(ChartSidecar{}, R"({"part_name":"","bytes":[]})");
    check_golden(ChartSidecar{"/ppt/charts/style1.xml", "application/vnd.ms-office.chartstyle+xml", {0, 127, 255}},
                 R"({"part_name":"/ppt/charts/style1.xml","content_type":"application/vnd.ms-office.chartstyle+xml",)"
                 R"("bytes":[0,127,255]})");
    check_golden(DiagramPreview{}, R"({"source_id":0,"position":)" SHAPE_JSON_ZERO_POS R"(,"has_drawing":false})");
    DiagramPreview preview{4294967295u, "Diagrama 3", pos(), true, {}, 12};
    preview.shapes.push_back(Shape{Shape::Connector{}});
    check_golden(preview, R"({"source_id":4294967295,"name":"Diagrama 3","position":)" SHAPE_JSON_POS
                          R"(,"has_drawing":true,"shapes":[{"type":"connector","position":)" SHAPE_JSON_ZERO_POS
                          R"(}],"before_source_id":12})");
    check_golden(OriginShape{}, R"({"kind":"","attrs":""})");
    check_golden(OriginShape{"sp", "name=\"T\" descr=\"x\"", 3, 7, true, "<a:extLst/>"},
                 R"({"kind":"sp","attrs":"name=\"T\" descr=\"x\"","z":3,"pai":7,"decorativo":true,"ext_lst":"<a:extLst/>"})");
}

TEST(ShapeJson, TextShapeGoldens) {
    check_golden(Shape{Shape::Text{}}, R"({"type":"text","position":)" SHAPE_JSON_ZERO_POS R"(,"paragraphs":[],"raw":{}})");

    Shape::Text full;
    full.position = pos();
    full.paragraphs = {paragraph_of("Olá"), Paragraph{}};
    full.placeholder = Placeholder{PlaceholderType{PlaceholderType::Body{}}, 1};
    full.animation = ShapeAnimation{};
    full.text_insets = TextInsets{91440, 45720, 91440, 45720};
    full.text_body_props = TextBodyProperties{};
    full.text_body_props->anchor = TextAnchor::Middle;
    full.text_warp = "textArchUp";
    full.sp3d_xml = "<a:sp3d/>";
    full.effect_list_xml = "<a:effectLst/>";
    full.hyperlink = Hyperlink{Hyperlink::Slide{2, std::nullopt}};
    full.fill = Fill{Fill::Solid{"FF0000"}};
    full.raw = TextShapeRaw{"<a:ln/>", std::nullopt, "<p:style/>"};
    full.source_id = 0;
    check_golden(Shape{full},
                 R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[{"runs":[{"text":"Olá"}]},{"runs":[]}],)"
                 R"("placeholder":{"ph_type":{"kind":"body"},"idx":1},)"
                 R"("animation":{"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0},)"
                 R"("text_insets":{"l_emu":91440,"t_emu":45720,"r_emu":91440,"b_emu":45720},)"
                 R"("text_body_props":{"anchor":"middle"},"text_warp":"textArchUp","sp3d_xml":"<a:sp3d/>",)"
                 R"("effect_list_xml":"<a:effectLst/>","hyperlink":{"kind":"slide","slide_index":2},)"
                 R"("fill":{"kind":"solid","color":"FF0000"},"raw":{"line_xml":"<a:ln/>","style_xml":"<p:style/>"},)"
                 R"("source_id":0})");
}

TEST(ShapeJson, GeometricAndConnectorGoldens) {
    check_golden(Shape{Shape::Geometric{}}, R"({"type":"geometric","position":)" SHAPE_JSON_ZERO_POS R"(,"kind":"rect"})");
    Shape::Geometric g;
    g.position = pos();
    g.placeholder = Placeholder{};
    g.kind = GeometricKind::NoSmoking;
    g.fill_color = "1F4E79";
    g.stroke_color = "000000";
    g.fill_opacity = 255;
    g.stroke_weight_emu = -12700;
    g.opacity = 0;
    g.sp3d_xml = "<a:sp3d/>";
    g.effect_list_xml = "<a:effectLst/>";
    g.hyperlink = Hyperlink{Hyperlink::Url{"https://exemplo.pt", std::nullopt}};
    g.stroke_dash = "dash";
    g.stroke_cap = "rnd";
    g.head_end = LineEnd{"triangle", std::nullopt, std::nullopt};
    g.tail_end = LineEnd{};
    g.source_id = 9;
    check_golden(Shape{g}, R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"placeholder":{"ph_type":{"kind":"title"}},)"
                           R"("kind":"no_smoking","fill_color":"1F4E79","stroke_color":"000000","fill_opacity":255,)"
                           R"("stroke_weight_emu":-12700,"opacity":0,"sp3d_xml":"<a:sp3d/>","effect_list_xml":"<a:effectLst/>",)"
                           R"("hyperlink":{"kind":"url","href":"https://exemplo.pt"},"stroke_dash":"dash","stroke_cap":"rnd",)"
                           R"("head_end":{"type":"triangle"},"tail_end":{},"source_id":9})");

    check_golden(Shape{Shape::Connector{}}, R"({"type":"connector","position":)" SHAPE_JSON_ZERO_POS "}");
    const Shape::Connector c{pos(), "bentConnector3", ConnectionEnd{4, 0}, ConnectionEnd{5, 2}, "<p:cxnSp/>", 6};
    check_golden(Shape{c}, R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"prst":"bentConnector3",)"
                           R"("start_connection":{"shape_id":4,"index":0},"end_connection":{"shape_id":5,"index":2},)"
                           R"("raw_xml":"<p:cxnSp/>","source_id":6})");
}

TEST(ShapeJson, ImageGoldens) {
    check_golden(Shape{Shape::Image{}},
                 R"({"type":"image","position":)" SHAPE_JSON_ZERO_POS R"(,"source_path_in_zip":"","image_id":"","mime_type":""})");
    Shape::Image i;
    i.position = pos();
    i.placeholder = Placeholder{PlaceholderType{PlaceholderType::Pic{}}, 13};
    i.source_path_in_zip = "ppt/media/image1.png";
    i.image_id = "sha-1";
    i.mime_type = "image/png";
    i.svg_image_id = "sha-2";
    i.media_kind = MediaKind::Audio;
    i.media_filename = "som.mp3";
    i.media_id = "sha-3";
    i.media_mime_type = "audio/mpeg";
    i.media_ext_lst_xml = "<p:extLst/>";
    i.media_link_target = "file:///som.mp3";
    i.cust_data_xml = "<p:custDataLst/>";
    i.media_options = MediaOptions{true, false, true};
    i.geom_xml = "<a:prstGeom prst=\"ellipse\"/>";
    i.scene3d_xml = "<a:scene3d/>";
    i.sp3d_xml = "<a:sp3d/>";
    i.effect_list_xml = "<a:effectLst/>";
    i.blip_fill_extras_xml = BlipFillExtras{};
    i.hyperlink = Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::EndShow{}}, std::nullopt}};
    i.source_id = 4294967295u;
    check_golden(Shape{i}, R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"placeholder":{"ph_type":{"kind":"pic"},"idx":13},)"
                           R"("source_path_in_zip":"ppt/media/image1.png","image_id":"sha-1","mime_type":"image/png",)"
                           R"("svg_image_id":"sha-2","media_kind":"audio","media_filename":"som.mp3","media_id":"sha-3",)"
                           R"("media_mime_type":"audio/mpeg","media_ext_lst_xml":"<p:extLst/>",)"
                           R"("media_link_target":"file:///som.mp3","cust_data_xml":"<p:custDataLst/>",)"
                           R"("media_options":{"autoplay":true,"loop_playback":false,"hide_when_stopped":true},)"
                           R"("geom_xml":"<a:prstGeom prst=\"ellipse\"/>","scene3d_xml":"<a:scene3d/>","sp3d_xml":"<a:sp3d/>",)"
                           R"("effect_list_xml":"<a:effectLst/>","blip_fill_extras_xml":{},)"
                           R"("hyperlink":{"kind":"action","action":{"kind":"end_show"}},"source_id":4294967295})");
}

TEST(ShapeJson, TableChartGroupAndCustomGeometryGoldens) {
    check_golden(Shape{Shape::Table{}}, R"({"type":"table","position":)" SHAPE_JSON_ZERO_POS R"(,"columns":[],"rows":[]})");
    Shape::Table t;
    t.position = pos();
    t.placeholder = Placeholder{PlaceholderType{PlaceholderType::Other{"tbl"}}, std::nullopt};
    t.columns = {TableColumn{1828800}, TableColumn{914400}};
    t.rows = {TableRow{370840, {TableCell{{paragraph_of("A")}, 2, 1, false, false, std::nullopt},
                                TableCell{{}, 1, 1, true, false, std::nullopt}}}};
    t.tbl_pr_xml = "<a:tblPr firstRow=\"1\"/>";
    t.source_id = 4;
    check_golden(Shape{t}, R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"placeholder":{"ph_type":{"kind":"other","value":"tbl"}},)"
                           R"("columns":[{"width_emu":1828800},{"width_emu":914400}],"rows":[{"height_emu":370840,"cells":[)"
                           R"({"text_blocks":[{"runs":[{"text":"A"}]}],"col_span":2,"row_span":1},)"
                           R"({"text_blocks":[],"col_span":1,"row_span":1,"h_merge":true}]}],)"
                           R"("tbl_pr_xml":"<a:tblPr firstRow=\"1\"/>","source_id":4})");

    check_golden(Shape{Shape::Chart{}}, R"({"type":"chart","position":)" SHAPE_JSON_ZERO_POS
                                        R"(,"chart_xml_path":"","chart_xml_raw":"","chart_type":"other"})");
    Shape::Chart c;
    c.position = pos();
    c.placeholder = Placeholder{PlaceholderType{PlaceholderType::Chart{}}, 2};
    c.chart_xml_path = "ppt/charts/chart1.xml";
    c.chart_xml_raw = "<c:chartSpace/>";
    c.title = "Receita";
    c.chart_type = SlideChartType::Column;
    c.category_axis_title = "Trimestre";
    c.value_axis_title = "R$";
    c.series = {ChartSeries{"2025", {"T1"}, {0.5}}, ChartSeries{}};
    c.chart_rels_raw = "<Relationships/>";
    c.chart_sidecars = {ChartSidecar{"ppt/embeddings/dados.xlsx", std::nullopt, {80, 75}}};
    c.source_id = 5;
    check_golden(Shape{c}, R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"placeholder":{"ph_type":{"kind":"chart"},"idx":2},)"
                           R"("chart_xml_path":"ppt/charts/chart1.xml","chart_xml_raw":"<c:chartSpace/>","title":"Receita",)"
                           R"("chart_type":"column","category_axis_title":"Trimestre","value_axis_title":"R$",)"
                           R"("series":[{"name":"2025","categories":["T1"],"values":[0.5]},{}],)"
                           R"("chart_rels_raw":"<Relationships/>",)"
                           R"("chart_sidecars":[{"part_name":"ppt/embeddings/dados.xlsx","bytes":[80,75]}],"source_id":5})");

    check_golden(Shape{Shape::Group{}}, R"({"type":"group","position":)" SHAPE_JSON_ZERO_POS R"(,"children":[]})");
    Shape::Group inner;
    inner.children = {Shape{Shape::Geometric{}}};
    Shape::Group g;
    g.position = pos();
    g.children = {Shape{Shape::Text{}}, Shape{inner}};
    g.grp_sp_pr_xml = "<p:grpSpPr/>";
    g.source_id = 10;
    g.hyperlink = Hyperlink{Hyperlink::Slide{0, "Início"}};
    check_golden(Shape{g}, R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":"text","position":)" SHAPE_JSON_ZERO_POS
                           R"(,"paragraphs":[],"raw":{}},{"type":"group","position":)" SHAPE_JSON_ZERO_POS
                           R"(,"children":[{"type":"geometric","position":)" SHAPE_JSON_ZERO_POS R"(,"kind":"rect"}]}],)"
                           R"("grp_sp_pr_xml":"<p:grpSpPr/>","source_id":10,)"
                           R"("hyperlink":{"kind":"slide","slide_index":0,"tooltip":"Início"}})");

    check_golden(Shape{Shape::CustomGeometry{}}, R"({"type":"custom_geometry","position":)" SHAPE_JSON_ZERO_POS "}");
    const Shape::CustomGeometry cg{pos(), "<p:sp/>", "sha-1", "image/jpeg", "sha-2", Fill{}, 11,
                                   Hyperlink{Hyperlink::Url{"mailto:a@b.pt", "Escrever"}}};
    check_golden(Shape{cg}, R"({"type":"custom_geometry","position":)" SHAPE_JSON_POS R"(,"raw_xml":"<p:sp/>","blip_image_id":"sha-1",)"
                            R"("blip_mime":"image/jpeg","blip_svg_image_id":"sha-2","fill":{"kind":"none"},"source_id":11,)"
                            R"("hyperlink":{"kind":"url","href":"mailto:a@b.pt","tooltip":"Escrever"}})");
}

// Chart values and sidecar bytes: a non-finite value is written as 0.0 so that what the back end
// writes always reads again.
TEST(ShapeJson, ChartValuesStayNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string written = serde::to_json(ChartSeries{std::nullopt, {}, {nan, 1.5, -inf, inf}});
    EXPECT_EQ(written, R"({"values":[0.0,1.5,0.0,0.0]})");
    EXPECT_EQ(via_buffered<ChartSeries>(written), written);
}

// Edge cases of every kind, as a table of input to output or exact error.
TEST(ShapeJson, ShapeReading) {
    const std::string text_tag_error = std::string("unknown variant `Text`, ") + kShapeVariants;
    const std::string kind_error = kind_variant_error("Rect");
    check_rows<Shape>({
        // text
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[]})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"({"position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"type":"text"})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS "}", "missing field `paragraphs`"},
        {R"({"type":"text","paragraphs":[]})", "missing field `position`"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":null})", "invalid type: null, expected a sequence"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"placeholder":null,"fill":null,"source_id":null,)"
         R"("animation":null,"text_warp":null})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":null})",
         "invalid type: null, expected struct TextShapeRaw"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":"<a:ln/>"})",
         R"(invalid type: string "<a:ln/>", expected struct TextShapeRaw)"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{"fill_xml":"<a:noFill/>","line_xml":null}})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{"fill_xml":"<a:noFill/>"}})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":["a",null,"c"]})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{"line_xml":"a","style_xml":"c"}})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":["a",null,"c","d"]})",
         "invalid length 4, expected 3 elements in sequence"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{"line_xml":1}})",
         "invalid type: integer `1`, expected a string"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"source_id":4294967295})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{},"source_id":4294967295})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"source_id":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"source_id":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"source_id":1.5})",
         "invalid type: floating point `1.5`, expected u32"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"source_id":5.0})",
         "invalid type: floating point `5.0`, expected u32"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[{"runs":[{"text":"a"}]}],"paragraphs":[]})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"kind":"rect","children":[1],"Raw":null})",
         R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"(["text",)" SHAPE_JSON_POS R"(,[]])", R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})"},
        {R"(["text",)" SHAPE_JSON_POS "]", "invalid length 1, expected struct variant Shape::Text with 13 elements"},
        {R"(["text",)" SHAPE_JSON_POS R"(,[],null,null,null,null,null,null,null,null,null,{},null,null])",
         "invalid length 14, expected 13 elements in sequence"},
        // the tag
        {R"({"type":"Text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[]})", text_tag_error.c_str()},
        {R"({"Type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[]})", "missing field `type`"},
        {R"({"position":)" SHAPE_JSON_POS "}", "missing field `type`"},
        {"[]", "missing field `type`"},
        {R"({"type":0,"position":)" SHAPE_JSON_POS R"(,"paragraphs":[]})", R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}})",
         "invalid type: integer `0`, expected variant identifier"},
        {R"({"type":8,"position":)" SHAPE_JSON_POS "}", "invalid value: integer `8`, expected variant index 0 <= i < 8",
         "invalid type: integer `8`, expected variant identifier"},
        {R"({"type":null})", "invalid type: null, expected variant identifier"},
        {R"("text")", R"(invalid type: string "text", expected internally tagged enum Shape)"},
        {"null", "invalid type: null, expected internally tagged enum Shape"},
        // geometric
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect"})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect"})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS "}", "missing field `kind`"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"Rect"})", kind_error.c_str()},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":{"rect":null}})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect"})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":{"heart":{}}})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"heart"})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":0})", "invalid type: integer `0`, expected string or map"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"cube","kind":"pie"})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"pie"})"},
        {R"(["geometric",)" SHAPE_JSON_POS "]", "invalid length 2, expected struct variant Shape::Geometric with 16 elements"},
        {R"(["geometric",)" SHAPE_JSON_POS R"(,null,"arc"])", R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"arc"})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","fill_opacity":255,"opacity":0})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","fill_opacity":255,"opacity":0})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","fill_opacity":256})",
         "invalid value: integer `256`, expected u8"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","opacity":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","stroke_weight_emu":-2147483648})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","stroke_weight_emu":-2147483648})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","stroke_weight_emu":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","prst":"line","head_end":{"length":"sm","x":1}})",
         R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","head_end":{"length":"sm"}})"},
        {R"({"type":"geometric","position":)" SHAPE_JSON_POS R"(,"kind":"rect","tail_end":"arrow"})",
         R"(invalid type: string "arrow", expected struct LineEnd)"},
        // connector
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"raw_xml":""})", R"({"type":"connector","position":)" SHAPE_JSON_POS "}"},
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"raw_xml":null})", "invalid type: null, expected a string"},
        {R"(["connector",)" SHAPE_JSON_POS "]", R"({"type":"connector","position":)" SHAPE_JSON_POS "}"},
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"start_connection":{"shape_id":1}})", "missing field `index`"},
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"end_connection":{"index":1}})", "missing field `shape_id`"},
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"end_connection":[5]})",
         "invalid length 1, expected struct ConnectionEnd with 2 elements"},
        {R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"end_connection":[5,1],"start_connection":null})",
         R"({"type":"connector","position":)" SHAPE_JSON_POS R"(,"end_connection":{"shape_id":5,"index":1}})"},
        // table
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[]})",
         R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[]})"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[]})", "missing field `rows`"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":null})", "invalid type: null, expected a sequence"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":{}})", "invalid type: map, expected a sequence"},
        {R"(["table",)" SHAPE_JSON_POS R"(,null,[]])", "invalid length 3, expected struct variant Shape::Table with 6 elements"},
        {R"(["table",)" SHAPE_JSON_POS R"(,null,[],[],null,null,null])", "invalid length 7, expected 6 elements in sequence"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[{"width_emu":914400.0}],"rows":[]})",
         "invalid type: floating point `914400.0`, expected i64"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[{},{"width_emu":1}],"rows":[]})", "missing field `width_emu`"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[[-5]],"rows":[]})",
         R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[{"width_emu":-5}],"rows":[]})"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[[]],"rows":[]})",
         "invalid length 0, expected struct TableColumn with 1 element"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[[1,2]],"rows":[]})",
         "invalid length 2, expected 1 element in sequence"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[{"cells":[]}]})", "missing field `height_emu`"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[{"height_emu":1}]})", "missing field `cells`"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1]]})",
         "invalid length 1, expected struct TableRow with 2 elements"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[],3]]})",
         "invalid length 3, expected 2 elements in sequence"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"text_blocks":[]},[[]],[[],0,2,false,true]]]]})",
         R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[{"height_emu":1,"cells":[)"
         R"({"text_blocks":[],"col_span":1,"row_span":1},{"text_blocks":[],"col_span":1,"row_span":1},)"
         R"({"text_blocks":[],"col_span":0,"row_span":2,"v_merge":true}]}]})"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[[]]]]})",
         "invalid length 0, expected struct TableCell with 6 elements"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"Text_Blocks":[]}]]]})",
         "missing field `text_blocks`"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"text_blocks":[],"h_merge":false,)"
         R"("v_merge":false,"tc_pr_xml":null}]]]})",
         R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[{"height_emu":1,"cells":[)"
         R"({"text_blocks":[],"col_span":1,"row_span":1}]}]})"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"text_blocks":[],"h_merge":null}]]]})",
         "invalid type: null, expected a boolean"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"text_blocks":[],"col_span":-1}]]]})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"type":"table","position":)" SHAPE_JSON_POS R"(,"columns":[],"rows":[[1,[{"text_blocks":[],"tc_pr_xml":1}]]]})",
         "invalid type: integer `1`, expected a string"},
        // chart
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x"})",
         R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":"other"})"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p"})", "missing field `chart_xml_raw`"},
        {R"({"type":"chart","chart_xml_raw":"x"})", "missing field `position`"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":null})",
         "invalid type: null, expected string or map"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":{"pie":null},)"
         R"("series":[]})",
         R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":"pie"})"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":null})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_sidecars":null})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[{},)"
         R"({"values":[3,-2,2.5]},["s"],{"name":null,"categories":[]}]})",
         R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":"other",)"
         R"("series":[{},{"values":[3.0,-2.0,2.5]},{"name":"s"},{}]})"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[["s",[],[],1]]})",
         "invalid length 4, expected 3 elements in sequence"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[{"categories":null}]})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[{"values":["1"]}]})",
         R"(invalid type: string "1", expected f64)"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[{"values":[null]}]})",
         "invalid type: null, expected f64"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","series":[1]})",
         "invalid type: integer `1`, expected struct ChartSeries"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x",)"
         R"("chart_sidecars":[{"part_name":"a","bytes":[]},["b","t",[0,255]]]})",
         R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":"other",)"
         R"("chart_sidecars":[{"part_name":"a","bytes":[]},{"part_name":"b","content_type":"t","bytes":[0,255]}]})"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x",)"
         R"("chart_sidecars":[{"part_name":"a","bytes":[0,255,256]}]})",
         "invalid value: integer `256`, expected u8"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x",)"
         R"("chart_sidecars":[{"part_name":"a","bytes":[1.5]}]})",
         "invalid type: floating point `1.5`, expected u8"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x",)"
         R"("chart_sidecars":[{"part_name":"a","bytes":[null]}]})",
         "invalid type: null, expected u8"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_sidecars":[{"bytes":[]}]})",
         "missing field `part_name`"},
        {R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_sidecars":[{"part_name":"a"}]})",
         "missing field `bytes`"},
        {R"(["chart",)" SHAPE_JSON_POS R"(,null,"p","x"])",
         R"({"type":"chart","position":)" SHAPE_JSON_POS R"(,"chart_xml_path":"p","chart_xml_raw":"x","chart_type":"other"})"},
        {R"(["chart",)" SHAPE_JSON_POS R"(,null,"p"])", "invalid length 3, expected struct variant Shape::Chart with 12 elements"},
        // image
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","paragraphs":[1]})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m"})"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i"})", "missing field `mime_type`"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"image_id":"i"})", "missing field `source_path_in_zip`"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":null})",
         "invalid type: null, expected a string"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_kind":"video","media_options":{}})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_kind":"video",)"
         R"("media_options":{"autoplay":false,"loop_playback":false,"hide_when_stopped":false}})"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_kind":"Video"})",
         "unknown variant `Video`, expected `video` or `audio`"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_kind":{"audio":{}},"media_id":"x","media_options":{"autoplay":true,"volume":5}})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_kind":"audio",)"
         R"("media_id":"x","media_options":{"autoplay":true,"loop_playback":false,"hide_when_stopped":false}})"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_kind":null,)"
         R"("media_id":"x"})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_id":"x"})"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_options":{"autoplay":null}})",
         "invalid type: null, expected a boolean"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_options":{"loop_playback":1}})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m","media_options":[true]})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_options":{"autoplay":true,"loop_playback":false,"hide_when_stopped":false}})"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("media_options":[true,false,false,true]})",
         "invalid length 4, expected 3 elements in sequence"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("blip_fill_extras_xml":"<a:srcRect/>"})",
         R"(invalid type: string "<a:srcRect/>", expected struct BlipFillExtras)"},
        {R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("blip_fill_extras_xml":{"src_rect":"<a:srcRect/>"}})",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m",)"
         R"("blip_fill_extras_xml":{"src_rect":"<a:srcRect/>"}})"},
        {R"(["image",)" SHAPE_JSON_POS R"(,null,"s","i","m"])",
         R"({"type":"image","position":)" SHAPE_JSON_POS R"(,"source_path_in_zip":"s","image_id":"i","mime_type":"m"})"},
        {R"(["image",)" SHAPE_JSON_POS R"(,null,"s","i"])", "invalid length 4, expected struct variant Shape::Image with 21 elements"},
        {R"(["image",)" SHAPE_JSON_POS "]", "invalid length 2, expected struct variant Shape::Image with 21 elements"},
        {R"(["image",)" SHAPE_JSON_POS R"(,null,"s","i","m",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,1])",
         "invalid length 22, expected 21 elements in sequence"},
        // group
        {R"({"type":"group","position":)" SHAPE_JSON_POS "}", R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[]})"},
        {R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":null})", "invalid type: null, expected a sequence"},
        {R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":0,"position":)" SHAPE_JSON_POS R"(,"paragraphs":[]},)"
         R"(["group",)" SHAPE_JSON_POS R"(,[[5,)" SHAPE_JSON_POS R"(]]]]})",
         R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}},)"
         R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[]}]}]})"},
        {R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":"connector","position":)" SHAPE_JSON_POS R"(},)"
         R"({"type":"text_box","position":)" SHAPE_JSON_POS R"(}]})",
         (std::string("unknown variant `text_box`, ") + kShapeVariants).c_str()},
        {R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[{"type":8}]})",
         "invalid value: integer `8`, expected variant index 0 <= i < 8"},
        // custom geometry
        {R"({"type":"custom_geometry","position":)" SHAPE_JSON_POS "}", R"({"type":"custom_geometry","position":)" SHAPE_JSON_POS "}"},
        {R"({"type":"custom_geometry","position":)" SHAPE_JSON_POS R"(,"raw_xml":null})", "invalid type: null, expected a string"},
        {R"({"type":"custom_geometry","position":)" SHAPE_JSON_POS R"(,"fill":{"kind":"solid"}})", "missing field `color`"},
    });
}

// A shape list under a slide, layout, master or diagram preview is read from the parsed tree: its
// tags must be names. Inside a tagged object (a group's children) a kind's position is accepted.
TEST(ShapeJson, ShapeListReading) {
    check_rows<std::vector<Shape>>({
        {"[]", "[]"},
        {R"([{"type":"connector","position":)" SHAPE_JSON_POS R"(},{"position":)" SHAPE_JSON_POS "}]", "missing field `type`"},
        {R"([{"type":0,"position":)" SHAPE_JSON_POS R"(,"paragraphs":[]}])", R"([{"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[],"raw":{}}])",
         "invalid type: integer `0`, expected variant identifier"},
        {"{}", "invalid type: map, expected a sequence"},
        {"null", "invalid type: null, expected a sequence"},
    });
    check_rows<DiagramPreview>({
        {R"({"source_id":7,"position":)" SHAPE_JSON_POS "}", R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"has_drawing":false})"},
        {R"({"source_id":7,"name":"","position":)" SHAPE_JSON_POS R"(,"shapes":[],"before_source_id":null,"has_drawing":false})",
         R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"has_drawing":false})"},
        {R"({"name":"x"})", "missing field `source_id`"},
        {R"({"source_id":7})", "missing field `position`"},
        {R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"name":null})", "invalid type: null, expected a string"},
        {"[7]", "invalid length 2, expected struct DiagramPreview with 6 elements"},
        {"[]", "invalid length 0, expected struct DiagramPreview with 6 elements"},
        {R"([7,"x",)" SHAPE_JSON_POS "]", R"({"source_id":7,"name":"x","position":)" SHAPE_JSON_POS R"(,"has_drawing":false})"},
        {R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"shapes":{}})", "invalid type: map, expected a sequence"},
        {R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"shapes":[{"type":6,"position":)" SHAPE_JSON_POS R"(}]})",
         R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"has_drawing":false,"shapes":[{"type":"connector","position":)" SHAPE_JSON_POS R"(}]})",
         "invalid type: integer `6`, expected variant identifier"},
        {R"({"source_id":7,"position":)" SHAPE_JSON_POS R"(,"has_drawing":null})", "invalid type: null, expected a boolean"},
        {R"("d")", R"(invalid type: string "d", expected struct DiagramPreview)"},
    });
    check_rows<OriginShape>({
        {R"({"kind":"sp","attrs":"name=\"T\"","z":null,"pai":null,"ext_lst":null,"decorativo":false})",
         R"({"kind":"sp","attrs":"name=\"T\""})"},
        {R"({"kind":"pic"})", "missing field `attrs`"},
        {"{}", "missing field `kind`"},
        {R"({"kind":"sp","attrs":"","decorativo":null})", "invalid type: null, expected a boolean"},
        {R"(["sp","a"])", R"({"kind":"sp","attrs":"a"})"},
        {R"(["sp","a",1,2,true])", R"({"kind":"sp","attrs":"a","z":1,"pai":2,"decorativo":true})"},
        {R"(["sp"])", "invalid length 1, expected struct OriginShape with 6 elements"},
        {R"({"kind":"sp","attrs":"","z":-1})", "invalid value: integer `-1`, expected u32"},
    });
}

// Media options also arrive alone, as an argument of the media insertion command.
TEST(ShapeJson, MediaOptionsAndRawPartsAlone) {
    check_rows<MediaOptions>({
        {"{}", R"({"autoplay":false,"loop_playback":false,"hide_when_stopped":false})"},
        {"[]", R"({"autoplay":false,"loop_playback":false,"hide_when_stopped":false})"},
        {R"({"autoplay":true,"autoplay":false})", R"({"autoplay":false,"loop_playback":false,"hide_when_stopped":false})"},
        {R"({"hide_when_stopped":null})", "invalid type: null, expected a boolean"},
        {"[true,false,false,true]", "invalid length 4, expected 3 elements in sequence",
         "invalid length 4, expected fewer elements in array"},
        {"1", "invalid type: integer `1`, expected struct MediaOptions"},
    });
    check_rows<std::optional<MediaOptions>>({
        {"null", "null"},
        {R"({"loop_playback":true})", R"({"autoplay":false,"loop_playback":true,"hide_when_stopped":false})"},
    });
    check_rows<TextShapeRaw>({
        {R"({"fill_xml":"<a:noFill/>","other":1})", R"({"fill_xml":"<a:noFill/>"})"},
        {"[]", "{}"},
        {R"([null,null,"s","x"])", "invalid length 4, expected 3 elements in sequence",
         "invalid length 4, expected fewer elements in array"},
        {"true", "invalid type: boolean `true`, expected struct TextShapeRaw"},
    });
}

// The origin shapes of a slide: keys are numbers in quotes, written in ascending numeric order.
TEST(ShapeJson, OriginShapeMap) {
    OriginMap map;
    map[12] = OriginShape{"sp", "", std::nullopt, std::nullopt, false, std::nullopt};
    map[7] = OriginShape{"pic", "descr=\"x\"", 1, std::nullopt, true, std::nullopt};
    map[300] = OriginShape{"cxnSp", "", std::nullopt, 12, false, std::nullopt};
    check_golden(map, R"({"7":{"kind":"pic","attrs":"descr=\"x\"","z":1,"decorativo":true},"12":{"kind":"sp","attrs":""},)"
                      R"("300":{"kind":"cxnSp","attrs":"","pai":12}})");
    check_golden(OriginMap{}, "{}");

    const std::string not_a_number = "invalid value: expected key to be a number in quotes";
    check_rows<OriginMap>({
        {R"({"10":{"kind":"a","attrs":""},"9":{"kind":"b","attrs":""}})",
         R"({"9":{"kind":"b","attrs":""},"10":{"kind":"a","attrs":""}})"},
        {R"({"x":{"kind":"a","attrs":""}})", not_a_number.c_str()},
        {R"({" 1":{"kind":"a","attrs":""}})", not_a_number.c_str()},
        {R"({"1 ":{"kind":"a","attrs":""}})", not_a_number.c_str()},
        {R"({"":{"kind":"a","attrs":""}})", not_a_number.c_str()},
        {R"({"-1":{"kind":"a","attrs":""}})", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
        {R"({"4294967296":{"kind":"a","attrs":""}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        {R"({"1.0":{"kind":"a","attrs":""}})", "invalid type: floating point `1.0`, expected u32 at line 1 column 3"},
        {R"({"4294967295":["a",""]})", R"({"4294967295":{"kind":"a","attrs":""}})"},
        {R"({"1":"sp"})", R"(invalid type: string "sp", expected struct OriginShape)"},
        {R"({"1":{"kind":"a"}})", "missing field `attrs`"},
        {"[]", "invalid type: sequence, expected a map"},
    });
}

// ---- groups nest at most as deep as a package may ----

std::string nested_groups_text(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"type":"group","position":)" SHAPE_JSON_ZERO_POS R"(,"children":[)";
    text += R"({"type":"connector","position":)" SHAPE_JSON_ZERO_POS "}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

Shape nested_groups(int levels) {
    Shape shape{Shape::Connector{}};
    for (int i = 0; i < levels; ++i) {
        Shape::Group group;
        group.children.push_back(std::move(shape));
        shape = Shape{std::move(group)};
    }
    return shape;
}

TEST(ShapeJson, GroupsNestThirtyTwoLevels) {
    const std::string too_deep = "grupos aninhados demais: o limite é 32 níveis";
    const std::string deepest = nested_groups_text(32);
    EXPECT_EQ(serde::to_json(nested_groups(32)), deepest);
    // As a top-level list (the parsed tree) and inside a tagged object (a buffered copy).
    EXPECT_EQ(via_parsed<std::vector<Shape>>("[" + deepest + "]"), "[" + deepest + "]");
    EXPECT_EQ(via_buffered<std::vector<Shape>>("[" + deepest + "]"), "[" + deepest + "]");
    const auto back = serde::from_json<Shape>(*serde::parse_json(deepest));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, nested_groups(32));

    const std::string deeper = "[" + nested_groups_text(33) + "]";
    EXPECT_EQ(via_parsed<std::vector<Shape>>(deeper), too_deep);
    EXPECT_EQ(via_buffered<std::vector<Shape>>(deeper), too_deep);
    // A 33rd group without children, and one far deeper.
    std::string childless = nested_groups_text(32);
    childless.replace(childless.find(R"({"type":"connector")"), std::string(R"({"type":"connector","position":)" SHAPE_JSON_ZERO_POS "}").size(),
                      R"({"type":"group","position":)" SHAPE_JSON_ZERO_POS "}");
    EXPECT_EQ(via_parsed<std::vector<Shape>>("[" + childless + "]"), too_deep);
    EXPECT_EQ(via_buffered<std::vector<Shape>>("[" + childless + "]"), too_deep);
    EXPECT_EQ(via_parsed<std::vector<Shape>>("[" + nested_groups_text(400) + "]"), too_deep);
    // The text reader says where.
    const auto from_text = serde::from_json_text<Shape>(nested_groups_text(33));
    ASSERT_FALSE(from_text.has_value());
    EXPECT_TRUE(from_text.error().message().starts_with(too_deep + " at line 1 column ")) << from_text.error().message();

    // The level is the group's own: siblings and later lists start again from their own depth.
    std::string two = "[" + nested_groups_text(32) + "," + nested_groups_text(32) + "]";
    EXPECT_EQ(via_parsed<std::vector<Shape>>(two), two);
    EXPECT_EQ(via_parsed<std::vector<Shape>>(deeper), too_deep);
    EXPECT_EQ(via_parsed<std::vector<Shape>>("[" + deepest + "]"), "[" + deepest + "]");
    const std::string preview = R"({"source_id":1,"position":)" SHAPE_JSON_ZERO_POS R"(,"has_drawing":true,"shapes":[)" + deepest + "]}";
    EXPECT_EQ(via_parsed<DiagramPreview>(preview), preview);
}

// ---- random shapes of every kind, nested in groups, round-trip on both routes ----

Shape random_shape(test::Generator& generator, int depth) {
    Shape shape;
    generator.fill(serde::codec_of<Shape>(), &shape, 0);
    if (auto* group = std::get_if<Shape::Group>(&shape.value); group && depth < 3) {
        const std::uint32_t n = generator.below(4);
        for (std::uint32_t i = 0; i < n; ++i) group->children.push_back(random_shape(generator, depth + 1));
    }
    if (auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
        for (auto& series : chart->series) series.values = {generator.below(7) * 0.25, -1.0 * generator.below(100)};
    }
    return shape;
}

TEST(ShapeJson, RandomShapesRoundTripOnBothRoutes) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        test::Generator generator(seed);
        std::vector<Shape> shapes;
        for (int i = 0; i < 3; ++i) shapes.push_back(random_shape(generator, 0));
        const std::string text = serde::to_json(shapes);
        SCOPED_TRACE(text);
        EXPECT_EQ(via_parsed<std::vector<Shape>>(text), text);
        EXPECT_EQ(via_buffered<std::vector<Shape>>(text), text);
        auto back = serde::from_json<std::vector<Shape>>(*serde::parse_json(text));
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(*back, shapes);
    }
}

// ---- names in messages ----

TEST(ShapeJson, ExpectedNamesAndArrayFormCounts) {
    test::check_record_names({
        {serde::codec_of<Shape::Text>(), "struct variant Shape::Text", 13},
        {serde::codec_of<Shape::Image>(), "struct variant Shape::Image", 21},
        {serde::codec_of<Shape::Table>(), "struct variant Shape::Table", 6},
        {serde::codec_of<Shape::Chart>(), "struct variant Shape::Chart", 12},
        {serde::codec_of<Shape::Geometric>(), "struct variant Shape::Geometric", 16},
        {serde::codec_of<Shape::Group>(), "struct variant Shape::Group", 5},
        {serde::codec_of<Shape::Connector>(), "struct variant Shape::Connector", 6},
        {serde::codec_of<Shape::CustomGeometry>(), "struct variant Shape::CustomGeometry", 8},
        {serde::codec_of<TextShapeRaw>(), "struct TextShapeRaw", 3},
        {serde::codec_of<LineEnd>(), "struct LineEnd", 3},
        {serde::codec_of<ConnectionEnd>(), "struct ConnectionEnd", 2},
        {serde::codec_of<TableColumn>(), "struct TableColumn", 1},
        {serde::codec_of<TableRow>(), "struct TableRow", 2},
        {serde::codec_of<TableCell>(), "struct TableCell", 6},
        {serde::codec_of<ChartSeries>(), "struct ChartSeries", 3},
        {serde::codec_of<ChartSidecar>(), "struct ChartSidecar", 3},
        {serde::codec_of<MediaOptions>(), "struct MediaOptions", 3},
        {serde::codec_of<BlipFillExtras>(), "struct BlipFillExtras", 3},
        {serde::codec_of<DiagramPreview>(), "struct DiagramPreview", 6},
        {serde::codec_of<OriginShape>(), "struct OriginShape", 6},
    });
    ASSERT_EQ(serde::codec_of<Shape>().kind, serde::CodecKind::Enum);
    EXPECT_EQ(static_cast<const serde::EnumCodec&>(serde::codec_of<Shape>()).expecting, "internally tagged enum Shape");
}

// ---- cost grows with the number of shapes, not faster ----

// Shapes spread over a chain of nested groups, `per_level` leaves at each of 30 levels.
std::string shapes_in_nested_groups(int per_level) {
    std::string leaves;
    for (int i = 0; i < per_level; ++i) {
        leaves += R"({"type":"text","position":)" SHAPE_JSON_POS R"(,"paragraphs":[{"runs":[{"text":"caixa","bold":true}]}],"raw":{}},)";
    }
    std::string text;
    for (int level = 0; level < 30; ++level) text += R"({"type":"group","position":)" SHAPE_JSON_POS R"(,"children":[)" + leaves;
    text += R"({"type":"connector","position":)" SHAPE_JSON_POS "}";
    for (int level = 0; level < 30; ++level) text += "]}";
    return "[" + text + "]";
}

// The processor time of this thread: the time it was not running (other work on the machine)
// does not count.
double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time of `copies` round trips of `json` (read, then written again), every result kept until
// the clock stops: ten small reads then hold as much memory as the one large read, and what is
// compared is the work per shape, not how much of it the caches hold.
double round_trips_seconds(const serde::Json& json, std::size_t text_size, int copies) {
    std::vector<std::vector<Shape>> reads(static_cast<std::size_t>(copies));
    std::vector<std::string> texts(static_cast<std::size_t>(copies));
    const double start = thread_cpu_seconds();
    for (std::size_t i = 0; i < reads.size(); ++i) {
        auto shapes = serde::from_json<std::vector<Shape>>(json);
        if (!shapes) break;
        reads[i] = std::move(*shapes);
        texts[i] = serde::to_json(reads[i]);
    }
    const double took = thread_cpu_seconds() - start;
    EXPECT_EQ(texts.back().size(), text_size);
    return took;
}

TEST(ShapeJson, CostIsLinearInTheShapes) {
    // 30 nested groups with their leaves: 211 and 2,011 shapes in all.
    const std::string small_text = shapes_in_nested_groups(6);
    const std::string large_text = shapes_in_nested_groups(66);
    const auto small = serde::parse_json(small_text);
    const auto large = serde::parse_json(large_text);
    ASSERT_TRUE(small.has_value() && large.has_value());
    // The two sides take turns, so that other work on the machine weighs on both alike; the best
    // time of each side counts.
    double small_best = std::numeric_limits<double>::infinity();
    double large_best = std::numeric_limits<double>::infinity();
    for (int attempt = 0; attempt < 15; ++attempt) {
        small_best = std::min(small_best, round_trips_seconds(*small, small_text.size(), 10) / 10);
        large_best = std::min(large_best, round_trips_seconds(*large, large_text.size(), 1));
    }
    const double ratio = large_best / small_best;
    EXPECT_LE(ratio, 12.0) << "2,000 shapes: " << large_best << " s; 200 shapes: " << small_best << " s";
}

}  // namespace
}  // namespace ondrel::slides

#undef SHAPE_JSON_POS
#undef SHAPE_JSON_ZERO_POS

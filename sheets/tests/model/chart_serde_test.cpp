// Charts, drawing objects and sparklines in JSON: golden texts written from the key tables, then the
// edge cases of each record family as one table.
#include "sheets/model/chart.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Charts = std::vector<SheetsChart>;
using Drawings = std::vector<SheetDrawingObject>;
using Sparklines = std::vector<Sparkline>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kChartInf = std::numeric_limits<double>::infinity();

constexpr const char* kZeroPosition =
    R"({"from_col":0,"from_row":0,"to_col":0,"to_row":0,"from_col_off":0,"from_row_off":0,"to_col_off":0,"to_row_off":0})";
constexpr const char* kPosition =
    R"({"from_col":1,"from_row":2,"to_col":8,"to_row":20,"from_col_off":-9525,"from_row_off":19050,)"
    R"("to_col_off":9223372036854775807,"to_row_off":-9223372036854775808})";

ChartPosition a_position() {
    return ChartPosition{1, 2, 8, 20, -9525, 19050, std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::int64_t>::min()};
}

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
SheetsChart every_chart_field() {
    SheetsChart c;
    c.id = "chart1";
    c.title = "Vendas por região";
    c.chart_type = ChartType::box_whisker;
    c.position = a_position();
    c.chart_xml_raw = R"(<c:chartSpace xmlns:c="x"/>)";
    c.series = {ChartSeries{"Norte", {"jan", "fev"}, {1.5, -2.0}, "FF0000", {"00FF00", std::nullopt}},
                ChartSeries{"", {}, {}, std::nullopt, {}}};
    c.categories = {"jan", "fev"};
    c.cat_axis_title = "Mês";
    c.val_axis_title = "";
    c.frame = ChartFrame{"Gráfico 1", "alt", "t", DrawingAnchorKind::absolute, 4572000, 2743200, -1, 914400};
    return c;
}

namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
SheetDrawingObject every_drawing_field() {
    SheetDrawingObject d;
    d.id = "7";
    d.kind = DrawingObjectKind::text_box;
    d.anchor_kind = DrawingAnchorKind::one_cell;
    d.position = a_position();
    d.ext_cx = 914400;
    d.ext_cy = -1;
    d.pos_x = 12700;
    d.pos_y = 0;
    d.name = "Caixa 7";
    d.descr = "";
    d.media_path = "xl/media/image1.png";
    d.geometry = "rect";
    d.fill = "FFFF00";
    d.no_fill = true;
    d.line = "000000";
    d.no_line = true;
    d.line_width_emu = 12700;
    d.text = "Olá\n\"mundo\"";
    d.text_color = "1F1F1F";
    d.font_size_pt = 11.0;
    d.raw_xml = "<xdr:oneCellAnchor/>";
    d.image_base64 = "iVBORw0KGgo=";
    d.image_mime = "image/png";
    d.deleted = true;
    return d;
}

namespace {

INSTANTIATE_TEST_SUITE_P(
    Charts, Goldens,
    testing::Values(
        golden_json<ChartPosition>("ChartPosition, defaults", [] { return ChartPosition{}; }, kZeroPosition),
        golden_json<ChartPosition>("ChartPosition, every field, the extreme offsets", a_position, kPosition),
        golden_json<SheetsChart>("SheetsChart, defaults", [] { return SheetsChart{}; },
                                 std::string(R"({"id":"","chart_type":"other","position":)") + kZeroPosition +
                                     R"(,"chart_xml_raw":""})"),
        golden_json<SheetsChart>(
            "SheetsChart, every field", every_chart_field,
            std::string(R"({"id":"chart1","title":"Vendas por região","chart_type":"box_whisker","position":)") +
                kPosition +
                R"(,"chart_xml_raw":"<c:chartSpace xmlns:c=\"x\"/>","series":[)"
                R"({"name":"Norte","categories":["jan","fev"],"values":[1.5,-2.0],"color":"FF0000",)"
                R"("point_colors":["00FF00",null]},{"values":[]}],"categories":["jan","fev"],)"
                R"("cat_axis_title":"Mês","val_axis_title":"","frame":{"name":"Gráfico 1","descr":"alt","title":"t",)"
                R"("anchor_kind":"absolute","ext_cx":4572000,"ext_cy":2743200,"pos_x":-1,"pos_y":914400}})"),
        golden_json<ChartSeries>("ChartSeries, values not finite written as null and read back as NaN",
                                 [] { return ChartSeries{"s", {}, {kNaN, 3.0, -kChartInf, kChartInf}, std::nullopt, {}}; },
                                 R"({"name":"s","values":[null,3.0,null,null]})"),
        golden_json<ChartFrame>("ChartFrame, defaults", [] { return ChartFrame{}; },
                                R"({"anchor_kind":"two_cell","ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0})"),
        golden_json<SheetDrawingObject>("SheetDrawingObject, defaults", [] { return SheetDrawingObject{}; },
                                        std::string(R"({"id":"","kind":"image","anchor_kind":"two_cell","position":)") +
                                            kZeroPosition + R"(,"ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0})"),
        golden_json<SheetDrawingObject>(
            "SheetDrawingObject, every field", every_drawing_field,
            std::string(R"({"id":"7","kind":"text_box","anchor_kind":"one_cell","position":)") + kPosition +
                R"(,"ext_cx":914400,"ext_cy":-1,"pos_x":12700,"pos_y":0,"name":"Caixa 7","descr":"",)"
                R"("media_path":"xl/media/image1.png","geometry":"rect","fill":"FFFF00","no_fill":true,)"
                R"("line":"000000","no_line":true,"line_width_emu":12700,"text":"Olá\n\"mundo\"",)"
                R"("text_color":"1F1F1F","font_size_pt":11.0,"raw_xml":"<xdr:oneCellAnchor/>",)"
                R"("image_base64":"iVBORw0KGgo=","image_mime":"image/png","deleted":true})"),
        golden_json<Sparkline>("Sparkline, defaults", [] { return Sparkline{}; },
                               R"({"range":"","location":"","kind":"line"})"),
        golden_json<Sparkline>("Sparkline, every field",
                               [] { return Sparkline{"Dados!A1:F1", "G1", SparkKind::win_loss}; },
                               R"({"range":"Dados!A1:F1","location":"G1","kind":"win_loss"})"),
        golden_json<SparklineSpec>("SparklineSpec, every field, kind first",
                                   [] { return SparklineSpec{SparkKind::column, "A1:A9", "B1"}; },
                                   R"({"kind":"column","range":"A1:A9","location":"B1"})")));

// A chart or a drawing object with only its required keys; the position as cells only.
constexpr const char* kCells = R"({"from_col":1,"from_row":2,"to_col":3,"to_row":4})";
constexpr const char* kCellsWritten =
    R"({"from_col":1,"from_row":2,"to_col":3,"to_row":4,"from_col_off":0,"from_row_off":0,"to_col_off":0,"to_row_off":0})";
const std::string kMinimalChart = std::string(R"({"id":"c","position":)") + kCells + R"(,"chart_xml_raw":"<x/>"})";
const std::string kMinimalChartWritten =
    std::string(R"({"id":"c","chart_type":"other","position":)") + kCellsWritten + R"(,"chart_xml_raw":"<x/>"})";
std::string chart_with(const std::string& extra) {
    return std::string(R"({"id":"c","position":)") + kCells + R"(,"chart_xml_raw":"<x/>",)" + extra + "}";
}
std::string chart_written_with(const std::string& extra) {
    return std::string(R"({"id":"c","chart_type":"other","position":)") + kCellsWritten + R"(,"chart_xml_raw":"<x/>",)" +
           extra + "}";
}
const std::string kMinimalDrawing =
    std::string(R"({"id":"d","kind":"image","anchor_kind":"two_cell","position":)") + kCells + "}";
const std::string kMinimalDrawingWritten = std::string(R"({"id":"d","kind":"image","anchor_kind":"two_cell","position":)") +
                                           kCellsWritten + R"(,"ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0})";
std::string drawing_with(const std::string& extra) {
    return kMinimalDrawing.substr(0, kMinimalDrawing.size() - 1) + "," + extra + "}";
}
std::string drawing_written_with(const std::string& extra) {
    return kMinimalDrawingWritten.substr(0, kMinimalDrawingWritten.size() - 1) + "," + extra + "}";
}
constexpr const char* kChartTypes =
    "`bar`, `column`, `line`, `pie`, `doughnut`, `area`, `scatter`, `radar`, `combo`, `waterfall`, `histogram`, "
    "`box_whisker`, `funnel`, `pareto`, `treemap`, `sunburst`, `region_map`, `other`";

INSTANTIATE_TEST_SUITE_P(
    ChartJson, Reads,
    testing::Values(
        // the list and the chart
        Case{"no charts", from_tree<Charts>, "[]", "[]"},
        Case{"charts null", from_tree<Charts>, "null", "invalid type: null, expected a sequence"},
        Case{"chart as number", from_tree<Charts>, "[1]", "invalid type: integer `1`, expected struct SheetsChart"},
        Case{"chart with only its required keys", from_tree<SheetsChart>, kMinimalChart, kMinimalChartWritten},
        Case{"chart without id and position", from_tree<SheetsChart>, R"({"chart_xml_raw":"<x/>"})",
             "missing field `id`"},
        Case{"chart without position and xml", from_tree<SheetsChart>, R"({"id":"c"})", "missing field `position`"},
        Case{"chart without xml", from_tree<SheetsChart>, std::string(R"({"id":"c","position":)") + kCells + "}",
             "missing field `chart_xml_raw`"},
        Case{"chart id null", from_tree<SheetsChart>,
             std::string(R"({"id":null,"position":)") + kCells + R"(,"chart_xml_raw":""})",
             "invalid type: null, expected a string"},
        Case{"chart title null is none", from_tree<SheetsChart>, chart_with(R"("title":null)"), kMinimalChartWritten},
        Case{"chart title empty is kept", from_tree<SheetsChart>, chart_with(R"("title":"")"),
             std::string(R"({"id":"c","title":"","chart_type":"other","position":)") + kCellsWritten +
                 R"(,"chart_xml_raw":"<x/>"})"},
        Case{"chart frame null is none", from_tree<SheetsChart>, chart_with(R"("frame":null)"), kMinimalChartWritten},
        Case{"chart frame empty object", from_tree<SheetsChart>, chart_with(R"("frame":{})"),
             chart_written_with(R"("frame":{"anchor_kind":"two_cell","ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0})")},
        Case{"chart frame as text", from_tree<SheetsChart>, chart_with(R"("frame":"f")"),
             "invalid type: string \"f\", expected struct ChartFrame"},
        Case{"chart series null", from_tree<SheetsChart>, chart_with(R"("series":null)"),
             "invalid type: null, expected a sequence"},
        Case{"chart category as number", from_tree<SheetsChart>, chart_with(R"("categories":["a",1])"),
             "invalid type: integer `1`, expected a string"},
        Case{"chart unknown key skipped", from_tree<SheetsChart>, chart_with(R"("legend":{"pos":"r"})"),
             kMinimalChartWritten},
        Case{"chart duplicate key in the text", from_text<SheetsChart>, chart_with(R"("id":"d")"),
             "duplicate field `id` at line 1 column 100"},
        Case{"chart duplicate key in a tree keeps the last", from_tree<SheetsChart>, chart_with(R"("id":"d")"),
             std::string(R"({"id":"d","chart_type":"other","position":)") + kCellsWritten + R"(,"chart_xml_raw":"<x/>"})"},
        Case{"chart type capitalised", from_tree<SheetsChart>, chart_with(R"("chart_type":"Bar")"),
             std::string("unknown variant `Bar`, expected one of ") + kChartTypes},
        Case{"chart type as one-key object", from_tree<SheetsChart>, chart_with(R"("chart_type":{"pie":null})"),
             std::string(R"({"id":"c","chart_type":"pie","position":)") + kCellsWritten + R"(,"chart_xml_raw":"<x/>"})"},
        Case{"chart type object value not null", from_tree<SheetsChart>, chart_with(R"("chart_type":{"bar":1})"),
             "invalid type: integer `1`, expected unit"},
        Case{"chart type as number", from_tree<SheetsChart>, chart_with(R"("chart_type":3)"),
             "invalid type: integer `3`, expected string or map"},
        Case{"chart array of five", from_tree<SheetsChart>, std::string(R"(["c",null,"bar",)") + kCells + R"(,"<x/>"])",
             std::string(R"({"id":"c","chart_type":"bar","position":)") + kCellsWritten + R"(,"chart_xml_raw":"<x/>"})"},
        Case{"chart array empty", from_tree<SheetsChart>, "[]", "invalid length 0, expected struct SheetsChart with 10 elements"},
        Case{"chart array of three", from_tree<SheetsChart>, R"(["c",null,"bar"])",
             "invalid length 3, expected struct SheetsChart with 10 elements"},
        Case{"chart array of four", from_tree<SheetsChart>, std::string(R"(["c",null,"bar",)") + kCells + "]",
             "invalid length 4, expected struct SheetsChart with 10 elements"},
        Case{"chart array of eleven", from_tree<SheetsChart>,
             std::string(R"(["c",null,"bar",)") + kCells + R"(,"<x/>",[],[],null,null,null,1])",
             "invalid length 11, expected fewer elements in array"},
        // series
        Case{"series without values", from_tree<ChartSeries>, R"({"name":"s"})", "missing field `values`"},
        Case{"series values empty", from_tree<ChartSeries>, R"({"values":[]})", R"({"values":[]})"},
        Case{"series integer values become floats", from_tree<ChartSeries>, R"({"values":[1,-2,18446744073709551615]})",
             R"({"values":[1.0,-2.0,1.8446744073709552e+19]})"},
        Case{"series value as text", from_tree<ChartSeries>, R"({"values":["1"]})",
             "invalid type: string \"1\", expected f64"},
        Case{"series point colours keep their gaps", from_tree<ChartSeries>,
             R"({"values":[1],"point_colors":["FF0000",null],"color":null})",
             R"({"values":[1.0],"point_colors":["FF0000",null]})"},
        Case{"series empty point colours not written", from_tree<ChartSeries>, R"({"values":[1],"point_colors":[]})",
             R"({"values":[1.0]})"},
        Case{"series point colour as number", from_tree<ChartSeries>, R"({"values":[],"point_colors":[1]})",
             "invalid type: integer `1`, expected a string"},
        Case{"series name null", from_tree<ChartSeries>, R"({"name":null,"values":[]})",
             "invalid type: null, expected a string"},
        Case{"series array of two", from_tree<ChartSeries>, R"(["s",[]])",
             "invalid length 2, expected struct ChartSeries with 5 elements"},
        Case{"series array of six", from_tree<ChartSeries>, R"(["s",[],[],null,[],1])",
             "invalid length 6, expected fewer elements in array"},
        // frame
        Case{"frame array of three", from_tree<ChartFrame>, R"(["n",null,"t"])",
             R"({"name":"n","title":"t","anchor_kind":"two_cell","ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0})"},
        Case{"frame anchor null", from_tree<ChartFrame>, R"({"anchor_kind":null})",
             "invalid type: null, expected string or map"},
        Case{"frame anchor unknown", from_tree<ChartFrame>, R"({"anchor_kind":"twoCell"})",
             "unknown variant `twoCell`, expected one of `two_cell`, `one_cell`, `absolute`"},
        Case{"frame extent past i64", from_tree<ChartFrame>, R"({"ext_cx":9223372036854775808})",
             "invalid value: integer `9223372036854775808`, expected i64"},
        Case{"frame extent fractional", from_tree<ChartFrame>, R"({"ext_cy":1.0})",
             "invalid type: floating point `1.0`, expected i64"},
        Case{"frame array of nine", from_tree<ChartFrame>, R"([null,null,null,"absolute",0,0,0,0,0])",
             "invalid length 9, expected fewer elements in array"},
        // position
        Case{"position cells only", from_tree<ChartPosition>, kCells, kCellsWritten},
        Case{"position empty", from_tree<ChartPosition>, "{}", "missing field `from_col`"},
        Case{"position without to_row", from_tree<ChartPosition>, R"({"from_col":1,"from_row":2,"to_col":3})",
             "missing field `to_row`"},
        Case{"position from_col -1", from_tree<ChartPosition>, R"({"from_col":-1,"from_row":0,"to_col":0,"to_row":0})",
             "invalid value: integer `-1`, expected u32"},
        Case{"position from_col past u32", from_tree<ChartPosition>,
             R"({"from_col":4294967296,"from_row":0,"to_col":0,"to_row":0})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"position array of three", from_tree<ChartPosition>, "[1,2,3]",
             "invalid length 3, expected struct ChartPosition with 8 elements"},
        Case{"position array of four", from_tree<ChartPosition>, "[1,2,3,4]", kCellsWritten},
        Case{"position array of nine", from_tree<ChartPosition>, "[1,2,3,4,0,0,0,0,0]",
             "invalid length 9, expected fewer elements in array"},
        Case{"position as null", from_tree<ChartPosition>, "null", "invalid type: null, expected struct ChartPosition"},
        // insertion request
        Case{"insertion request with its required keys", from_tree<ChartInsertSpec>,
             std::string(R"({"range":"A1:B4","chart_type":"line","position":)") + kCells + "}",
             std::string(R"({"range":"A1:B4","chart_type":"line","position":)") + kCellsWritten + "}"},
        Case{"insertion request without chart_type", from_tree<ChartInsertSpec>,
             std::string(R"({"range":"A1:B4","position":)") + kCells + "}", "missing field `chart_type`"},
        Case{"insertion request empty array", from_tree<ChartInsertSpec>, "[]",
             "invalid length 0, expected struct ChartInsertSpec with 5 elements"},
        Case{"insertion request array ending before chart_type", from_tree<ChartInsertSpec>, R"(["A1:B4",null])",
             "invalid length 2, expected struct ChartInsertSpec with 5 elements"},
        Case{"insertion request array ending before position", from_tree<ChartInsertSpec>, R"(["A1:B4",null,"pie"])",
             "invalid length 3, expected struct ChartInsertSpec with 5 elements"},
        Case{"insertion request range2 empty is kept", from_tree<ChartInsertSpec>,
             std::string(R"({"range":"A1:B4","range2":"","chart_type":"bar","position":)") + kCells + R"(,"title":null})",
             std::string(R"({"range":"A1:B4","range2":"","chart_type":"bar","position":)") + kCellsWritten + "}"}));

INSTANTIATE_TEST_SUITE_P(
    DrawingJson, Reads,
    testing::Values(
        Case{"no drawing objects", from_tree<Drawings>, "[]", "[]"},
        Case{"drawing objects null", from_tree<Drawings>, "null", "invalid type: null, expected a sequence"},
        Case{"object with only its required keys", from_tree<SheetDrawingObject>, kMinimalDrawing, kMinimalDrawingWritten},
        Case{"object without anchor_kind", from_tree<SheetDrawingObject>,
             std::string(R"({"id":"d","kind":"image","position":)") + kCells + "}", "missing field `anchor_kind`"},
        Case{"object without anything", from_tree<SheetDrawingObject>, "{}", "missing field `id`"},
        Case{"object flags false not written", from_tree<SheetDrawingObject>,
             drawing_with(R"("no_fill":false,"no_line":false,"deleted":false)"), kMinimalDrawingWritten},
        Case{"object no_fill null", from_tree<SheetDrawingObject>, drawing_with(R"("no_fill":null)"),
             "invalid type: null, expected a boolean"},
        Case{"object integer font size", from_tree<SheetDrawingObject>, drawing_with(R"("font_size_pt":11)"),
             drawing_written_with(R"("font_size_pt":11.0)")},
        Case{"object font size null is none", from_tree<SheetDrawingObject>, drawing_with(R"("font_size_pt":null)"),
             kMinimalDrawingWritten},
        Case{"object font size as text", from_tree<SheetDrawingObject>, drawing_with(R"("font_size_pt":"11")"),
             "invalid type: string \"11\", expected f64"},
        Case{"object optional texts null are none", from_tree<SheetDrawingObject>,
             drawing_with(R"("name":null,"line_width_emu":null,"raw_xml":null)"), kMinimalDrawingWritten},
        Case{"object line width fractional", from_tree<SheetDrawingObject>, drawing_with(R"("line_width_emu":1.5)"),
             "invalid type: floating point `1.5`, expected i64"},
        Case{"object extent null", from_tree<SheetDrawingObject>, drawing_with(R"("ext_cx":null)"),
             "invalid type: null, expected i64"},
        Case{"object kind capitalised", from_tree<SheetDrawingObject>,
             std::string(R"({"id":"d","kind":"Image","anchor_kind":"two_cell","position":)") + kCells + "}",
             "unknown variant `Image`, expected one of `image`, `shape`, `text_box`, `other`"},
        Case{"object kind as one-key object", from_tree<SheetDrawingObject>,
             std::string(R"({"id":"d","kind":{"image":null},"anchor_kind":"two_cell","position":)") + kCells + "}",
             kMinimalDrawingWritten},
        Case{"object kind as empty object", from_tree<SheetDrawingObject>,
             std::string(R"({"id":"d","kind":{},"anchor_kind":"two_cell","position":)") + kCells + "}",
             "invalid value: map, expected map with a single key"},
        Case{"object position without to_row", from_tree<SheetDrawingObject>,
             R"({"id":"d","kind":"shape","anchor_kind":"absolute","position":{"from_col":0,"from_row":0,"to_col":0}})",
             "missing field `to_row`"},
        Case{"object position null", from_tree<SheetDrawingObject>,
             R"({"id":"d","kind":"shape","anchor_kind":"absolute","position":null})",
             "invalid type: null, expected struct ChartPosition"},
        Case{"object array of three", from_tree<SheetDrawingObject>, R"(["d","image","two_cell"])",
             "invalid length 3, expected struct SheetDrawingObject with 24 elements"},
        Case{"object array of four", from_tree<SheetDrawingObject>, std::string(R"(["d","image","two_cell",)") + kCells + "]",
             kMinimalDrawingWritten},
        Case{"object array of twenty-four", from_tree<SheetDrawingObject>,
             std::string(R"(["d","image","two_cell",)") + kCells +
                 R"(,1,2,3,4,null,null,null,null,null,true,null,false,null,null,null,12.5,null,null,null,false])",
             std::string(R"({"id":"d","kind":"image","anchor_kind":"two_cell","position":)") + kCellsWritten +
                 R"(,"ext_cx":1,"ext_cy":2,"pos_x":3,"pos_y":4,"no_fill":true,"font_size_pt":12.5})"},
        Case{"object array of twenty-five", from_tree<SheetDrawingObject>,
             std::string(R"(["d","image","two_cell",)") + kCells +
                 R"(,0,0,0,0,null,null,null,null,null,false,null,false,null,null,null,null,null,null,null,false,1])",
             "invalid length 25, expected fewer elements in array"},
        Case{"object as text", from_tree<Drawings>, R"(["d"])",
             "invalid type: string \"d\", expected struct SheetDrawingObject"}));

INSTANTIATE_TEST_SUITE_P(
    SparklineJson, Reads,
    testing::Values(
        Case{"no sparklines", from_tree<Sparklines>, "[]", "[]"},
        Case{"sparklines as object", from_tree<Sparklines>, "{}", "invalid type: map, expected a sequence"},
        Case{"sparkline without kind", from_tree<Sparkline>, R"({"range":"A1:F1","location":"G1"})",
             R"({"range":"A1:F1","location":"G1","kind":"line"})"},
        Case{"sparkline of two values", from_tree<Sparkline>, R"(["A1:F1","G1"])",
             R"({"range":"A1:F1","location":"G1","kind":"line"})"},
        Case{"sparkline of one value", from_tree<Sparkline>, R"(["A1:F1"])",
             "invalid length 1, expected struct Sparkline with 3 elements"},
        Case{"sparkline of four values", from_tree<Sparkline>, R"(["A1:F1","G1","line",1])",
             "invalid length 4, expected fewer elements in array"},
        Case{"sparkline read in the order of the request", from_tree<Sparkline>, R"(["column","A1:F1","G1"])",
             "unknown variant `G1`, expected one of `line`, `column`, `win_loss`"},
        Case{"sparkline kind as one-key object", from_tree<Sparkline>,
             R"({"range":"A1","location":"B1","kind":{"column":null}})",
             R"({"range":"A1","location":"B1","kind":"column"})"},
        Case{"sparkline kind capitalised", from_tree<Sparkline>, R"({"range":"A1","location":"B1","kind":"Line"})",
             "unknown variant `Line`, expected one of `line`, `column`, `win_loss`"},
        Case{"sparkline kind without underscore", from_tree<Sparkline>,
             R"({"range":"A1","location":"B1","kind":"winloss"})",
             "unknown variant `winloss`, expected one of `line`, `column`, `win_loss`"},
        Case{"sparkline kind object value 1", from_tree<Sparkline>, R"({"range":"A1","location":"B1","kind":{"line":1}})",
             "invalid type: integer `1`, expected unit"},
        Case{"sparkline kind empty object", from_tree<Sparkline>, R"({"range":"A1","location":"B1","kind":{}})",
             "invalid value: map, expected map with a single key"},
        Case{"sparkline kind 0", from_tree<Sparkline>, R"({"range":"A1","location":"B1","kind":0})",
             "invalid type: integer `0`, expected string or map"},
        Case{"sparkline range null", from_tree<Sparkline>, R"({"range":null,"location":"B1"})",
             "invalid type: null, expected a string"},
        Case{"sparkline range empty is kept", from_tree<Sparkline>, R"({"range":"","location":"B1"})",
             R"({"range":"","location":"B1","kind":"line"})"},
        Case{"sparkline without location", from_tree<Sparkline>, R"({"range":"A1"})", "missing field `location`"},
        Case{"request without kind", from_tree<SparklineSpec>, R"({"range":"A1:F1","location":"G1"})",
             "missing field `kind`"},
        Case{"request with kind alone", from_tree<SparklineSpec>, R"({"kind":"line"})", "missing field `range`"},
        Case{"request without location", from_tree<SparklineSpec>, R"({"kind":"line","range":"A1"})",
             "missing field `location`"},
        Case{"request of two values", from_tree<SparklineSpec>, R"(["line","A1"])",
             "invalid length 2, expected struct SparklineSpec with 3 elements"},
        Case{"request of three values", from_tree<SparklineSpec>, R"(["win_loss","A1:F1","G1"])",
             R"({"kind":"win_loss","range":"A1:F1","location":"G1"})"},
        Case{"request as text", from_tree<SparklineSpec>, R"("line")",
             "invalid type: string \"line\", expected struct SparklineSpec"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

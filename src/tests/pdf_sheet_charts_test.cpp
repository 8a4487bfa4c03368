// Charts of the workbook PDF export: the hints found in a chart part's XML text, and the drawing
// of column, line, area, horizontal bar and pie charts, checked against operation lists worked
// out by hand from the layout's own numbers (frame 523 wide with its lower edge at 488.4).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/pdf_export/sheets_renderer.hpp"
#include "src/tests/pdf_sheets_support.hpp"

namespace ondrel::app::pdf_export {
namespace {

using namespace sheets_test;

constexpr double kBottom = 488.4;
constexpr double kWidth = 523;

TEST(ChartXmlHints, ElementsAndValAttributes) {
    EXPECT_EQ(find_xml_element("x<c:a><c:a>in</c:a></c:a>", "c:a"), "<c:a><c:a>in</c:a>");
    EXPECT_EQ(find_xml_element("<c:a x=\"1\">v</c:a>", "c:a"), "<c:a x=\"1\">v</c:a>");
    EXPECT_EQ(find_xml_element("<c:a/>", "c:a"), std::nullopt);
    EXPECT_EQ(find_xml_element("<c:a>never closed", "c:a"), std::nullopt);
    EXPECT_EQ(xml_val_attribute("<c:b val=\"\"/>", "c:b"), "");
    EXPECT_EQ(xml_val_attribute("<c:b val=\"a&amp;b\"/>", "c:b"), "a&amp;b");
    EXPECT_EQ(xml_val_attribute("<c:b  val=\"1\"/>", "c:b"), std::nullopt);
    EXPECT_EQ(xml_val_attribute("<c:b val='1'/>", "c:b"), std::nullopt);
    EXPECT_EQ(xml_val_attribute("<c:b val=\"1", "c:b"), std::nullopt);
}

TEST(ChartXmlHints, AxisBoundsLegendAndDataLabels) {
    const std::string scaling = "<c:valAx><c:scaling><c:orientation val=\"minMax\"/>";
    const struct {
        std::string name;
        std::string xml;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<std::string> legend;
        bool values;
    } cases[] = {
        {"max only", scaling + "<c:max val=\"120\"/></c:scaling></c:valAx>", std::nullopt, 120, std::nullopt, false},
        {"exponent", scaling + "<c:min val=\"1e2\"/><c:max val=\"-2.5\"/></c:scaling></c:valAx>", 100, -2.5,
         std::nullopt, false},
        {"single quotes and two spaces", scaling + "<c:min val='5'/><c:max  val=\"6\"/></c:scaling></c:valAx>",
         std::nullopt, std::nullopt, std::nullopt, false},
        {"not a number", scaling + "<c:min val=\"abc\"/><c:max val=\" 7\"/></c:scaling></c:valAx>", std::nullopt,
         std::nullopt, std::nullopt, false},
        {"infinite", scaling + "<c:min val=\"-INF\"/><c:max val=\"+12\"/></c:scaling></c:valAx>",
         -std::numeric_limits<double>::infinity(), 12, std::nullopt, false},
        {"bounds of the category axis and the second value axis are not read",
         "<c:catAx><c:scaling><c:min val=\"1\"/></c:scaling></c:catAx><c:valAx><c:scaling></c:scaling></c:valAx>"
         "<c:valAx><c:scaling><c:min val=\"3\"/></c:scaling></c:valAx>",
         std::nullopt, std::nullopt, std::nullopt, false},
        {"legend without a position", "<c:legend><c:overlay val=\"0\"/></c:legend>", std::nullopt, std::nullopt, "r",
         false},
        {"legend at the top", "<c:legend><c:legendPos val=\"t\"/></c:legend>", std::nullopt, std::nullopt, "t", false},
        {"self-closing legend", "<c:legend/>", std::nullopt, std::nullopt, std::nullopt, false},
        {"data labels", "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", std::nullopt, std::nullopt, std::nullopt, true},
        {"data labels spelt otherwise", "<c:showVal val=\"1\" /><c:showVal val=\"true\"/>", std::nullopt, std::nullopt,
         std::nullopt, false},
        {"empty", "", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto hints = read_chart_xml_hints(c.xml);
        EXPECT_EQ(hints.axis_min, c.min) << c.name;
        EXPECT_EQ(hints.axis_max, c.max) << c.name;
        EXPECT_EQ(hints.legend_position, c.legend) << c.name;
        EXPECT_EQ(hints.show_values, c.values) << c.name;
    }
}

TEST(ChartXmlHints, SeriesStylesPerPlotGroup) {
    using K = SeriesDrawKind;
    const struct {
        std::string name;
        std::string xml;
        std::vector<SeriesStyle> want;
    } cases[] = {
        {"combo with a dashed line",
         "<c:chartSpace><c:chart><c:plotArea><c:barChart><c:ser><c:idx val=\"0\"/></c:ser><c:ser></c:ser>"
         "<c:axId/></c:barChart><c:lineChart><c:ser><c:spPr><a:ln><a:prstDash val=\"dash\"/></a:ln></c:spPr>"
         "</c:ser></c:lineChart></c:plotArea></c:chart></c:chartSpace>",
         {{K::Bars, false}, {K::Bars, false}, {K::Line, true}}},
        {"solid dash and no dash",
         "<c:areaChart><c:ser><a:prstDash val=\"solid\"/></c:ser><c:ser></c:ser></c:areaChart>",
         {{K::Area, false}, {K::Area, false}}},
        {"group with attributes", "<c:scatterChart xmlns:c=\"x\"><c:ser></c:ser></c:scatterChart>", {{K::Line, false}}},
        {"every other group draws bars",
         "<c:pieChart><c:ser></c:ser></c:pieChart><c:bubbleChart><c:ser></c:ser></c:bubbleChart>"
         "<c:radarChart><c:ser></c:ser></c:radarChart>",
         {{K::Bars, false}, {K::Bars, false}, {K::Line, false}}},
        {"unclosed group ends the pass",
         "<c:lineChart><c:ser></c:ser><c:areaChart><c:ser></c:ser></c:areaChart>", {}},
        {"a series with attributes is not split", "<c:barChart><c:ser id=\"1\"></c:ser></c:barChart>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_chart_xml_hints(c.xml).series_styles, c.want) << c.name;
}

TEST(SheetCharts, NumberLabels) {
    const std::pair<double, std::string> cases[] = {
        {1234, "1.234"}, {0.25, "0,25"}, {-1234.5, "-1.234,50"}, {2.0000000001, "2"}, {-0.0, "0"}, {1e6, "1.000.000"}};
    for (const auto& [value, want] : cases) EXPECT_EQ(format_chart_number(value), want) << value;
}

sheets::ChartSeries series(std::string name, std::vector<double> values, std::vector<std::string> categories = {}) {
    sheets::ChartSeries s;
    s.name = std::move(name);
    s.values = std::move(values);
    s.categories = std::move(categories);
    return s;
}

sheets::SheetsChart chart_of(sheets::ChartType type, std::vector<sheets::ChartSeries> list, std::string xml = "") {
    sheets::SheetsChart chart;
    chart.chart_type = type;
    chart.series = std::move(list);
    chart.chart_xml_raw = std::move(xml);
    return chart;
}

const std::string kFrame = "stroke 36 488.4 523 288 0.78,0.78,0.78 0.5";
const std::string kBlue = "0.27,0.45,0.77";
const std::string kOrange = "0.93,0.49,0.19";

std::string scale_line(std::string a, std::string b) { return "path fill=- stroke=0.78,0.78,0.78/0.4 n=2 " + a + " " + b; }
std::string grey(std::string text, std::string x, std::string y, std::string size = "7") {
    return "text '" + text + "' " + x + " " + y + " " + size + " H 0.35,0.35,0.35";
}

TEST(SheetCharts, ColumnChartWithTitleAndCategories) {
    auto chart = chart_of(sheets::ChartType::column, {series("S1", {10, 20, 40}, {"a", "b", "c"})});
    chart.title = "Vendas";
    // Plot 78..549 by 510.4..746.4; slots of 157; bars 109.9 wide drawn 92 %.
    EXPECT_EQ(describe_all(render_sheet_chart(chart, kBottom, kWidth)), (std::vector<std::string>{
        kFrame,
        "text 'Vendas' 277.94 759.4 11 HB 0,0,0",
        scale_line("78 510.4", "549 510.4"), grey("0", "70.11", "507.9"),
        scale_line("78 569.4", "549 569.4"), grey("10", "66.22", "566.9"),
        scale_line("78 628.4", "549 628.4"), grey("20", "66.22", "625.9"),
        scale_line("78 687.4", "549 687.4"), grey("30", "66.22", "684.9"),
        scale_line("78 746.4", "549 746.4"), grey("40", "66.22", "743.9"),
        grey("a", "154.55", "500.4"), grey("b", "311.55", "500.4"), grey("c", "468.75", "500.4"),
        "fill 101.55 510.4 101.11 59 " + kBlue,
        "fill 258.55 510.4 101.11 118 " + kBlue,
        "fill 415.55 510.4 101.11 236 " + kBlue,
    }));
}

TEST(SheetCharts, LineChartWithGapDashLegendAndLabels) {
    const std::string xml =
        "<c:lineChart><c:ser><c:spPr><a:ln><a:prstDash val=\"dash\"/></a:ln></c:spPr></c:ser></c:lineChart>"
        "<c:legend><c:legendPos val=\"b\"/></c:legend><c:dLbls><c:showVal val=\"1\"/></c:dLbls>";
    const auto chart = chart_of(sheets::ChartType::line, {series("S1", {1, std::nan(""), 3})}, xml);
    // No title: content top 770.4; bottom legend raises the plot to 526.4..764.4.
    EXPECT_EQ(describe_all(render_sheet_chart(chart, kBottom, kWidth)), (std::vector<std::string>{
        kFrame,
        "fill 46 496.4 7 7 " + kBlue, grey("S1", "56", "496.4", "8"),
        scale_line("78 526.4", "549 526.4"), grey("0", "70.11", "523.9"),
        scale_line("78 585.9", "549 585.9"), grey("0,75", "60.38", "583.4"),
        scale_line("78 645.4", "549 645.4"), grey("1,50", "60.38", "642.9"),
        scale_line("78 704.9", "549 704.9"), grey("2,25", "60.38", "702.4"),
        scale_line("78 764.4", "549 764.4"), grey("3", "70.11", "761.9"),
        "path fill=- stroke=" + kBlue + "/1.75 dash=4/2.5 n=2 156.5 605.73 470.5 764.4",
        grey("1", "154.55", "608.73"), grey("3", "468.55", "767.4"),
    }));
}

TEST(SheetCharts, AreaChartFromTheChartType) {
    const auto chart = chart_of(sheets::ChartType::area, {series("S1", {2, 4})});
    EXPECT_EQ(describe_all(render_sheet_chart(chart, kBottom, kWidth)), (std::vector<std::string>{
        kFrame,
        scale_line("78 510.4", "549 510.4"), grey("0", "70.11", "507.9"),
        scale_line("78 573.9", "549 573.9"), grey("1", "70.11", "571.4"),
        scale_line("78 637.4", "549 637.4"), grey("2", "70.11", "634.9"),
        scale_line("78 700.9", "549 700.9"), grey("3", "70.11", "698.4"),
        scale_line("78 764.4", "549 764.4"), grey("4", "70.11", "761.9"),
        "path fill=" + kBlue + " stroke=- closed n=4 195.75 510.4 195.75 637.4 431.25 764.4 431.25 510.4",
    }));
}

TEST(SheetCharts, HorizontalBarsTwoSeries) {
    const auto chart =
        chart_of(sheets::ChartType::bar, {series("S1", {10, 20}, {"x", "y"}), series("S2", {5, 15})});
    // Slots of 127 from the top (764.4); bars 44.45 high drawn 92 %.
    EXPECT_EQ(describe_all(render_sheet_chart(chart, kBottom, kWidth)), (std::vector<std::string>{
        kFrame,
        scale_line("78 510.4", "78 764.4"), grey("0", "76.05", "500.4"),
        scale_line("195.75 510.4", "195.75 764.4"), grey("5", "193.8", "500.4"),
        scale_line("313.5 510.4", "313.5 764.4"), grey("10", "309.61", "500.4"),
        scale_line("431.25 510.4", "431.25 764.4"), grey("15", "427.36", "500.4"),
        scale_line("549 510.4", "549 764.4"), grey("20", "545.11", "500.4"),
        grey("x", "70.5", "698.4"), grey("y", "70.5", "571.4"),
        "fill 78 700.9 235.5 40.89 " + kBlue,
        "fill 78 573.9 471 40.89 " + kBlue,
        "fill 78 656.45 117.75 40.89 " + kOrange,
        "fill 78 529.45 353.25 40.89 " + kOrange,
    }));
}

TEST(SheetCharts, PieSlicesRunClockwiseFromTheTopAndSkipZeros) {
    auto chart = chart_of(sheets::ChartType::pie, {series("S1", {3, 0, 1})});
    chart.series[0].point_colors = {std::nullopt, "FF0000"};  // the second value has no slice
    // Centre (313.5, 637.4), radius 127; 270 degrees in 95 segments, then 90 degrees in 32.
    EXPECT_EQ(describe_all(render_sheet_chart(chart, kBottom, kWidth)), (std::vector<std::string>{
        kFrame,
        "path fill=" + kBlue + " stroke=1,1,1/0.75 closed n=97 313.5 637.4 313.5 764.4 .. 186.5 637.4",
        "path fill=0.65,0.65,0.65 stroke=1,1,1/0.75 closed n=34 313.5 637.4 186.5 637.4 .. 313.5 764.4",
    }));

    chart.chart_type = sheets::ChartType::doughnut;
    const auto ops = render_sheet_chart(chart, kBottom, kWidth);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(describe(ops[3]), "path fill=1,1,1 stroke=- closed n=73 377 637.4 376.76 642.93 .. 377 637.4");

    const auto none = chart_of(sheets::ChartType::pie, {series("S1", {0, -2, std::nan("")})});
    EXPECT_EQ(describe_all(render_sheet_chart(none, kBottom, kWidth)), (std::vector<std::string>{kFrame}));
}

TEST(SheetCharts, LegendPositionsMoveThePlotArea) {
    const struct {
        std::string position;
        std::string swatch;
        std::string first_line;
    } cases[] = {
        {"l", "fill 46 756.4 7 7", scale_line("168 510.4", "549 510.4")},
        {"r", "fill 473 756.4 7 7", scale_line("78 510.4", "459 510.4")},
        {"tr", "fill 473 756.4 7 7", scale_line("78 510.4", "459 510.4")},
        {"t", "fill 46 760.4 7 7", scale_line("78 510.4", "549 510.4")},
        {"x", "fill 46 496.4 7 7", scale_line("78 526.4", "549 526.4")},
    };
    for (const auto& c : cases) {
        const auto chart = chart_of(sheets::ChartType::column, {series("S1", {1})},
                                    "<c:legend><c:legendPos val=\"" + c.position + "\"/></c:legend>");
        const auto ops = describe_all(render_sheet_chart(chart, kBottom, kWidth));
        ASSERT_GE(ops.size(), 4u);
        EXPECT_EQ(ops[1], c.swatch + " " + kBlue) << c.position;
        EXPECT_EQ(ops[3], c.first_line) << c.position;
    }
}

TEST(SheetCharts, ValueScaleFromBoundsAndData) {
    const auto first_and_last_labels = [](const sheets::SheetsChart& chart) {
        std::vector<std::string> labels;
        for (const auto& op : render_sheet_chart(chart, kBottom, kWidth)) {
            if (const auto* t = std::get_if<TextOp>(&op); t && t->size == 7) labels.push_back(t->text);
        }
        return labels;
    };
    // Every value 0: a scale from 0 to 1.
    EXPECT_EQ(first_and_last_labels(chart_of(sheets::ChartType::column, {series("S", {0, 0})})),
              (std::vector<std::string>{"0", "0,25", "0,50", "0,75", "1"}));
    // All negative: the axis tops out at 0 and the bar hangs from the top line.
    const auto negative = chart_of(sheets::ChartType::column, {series("S", {-8})});
    EXPECT_EQ(first_and_last_labels(negative), (std::vector<std::string>{"-8", "-6", "-4", "-2", "0"}));
    EXPECT_EQ(describe(render_sheet_chart(negative, kBottom, kWidth).back()), "fill 148.65 510.4 303.32 254 " + kBlue);
    // A minimum of 50 above every value: 50 to 51, and the bar has no height at the bottom edge.
    const auto above = chart_of(sheets::ChartType::column, {series("S", {10})},
                                "<c:valAx><c:scaling><c:min val=\"50\"/></c:scaling></c:valAx>");
    EXPECT_EQ(first_and_last_labels(above), (std::vector<std::string>{"50", "50,25", "50,50", "50,75", "51"}));
    EXPECT_EQ(describe(render_sheet_chart(above, kBottom, kWidth).back()), "fill 148.65 510.4 303.32 0 " + kBlue);
    // A bound that reads as not-a-number is ignored.
    const auto nan_bound = chart_of(sheets::ChartType::column, {series("S", {4})},
                                    "<c:valAx><c:scaling><c:max val=\"nan\"/></c:scaling></c:valAx>");
    EXPECT_EQ(first_and_last_labels(nan_bound), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST(SheetCharts, ComboBarsShareTheSlotAndTheLineRunsThroughItsCentre) {
    const std::string xml = "<c:barChart><c:ser></c:ser><c:ser></c:ser></c:barChart><c:lineChart><c:ser></c:ser></c:lineChart>";
    const auto chart = chart_of(sheets::ChartType::combo, {series("A", {4}), series("B", {4}), series("C", {4})}, xml);
    const auto ops = describe_all(render_sheet_chart(chart, kBottom, kWidth));
    ASSERT_EQ(ops.size(), 14u);
    // One slot of 471: bars 164.85 wide from the centre (313.5) less 164.85.
    EXPECT_EQ(ops[11], "fill 148.65 510.4 151.66 254 " + kBlue);
    EXPECT_EQ(ops[12], "fill 313.5 510.4 151.66 254 " + kOrange);
    EXPECT_EQ(ops[13], "path fill=- stroke=0.65,0.65,0.65/1.75 n=1 313.5 764.4");
}

TEST(SheetCharts, DrawableCharts) {
    const struct {
        sheets::ChartType type;
        std::vector<double> values;
        bool want;
    } cases[] = {
        {sheets::ChartType::column, {1}, true},
        {sheets::ChartType::scatter, {std::nan(""), 2}, true},
        {sheets::ChartType::other, {3}, true},
        {sheets::ChartType::line, {std::nan(""), std::numeric_limits<double>::infinity()}, false},
        {sheets::ChartType::waterfall, {1}, false},
        {sheets::ChartType::region_map, {1}, false},
        {sheets::ChartType::treemap, {1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chart_is_drawable(chart_of(c.type, {series("S", c.values)})), c.want) << static_cast<int>(c.type);
    }
    EXPECT_FALSE(chart_is_drawable(chart_of(sheets::ChartType::column, {})));
}

}  // namespace
}  // namespace ondrel::app::pdf_export

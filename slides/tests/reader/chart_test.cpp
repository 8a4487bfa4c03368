// Chart parts: the data read from the caches (kinds, titles, series with idx gaps and damaged
// indices) and the resolution of chart placeholders against a package with sidecar parts.
#include <gtest/gtest.h>

#include "slides/reader/chart_parts.hpp"
#include "slides/reader/chart_reader.hpp"
#include "slides/tests/reader/package_fixture.hpp"

namespace ondrel::slides {
namespace {

std::string chart_space(const std::string& plot_area, const std::string& before_plot = "") {
    return R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a"><c:chart>)" + before_plot + "<c:plotArea>" + plot_area +
           "</c:plotArea></c:chart></c:chartSpace>";
}

std::string series(const std::string& cat, const std::string& val, const std::string& tx = "") {
    return "<c:ser>" + tx + "<c:cat><c:strRef><c:strCache>" + cat + "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache>" +
           val + "</c:numCache></c:numRef></c:val></c:ser>";
}

std::string pt(int idx, const std::string& v) { return R"(<c:pt idx=")" + std::to_string(idx) + R"("><c:v>)" + v + "</c:v></c:pt>"; }

TEST(ChartReader, Kinds) {
    const std::pair<std::string, SlideChartType> cases[] = {
        {R"(<c:barChart><c:barDir val="col"/></c:barChart>)", SlideChartType::Column},
        {R"(<c:barChart><c:barDir val="bar"/></c:barChart>)", SlideChartType::Bar},
        {R"(<c:lineChart/><c:barChart><c:barDir val="col"/></c:barChart>)", SlideChartType::Line},
        {R"(<c:bar3DChart><c:barDir val="col"/></c:bar3DChart>)", SlideChartType::Other},
        {"<c:doughnutChart></c:doughnutChart>", SlideChartType::Pie},
        {"<c:areaChart/>", SlideChartType::Area},
        {"<c:scatterChart/>", SlideChartType::Scatter},
    };
    for (const auto& [plot, kind] : cases) EXPECT_EQ(read_chart_xml(chart_space(plot)).chart_type, kind) << plot;
    EXPECT_EQ(read_chart_xml(R"(<c:chartSpace><c:chart><c:lineChart/></c:chart></c:chartSpace>)").chart_type,
              SlideChartType::Other)
        << "outside the plot area nothing counts";
}

TEST(ChartReader, SeriesCachesWithGapsAndDamagedIndices) {
    const std::string tx = R"(<c:tx><c:strRef><c:strCache><c:pt idx="0"><c:v>Vendas </c:v></c:pt></c:strCache></c:strRef></c:tx>)";
    const std::string plot = "<c:barChart>" + series(pt(0, "A") + pt(2, "C"), pt(1, "5"), tx) +
                             series(pt(0, " x &amp; y "), pt(0, "1e3") + pt(1, "n/a")) +
                             // a damaged cache: idx past ptCount and past the bound are appended
                             series(R"(<c:ptCount val="2"/>)" + pt(1, "b") + pt(7, "z"), pt(4000000000, "9") + pt(1048576, "8")) +
                             "</c:barChart>";
    const ChartData data = read_chart_xml(chart_space(plot));
    ASSERT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.series[0], (ChartSeries{"Vendas", {"A", "", "C"}, {0.0, 5.0}}));
    EXPECT_EQ(data.series[1], (ChartSeries{std::nullopt, {"x & y"}, {1000.0, 0.0}}));
    EXPECT_EQ(data.series[2].categories, (std::vector<std::string>{"", "b", "z"}));
    ASSERT_EQ(data.series[2].values.size(), 1048577u) << "the bound itself is still placed";
    EXPECT_EQ(data.series[2].values.front(), 9.0) << "an index above the bound is appended";
    EXPECT_EQ(data.series[2].values.back(), 8.0);

    const ChartData truncated = read_chart_xml(chart_space("<c:lineChart>" + series(pt(0, "A"), pt(0, "1"))).substr(0, 400) +
                                               "<c:ser><c:val>");
    EXPECT_EQ(truncated.series.size(), 1u) << "a series cut off by the end is dropped";
}

TEST(ChartReader, Titles) {
    const std::string title = R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Total</a:t></a:r><a:r><a:t> 2024</a:t></a:r></a:p></c:rich></c:tx></c:title>)";
    const std::string axis_title = R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Valor</a:t></a:r></a:p></c:rich></c:tx></c:title>)";
    const std::string cat_title = R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Mes</a:t></a:r></a:p></c:rich></c:tx></c:title>)";
    const std::string second = R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Outro</a:t></a:r></a:p></c:rich></c:tx></c:title>)";
    const ChartData data = read_chart_xml(chart_space("<c:catAx>" + cat_title + "</c:catAx><c:valAx>" + axis_title + "</c:valAx>",
                                                      title + second));
    EXPECT_EQ(data.title, "Total 2024");
    EXPECT_EQ(data.category_axis_title, "Mes");
    EXPECT_EQ(data.value_axis_title, "Valor");

    const ChartData blank = read_chart_xml(chart_space("", R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>   </a:t></a:r></a:p></c:rich></c:tx></c:title>)"));
    EXPECT_EQ(blank.title, std::nullopt);
    const ChartData date_axis = read_chart_xml(chart_space("<c:dateAx>" + cat_title + "</c:dateAx>"));
    EXPECT_EQ(date_axis.title, "Mes") << "another axis's title falls to the chart title";
    const ChartData no_plot = read_chart_xml(R"(<c:chartSpace><c:chart>)" + title + "</c:chart></c:chartSpace>");
    EXPECT_EQ(no_plot.title, "Total 2024");
    EXPECT_TRUE(no_plot.series.empty());
}

TEST(ChartParts, SidecarContentTypes) {
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"http://x/chartColorStyle", "extra.xml", "application/vnd.ms-office.chartcolorstyle+xml"},
        {"http://x/chartStyle", "colors9.xml", "application/vnd.ms-office.chartstyle+xml"},
        {"http://x/other", "Style2.xml", "application/vnd.ms-office.chartstyle+xml"},
        {"http://x/other", "COLORS1.xml", "application/vnd.ms-office.chartcolorstyle+xml"},
        {"http://x/chartstyle", "data.bin", std::nullopt},
        {"http://x/other", "", std::nullopt},
    };
    for (const auto& [type, name, expected] : cases) EXPECT_EQ(chart_sidecar_content_type(type, name), expected) << name;
}

Shape chart_placeholder(const std::string& rid) {
    Shape::Chart chart;
    chart.chart_xml_path = std::string(chart_rid_prefix) + rid;
    chart.title = "kept";
    return Shape{std::move(chart)};
}

const Shape::Chart& chart_of(const Shape& shape) { return std::get<Shape::Chart>(shape.value); }

TEST(ChartParts, ResolvesPlaceholdersAndSidecars) {
    const std::string chart_xml = chart_space("<c:barChart>" + series(pt(0, "A"), pt(0, "3")) + "</c:barChart>");
    const std::string chart_rels = test::rels_of({{"rId1", "package|../embeddings/Workbook1.xlsx"},
                                                  {"rId2", "chartStyle|style1.xml"},
                                                  {"rId3", "chartColorStyle|colors1.xml"},
                                                  {"rId4", "chart|../charts/chart7.xml"}});
    const auto archive = test::package_of({
        {"ppt/charts/chart1.xml", chart_xml},
        {"ppt/charts/_rels/chart1.xml.rels", chart_rels},
        {"ppt/charts/style1.xml", "<cs:chartStyle/>"},
        {"ppt/charts/colors1.xml", "<cs:colorStyle/>"},
        {"ppt/charts/chart7.xml", "<c:chartSpace/>"},
        {"ppt/embeddings/Workbook1.xlsx", "PK"},
        {"ppt/charts/chart2.xml", "\xff\xfe"},
        {"ppt/charts/chart3.xml", chart_xml},
        {"ppt/charts/_rels/chart3.xml.rels", "<Relationships><broken></Relationships>"},
    });
    const auto rels = parse_rels(test::rels_of({{"rId3", "chart|../charts/chart1.xml"},
                                                {"rId4", "chartEx|../charts/chartEx1.xml"},
                                                {"rId5", "chart|../charts/chart9.xml"},
                                                {"rId6", "chart|../charts/chart2.xml"},
                                                {"rId7", "chart|../charts/chart3.xml"}}));
    ASSERT_TRUE(rels.has_value());
    std::vector<Shape> shapes{chart_placeholder("rId3"), chart_placeholder("rId4"), chart_placeholder("rId8"),
                              chart_placeholder("rId5"), chart_placeholder("rId6"), chart_placeholder("rId7")};
    Shape::Group group;
    group.children.push_back(chart_placeholder("rId3"));
    shapes.push_back(Shape{std::move(group)});
    resolve_chart_parts(archive, *rels, "ppt/slides/slide1.xml", shapes);

    const Shape::Chart& resolved = chart_of(shapes[0]);
    EXPECT_EQ(resolved.chart_xml_path, "ppt/charts/chart1.xml");
    EXPECT_EQ(resolved.chart_xml_raw, chart_xml);
    EXPECT_EQ(resolved.chart_type, SlideChartType::Bar);
    EXPECT_EQ(resolved.title, std::nullopt) << "the chart data replaces what the shape held";
    EXPECT_EQ(resolved.series, (std::vector<ChartSeries>{{std::nullopt, {"A"}, {3.0}}}));
    EXPECT_EQ(resolved.chart_rels_raw, chart_rels);
    ASSERT_EQ(resolved.chart_sidecars.size(), 2u) << "the workbook and the other chart are not sidecars";
    EXPECT_EQ(resolved.chart_sidecars[0].part_name, "colors1.xml");
    EXPECT_EQ(resolved.chart_sidecars[0].content_type, "application/vnd.ms-office.chartcolorstyle+xml");
    EXPECT_EQ(resolved.chart_sidecars[1].part_name, "style1.xml");
    EXPECT_EQ(std::string(resolved.chart_sidecars[1].bytes.begin(), resolved.chart_sidecars[1].bytes.end()), "<cs:chartStyle/>");

    EXPECT_EQ(chart_of(shapes[1]).chart_xml_path, "") << "chartEx is not a chart part";
    EXPECT_EQ(chart_of(shapes[2]).chart_xml_path, "") << "no such relationship";
    EXPECT_EQ(chart_of(shapes[3]).chart_xml_path, "ppt/charts/chart9.xml") << "missing part keeps its path";
    EXPECT_EQ(chart_of(shapes[3]).title, "kept");
    EXPECT_EQ(chart_of(shapes[4]).chart_xml_path, "ppt/charts/chart2.xml");
    EXPECT_EQ(chart_of(shapes[4]).chart_xml_raw, "") << "a part that is not UTF-8 is not read";
    EXPECT_EQ(chart_of(shapes[5]).chart_rels_raw, "<Relationships><broken></Relationships>");
    EXPECT_TRUE(chart_of(shapes[5]).chart_sidecars.empty());
    EXPECT_EQ(chart_of(shapes[5]).chart_type, SlideChartType::Bar);
    EXPECT_EQ(chart_of(std::get<Shape::Group>(shapes[6].value).children[0]).chart_xml_path, "ppt/charts/chart1.xml")
        << "a chart kept in its group is resolved there";
}

}  // namespace
}  // namespace ondrel::slides

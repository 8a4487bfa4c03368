// Chart and table frames of a written shape tree.
#include <gtest/gtest.h>

#include "slides/writer/graphic_frames.hpp"

namespace ondrel::slides {
namespace {

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(WriterGraphicFrames, ChartFrame) {
    Position position;
    position.x_emu = 5;
    position.y_emu = 6;
    position.rot_60k = -60000;
    position.flip_v = true;
    Placeholder chart;
    chart.ph_type = PlaceholderType{PlaceholderType::Chart{}};
    const std::string frame = write_chart_frame(4, position, chart, "rId3");
    EXPECT_EQ(frame.rfind(R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="Chart 4"/><p:cNvGraphicFramePr/>)"
                          R"(<p:nvPr><p:ph type="chart"/></p:nvPr></p:nvGraphicFramePr>)"
                          R"(<p:xfrm rot="-60000" flipV="1"><a:off x="5" y="6"/><a:ext cx="1" cy="1"/></p:xfrm>)",
                          0),
              0u);
    EXPECT_TRUE(has(frame, R"(r:id="rId3"/></a:graphicData></a:graphic></p:graphicFrame>)"));
    EXPECT_TRUE(has(frame, R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"));
}

TEST(WriterGraphicFrames, TableFrame) {
    Shape::Table table;
    table.position.width_emu = 200;
    table.position.height_emu = 100;
    table.columns = {TableColumn{120}, TableColumn{80}};
    TableCell spanning;
    spanning.col_span = 2;
    spanning.tc_pr_xml = R"(<a:tcPr anchor="ctr"/>)";
    Paragraph words;
    slides::Run run;
    run.text = "a<b";
    words.runs = {run};
    spanning.text_blocks = {words};
    TableCell covered;
    covered.h_merge = true;
    covered.tc_pr_xml = "";
    TableCell below;
    below.row_span = 3;
    below.v_merge = true;
    table.rows = {TableRow{50, {spanning, covered}}, TableRow{40, {below}}};
    table.tbl_pr_xml = R"(<a:tblPr firstRow="1"/>)";
    HyperlinkCollector collector;
    const std::string frame = write_table_frame(9, table, collector);
    EXPECT_TRUE(has(frame, R"(<p:cNvPr id="9" name="Table 9"/><p:cNvGraphicFramePr/><p:nvPr/>)"));
    EXPECT_TRUE(has(frame, R"(<a:off x="0" y="0"/><a:ext cx="200" cy="100"/>)"));
    EXPECT_TRUE(has(frame, R"(<a:tbl><a:tblPr firstRow="1"/><a:tblGrid><a:gridCol w="120"/><a:gridCol w="80"/></a:tblGrid>)"
                           R"(<a:tr h="50"><a:tc gridSpan="2"><a:txBody><a:bodyPr/><a:lstStyle/><a:p>)"));
    EXPECT_TRUE(has(frame, "a&lt;b"));
    EXPECT_TRUE(has(frame, R"(</a:txBody><a:tcPr anchor="ctr"/></a:tc>)"
                           R"(<a:tc hMerge="1"><a:txBody><a:bodyPr/><a:lstStyle/><a:p/></a:txBody><a:tcPr/></a:tc></a:tr>)"
                           R"(<a:tr h="40"><a:tc rowSpan="3" vMerge="1">)"));
    EXPECT_TRUE(has(frame, "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>"));
}

}  // namespace
}  // namespace ondrel::slides

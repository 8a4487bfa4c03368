// The shape-tree walk over the shape kinds beyond text: pictures and media, graphic frames with
// tables, charts and OLE objects, groups, connectors and AlternateContent blocks.
#include <gtest/gtest.h>

#include "slides/reader/chart_parts.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::slide_with;
using test::sp_with;

SpTreeRead read_objects(const std::string& tree, const SpTreeContext& context = {}) {
    auto read = parse_sp_tree(slide_with(tree), context);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error());
    return read ? std::move(*read) : SpTreeRead{};
}

template <class T>
const T& kind_at(const std::vector<Shape>& shapes, std::size_t index) {
    static const T none{};
    EXPECT_LT(index, shapes.size());
    if (index >= shapes.size()) return none;
    const T* value = std::get_if<T>(&shapes[index].value);
    EXPECT_NE(value, nullptr) << "shape " << index << " has kind " << shapes[index].value.index();
    return value ? *value : none;
}

const Position& object_position(const Shape& shape) {
    return std::visit([](const auto& value) -> const Position& { return value.position; }, shape.value);
}

std::string xfrm(int x, int y, int cx, int cy, const std::string& tag = "a:xfrm") {
    return "<" + tag + R"(><a:off x=")" + std::to_string(x) + R"(" y=")" + std::to_string(y) + R"("/><a:ext cx=")" +
           std::to_string(cx) + R"(" cy=")" + std::to_string(cy) + R"("/></)" + tag + ">";
}

std::string picture(const std::string& blip_fill, const std::string& nvpr = "", const std::string& sppr = "", int id = 5) {
    return R"(<p:pic><p:nvPicPr><p:cNvPr id=")" + std::to_string(id) + R"(" name="p"/><p:cNvPicPr/><p:nvPr>)" + nvpr +
           "</p:nvPr></p:nvPicPr><p:blipFill>" + blip_fill + "</p:blipFill><p:spPr>" + xfrm(10, 20, 30, 40) + sppr +
           "</p:spPr></p:pic>";
}

TEST(SpTreeObjects, PicturesAndMedia) {
    const std::string ext = R"(<a:extLst><a:ext uri="{96DAC541}"><asvg:svgBlip xmlns:asvg="urn:s" r:embed="rId3"/></a:ext></a:extLst>)";
    const std::string full = picture(R"(<a:blip r:embed="rId2">)" + ext + R"(</a:blip><a:srcRect l="10"/><a:stretch><a:fillRect t="5"/></a:stretch>)",
                                     R"(<p:ph type="pic" idx="3"/><p:videoFile r:link="rId7"/>)",
                                     R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom><a:scene3d><a:camera prst="x"/></a:scene3d><a:effectLst/>)");
    const std::string plain = picture(R"(<a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch>)", R"(<p:audioFile/>)",
                                      R"(<a:prstGeom prst="rect"/>)", 6);
    const std::string no_blip = picture("", "", "", 7);
    const std::string outside_nvpr = R"(<p:pic><p:nvPicPr><p:videoFile r:link="rId7"/></p:nvPicPr></p:pic>)";
    const std::string tiled = picture(R"(<a:blip r:embed="rId1"/><a:blip r:embed="rId2"/><a:tile sx="1"/>)", "", R"(<a:prstGeom prst="roundRect"/>)", 8);
    const auto read = read_objects(full + plain + no_blip + outside_nvpr + tiled);
    ASSERT_EQ(read.shapes.size(), 5u);

    const auto& image = kind_at<Shape::Image>(read.shapes, 0);
    EXPECT_EQ(image.source_path_in_zip, "__rid:rId2");
    EXPECT_EQ(image.svg_image_id, "__rid:rId3");
    EXPECT_TRUE(image.image_id.empty() && image.mime_type.empty());
    EXPECT_EQ(image.media_kind, MediaKind::Video);
    EXPECT_EQ(image.media_filename, "__rid:rId7");
    EXPECT_EQ(image.geom_xml, R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>)");
    EXPECT_EQ(image.scene3d_xml, R"(<a:scene3d><a:camera prst="x"/></a:scene3d>)");
    EXPECT_EQ(image.effect_list_xml, "<a:effectLst/>");
    EXPECT_EQ(image.blip_fill_extras_xml,
              (BlipFillExtras{ext, R"(<a:srcRect l="10"/>)", R"(<a:stretch><a:fillRect t="5"/></a:stretch>)"}));
    EXPECT_EQ(image.placeholder->idx, 3u);
    EXPECT_EQ(image.source_id, 5u);
    EXPECT_EQ(image.position, (Position{10, 20, 30, 40, 0, false, false, std::nullopt}));

    const auto& rect = kind_at<Shape::Image>(read.shapes, 1);
    EXPECT_EQ(rect.geom_xml, std::nullopt) << "a plain rectangle keeps no geometry";
    EXPECT_EQ(rect.blip_fill_extras_xml, std::nullopt) << "an empty blip and a bare fillRect keep nothing";
    EXPECT_EQ(rect.media_kind, std::nullopt) << "audio without a relationship is no medium";
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 2).source_path_in_zip, "");
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 3).media_kind, std::nullopt) << "a videoFile outside nvPr";
    const auto& tile = kind_at<Shape::Image>(read.shapes, 4);
    EXPECT_EQ(tile.source_path_in_zip, "__rid:rId2") << "the second blip wins";
    EXPECT_EQ(tile.blip_fill_extras_xml->fill_mode, R"(<a:tile sx="1"/>)");
    EXPECT_EQ(tile.geom_xml, R"(<a:prstGeom prst="roundRect"/>)");
}

TEST(SpTreeObjects, PicturesResolvedWithTheirPart) {
    const ResolvedImages pictures{{"rId2", ResolvedImage{std::nullopt, "ppt/media/a.png", "0123456789abcdef", "image/png"}}};
    SpTreeContext context;
    context.pictures = &pictures;
    const auto read = read_objects(picture(R"(<a:blip r:embed="rId2"/>)") + picture(R"(<a:blip r:embed="rId9"/>)"), context);
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 0).image_id, "0123456789abcdef");
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 0).source_path_in_zip, "ppt/media/a.png");
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 1).source_path_in_zip, "") << "an unresolved picture is emptied";
}

std::string frame(const std::string& graphic, const std::string& frame_xfrm = "", const std::string& nvpr = "", int id = 9) {
    return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="f"><a:hlinkClick r:id="rId1"/></p:cNvPr><p:cNvGraphicFramePr/><p:nvPr>)" + nvpr + "</p:nvPr></p:nvGraphicFramePr>" +
           frame_xfrm + R"(<a:graphic><a:graphicData uri="u">)" + graphic + "</a:graphicData></a:graphic></p:graphicFrame>";
}

const std::string chart_graphic = R"(<c:chart xmlns:c="urn:c" r:id="rId3"/>)";
const std::string table_graphic =
    R"(<a:tbl><a:tblPr firstRow="1"/><a:tblGrid><a:gridCol w="100"/><a:gridCol w="200"/></a:tblGrid>)"
    R"(<a:tr h="50"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>um</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>)"
    R"(<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>dois</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>)";

TEST(SpTreeObjects, ChartAndTableFrames) {
    const auto read = read_objects(frame(chart_graphic, "", R"(<p:ph type="chart" idx="1"/>)") +
                                   frame(table_graphic, xfrm(1, 2, 300, 50, "p:xfrm"), "", 10) + frame("<x:other/>"));
    ASSERT_EQ(read.shapes.size(), 2u) << "a frame with other content gives no shape";
    const auto& chart = kind_at<Shape::Chart>(read.shapes, 0);
    EXPECT_EQ(chart.chart_xml_path, std::string(chart_rid_prefix) + "rId3");
    EXPECT_EQ(chart.position.inherited_box, (InheritedBox{0, 0, 0, 0})) << "no xfrm: the layout gives the box";
    EXPECT_EQ(chart.source_id, 9u);
    EXPECT_EQ(chart.chart_type, SlideChartType::Other);
    ASSERT_TRUE(chart.placeholder.has_value());
    EXPECT_EQ(chart.placeholder->idx, 1u);

    const auto& table = kind_at<Shape::Table>(read.shapes, 1);
    EXPECT_EQ(table.position, (Position{1, 2, 300, 50, 0, false, false, std::nullopt}));
    EXPECT_EQ(table.columns, (std::vector<TableColumn>{{100}, {200}}));
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(table.rows[0].cells[0].text_blocks.at(0).runs.at(0).text, "um");
    EXPECT_EQ(table.rows[0].cells[1].text_blocks.at(0).runs.at(0).text, "dois");
    EXPECT_EQ(table.rows[0].cells[0].tc_pr_xml, "<a:tcPr/>");
    EXPECT_EQ(table.tbl_pr_xml, R"(<a:tblPr firstRow="1"/>)");
    EXPECT_EQ(table.source_id, 10u);

    const auto broken = read_objects(frame("<a:tbl><a:tr><a:tc><a:txBody><a:p></a:p></a:txBody></a:tc></a:tr></a:tbl>"));
    EXPECT_TRUE(kind_at<Shape::Table>(broken.shapes, 0).columns.empty());
}

std::string group(const std::string& children, const std::string& grp_xfrm, const std::string& sp_pr_rest = "",
                  const std::string& cnvpr_children = "", int id = 20) {
    return R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id=")" + std::to_string(id) + R"(" name="g">)" + cnvpr_children +
           "</p:cNvPr><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>" + grp_xfrm + sp_pr_rest + "</p:grpSpPr>" + children +
           "</p:grpSp>";
}

std::string group_xfrm(int off, int ext, int ch_off, int ch_ext) {
    const auto pair = [](const char* name, const char* a, const char* b, int v) {
        return std::string("<a:") + name + " " + a + "=\"" + std::to_string(v) + "\" " + b + "=\"" + std::to_string(v) + "\"/>";
    };
    return "<a:xfrm>" + pair("off", "x", "y", off) + pair("ext", "cx", "cy", ext) + pair("chOff", "x", "y", ch_off) +
           pair("chExt", "cx", "cy", ch_ext) + "</a:xfrm>";
}

std::string text_box(int x, int y, int cx, int cy, const std::string& word) {
    return sp_with(xfrm(x, y, cx, cy), "<a:p><a:r><a:t>" + word + "</a:t></a:r></a:p>");
}

TEST(SpTreeObjects, GroupsMapChildrenAndKeepTheirProperties) {
    // Children live in a 5 x 5 child space shown in a 10 x 10 box at (100, 100).
    const std::string fill = R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)";
    const std::string link = R"(<a:hlinkClick r:id="rId4"/>)";
    const auto read = read_objects(group(text_box(1, 2, 3, 4, "a"), group_xfrm(100, 10, 0, 5), fill, link) +
                                   group("", group_xfrm(0, 10, 0, 5)) +
                                   group(group(text_box(10, 10, 2, 2, "b"), group_xfrm(10, 4, 10, 4)), group_xfrm(1000, 40, 0, 40)));
    ASSERT_EQ(read.shapes.size(), 3u);
    const auto& first = kind_at<Shape::Group>(read.shapes, 0);
    EXPECT_EQ(first.position, (Position{100, 100, 10, 10, 0, false, false, std::nullopt}));
    EXPECT_EQ(first.grp_sp_pr_xml, "<p:grpSpPr>" + fill + "</p:grpSpPr>") << "the xfrm is taken out";
    EXPECT_EQ(first.source_id, 20u);
    EXPECT_EQ(first.hyperlink, (Hyperlink{Hyperlink::Url{"__rid:rId4", std::nullopt}}));
    ASSERT_EQ(first.children.size(), 1u);
    EXPECT_EQ(object_position(first.children[0]), (Position{102, 104, 6, 8, 0, false, false, std::nullopt}));

    const auto& empty = kind_at<Shape::Group>(read.shapes, 1);
    EXPECT_TRUE(empty.children.empty());
    EXPECT_EQ(empty.grp_sp_pr_xml, std::nullopt) << "a grpSpPr holding only its xfrm keeps nothing";

    const auto& outer = kind_at<Shape::Group>(read.shapes, 2);
    const auto& inner = kind_at<Shape::Group>(outer.children, 0);
    EXPECT_EQ(inner.position.x_emu, 1010) << "the inner group moves with the outer";
    EXPECT_EQ(object_position(inner.children.at(0)).x_emu, 1010) << "and its children by the same amount";
    EXPECT_EQ(object_position(inner.children.at(0)).width_emu, 2);
}

TEST(SpTreeObjects, TablesAndChartsStayInTheirGroup) {
    const auto read = read_objects(group(frame(table_graphic, xfrm(0, 0, 4, 2, "p:xfrm")) + frame(chart_graphic, xfrm(1, 1, 1, 1, "p:xfrm")),
                                         group_xfrm(100, 10, 0, 5)));
    ASSERT_EQ(read.shapes.size(), 1u) << "nothing escapes to the top level";
    const auto& grouped = kind_at<Shape::Group>(read.shapes, 0);
    ASSERT_EQ(grouped.children.size(), 2u);
    EXPECT_EQ(object_position(grouped.children[0]), (Position{100, 100, 8, 4, 0, false, false, std::nullopt}))
        << "the table is mapped into slide space";
    EXPECT_EQ(kind_at<Shape::Chart>(grouped.children, 1).position, (Position{102, 102, 2, 2, 0, false, false, std::nullopt}));
}

TEST(SpTreeObjects, ConnectorsCarryTheirEnds) {
    const std::string connector =
        R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=" 31 " name="c"/><p:cNvCxnSpPr><a:stCxn id="4" idx="2"/><a:endCxn id="7" idx="0"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr>)"
        R"(<p:spPr><a:xfrm flipV="1">)" + std::string(R"(<a:off x="1" y="2"/><a:ext cx="30" cy="40"/>)") +
        R"(</a:xfrm><a:prstGeom prst="straightConnector1"/></p:spPr></p:cxnSp>)";
    const auto read = read_objects(connector + group(connector, group_xfrm(100, 10, 0, 5)) +
                                   R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="x"/><p:cNvPr id="8"/><a:stCxn id="4"/></p:nvCxnSpPr></p:cxnSp>)");
    ASSERT_EQ(read.shapes.size(), 3u);
    const auto& plain = kind_at<Shape::Connector>(read.shapes, 0);
    EXPECT_EQ(plain.start_connection, (ConnectionEnd{4, 2}));
    EXPECT_EQ(plain.end_connection, (ConnectionEnd{7, 0}));
    EXPECT_EQ(plain.source_id, 31u);
    EXPECT_EQ(plain.prst, "straightConnector1");
    EXPECT_EQ(plain.raw_xml, connector);
    EXPECT_EQ(plain.position, (Position{1, 2, 30, 40, 0, false, true, std::nullopt}));
    const auto& grouped = kind_at<Shape::Connector>(kind_at<Shape::Group>(read.shapes, 1).children, 0);
    EXPECT_EQ(grouped.position.x_emu, 102);
    EXPECT_EQ(grouped.start_connection, (ConnectionEnd{4, 2})) << "glue is not scaled";
    const auto& odd = kind_at<Shape::Connector>(read.shapes, 2);
    EXPECT_EQ(odd.source_id, 8u) << "a cNvPr id that does not parse leaves the search open";
    EXPECT_EQ(odd.start_connection, std::nullopt) << "an end without idx";
}

TEST(SpTreeObjects, OleAndDiagramFrameTexts) {
    const std::string ole_frame = frame(R"(<p:oleObj r:id="rId5"><p:embed/>)" + picture(R"(<a:blip r:embed="rId6"/>)", "", "", 40) +
                                        "</p:oleObj>");
    const std::string wrapped = R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="v">)" + ole_frame +
                                "</mc:Choice><mc:Fallback>" + ole_frame + "</mc:Fallback></mc:AlternateContent>";
    const std::string diagram = frame(R"(<dgm:relIds r:dm="rId7"/>)");
    const auto read = read_objects("<!-- oleObj -->" + wrapped + sp_with("", R"(<a:p><a:r><a:t>oleObj relIds</a:t></a:r></a:p>)") +
                                   diagram + diagram);
    EXPECT_EQ(read.ole_frame_xmls, (std::vector<std::string>{wrapped})) << "listed once, as the whole block";
    EXPECT_EQ(read.diagram_frame_xmls, (std::vector<std::string>{diagram, diagram}));
    ASSERT_EQ(read.shapes.size(), 1u) << "the preview pictures of the object are not image shapes";
    EXPECT_NE(std::get_if<Shape::Text>(&read.shapes[0].value), nullptr);
}

std::string alternate(const std::string& choice_requires, const std::string& choice, const std::string& fallback) {
    return R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires=")" + choice_requires + R"(">)" + choice + "</mc:Choice>" +
           (fallback.empty() ? "" : "<mc:Fallback>" + fallback + "</mc:Fallback>") + "</mc:AlternateContent>";
}

TEST(SpTreeObjects, AlternateContentKeptWhole) {
    const std::string filled = R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>)";
    const std::string choice_sp = sp_with(xfrm(1, 1, 1, 1), "<a:p><a:r><a:t>novo</a:t></a:r></a:p>");
    const std::string fallback_sp = sp_with(xfrm(5, 6, 7, 8) + filled, "<a:p><a:r><a:t>velho</a:t></a:r></a:p>");
    const std::string unsupported = alternate("a14", choice_sp, fallback_sp);
    const std::string supported = alternate("p", choice_sp, fallback_sp);
    const std::string no_branch = alternate("a14", "<p:sp>" + xfrm(9, 9, 9, 9) + "</p:sp>", "");
    const auto read = read_objects(unsupported + supported + no_branch + group(unsupported, group_xfrm(100, 10, 0, 5)));
    ASSERT_EQ(read.shapes.size(), 4u);

    const auto& fallback = kind_at<Shape::CustomGeometry>(read.shapes, 0);
    EXPECT_EQ(fallback.raw_xml, unsupported) << "the block is kept whole";
    EXPECT_EQ(fallback.position, (Position{5, 6, 7, 8, 0, false, false, std::nullopt})) << "previewed from the Fallback";
    EXPECT_EQ(fallback.fill, (Fill{Fill::Solid{"00FF00"}}));
    EXPECT_EQ(fallback.source_id, 2u);
    EXPECT_EQ(kind_at<Shape::CustomGeometry>(read.shapes, 1).position.x_emu, 1) << "a supported Choice is shown";

    const auto& kept = kind_at<Shape::CustomGeometry>(read.shapes, 2);
    EXPECT_EQ(kept.raw_xml, no_branch) << "a block without the chosen branch stays";
    EXPECT_EQ(kept.position, (Position{9, 9, 9, 9, 0, false, false, std::nullopt}));

    const auto& grouped = kind_at<Shape::CustomGeometry>(kind_at<Shape::Group>(read.shapes, 3).children, 0);
    EXPECT_EQ(grouped.position.x_emu, 110) << "mapped with the group's children";
}

TEST(SpTreeObjects, AlternateContentWalkedReadsOneBranch) {
    const std::string ink = alternate("p14", R"(<p14:contentPart xmlns:p14="urn:p14" r:id="rId2">)" + xfrm(1, 1, 1, 1, "p14:xfrm") +
                                                 "</p14:contentPart>",
                                      picture(R"(<a:blip r:embed="rId3"/>)"));
    const std::string both_pictures = alternate("a", picture(R"(<a:blip r:embed="rId4"/>)", "", "", 11),
                                                picture(R"(<a:blip r:embed="rId5"/>)", "", "", 12));
    const auto read = read_objects(ink + both_pictures);
    ASSERT_EQ(read.shapes.size(), 2u) << "each block gives the shape of one branch";
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 0).source_path_in_zip, "__rid:rId3") << "the Fallback of an unsupported Choice";
    EXPECT_EQ(kind_at<Shape::Image>(read.shapes, 1).source_path_in_zip, "__rid:rId4") << "a supported Choice";

    const auto outside = parse_sp_tree(slide_with("", R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="p14">)"
                                                      R"(<p:transition spd="a"/></mc:Choice><mc:Fallback><p:transition spd="b"/></mc:Fallback></mc:AlternateContent>)"),
                                       {});
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(outside->transition_xml, R"(<p:transition spd="b"/>)");
}

}  // namespace
}  // namespace ondrel::slides

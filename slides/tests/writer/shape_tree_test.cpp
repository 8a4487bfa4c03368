// The shape tree of a written slide: ids kept, reserved and handed out, preserved blocks at their
// z places at the top level and in groups, the relationship lists taken in shape order, raw
// shapes finished, and connector anchors following renumbered shapes.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/writer/shape_tree.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

OriginShape tree_origin(std::string kind, std::optional<std::uint32_t> z, std::optional<std::uint32_t> parent = {}) {
    OriginShape origin;
    origin.kind = std::move(kind);
    origin.z = z;
    origin.pai = parent;
    return origin;
}

std::string tree_frame(std::uint32_t id, std::string_view body = "") {
    return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="b"/></p:nvGraphicFramePr>)" + std::string(body) + "</p:graphicFrame>";
}

Shape tree_text(std::optional<std::uint32_t> source_id) {
    Shape::Text text;
    text.source_id = source_id;
    text.position = {1, 2, 3, 4, 0, false, false, std::nullopt};
    return Shape{text};
}

Shape tree_group(std::optional<std::uint32_t> source_id, std::vector<Shape> children,
                 std::optional<std::string> properties = std::nullopt) {
    Shape::Group group;
    group.source_id = source_id;
    group.children = std::move(children);
    group.grp_sp_pr_xml = std::move(properties);
    group.position = {10, 20, 30, 0, 0, false, false, std::nullopt};
    return Shape{group};
}

Shape tree_picture(std::optional<std::uint32_t> source_id, std::optional<MediaKind> media = std::nullopt) {
    Shape::Image image;
    image.source_id = source_id;
    image.media_kind = media;
    return Shape{image};
}

InkAnnotation tree_ink(std::string block) {
    InkAnnotation ink;
    ink.block_xml = std::move(block);
    return ink;
}

struct TreeResult {
    std::string xml;
    ShapeTreeIds ids;
    std::vector<std::string> warnings;
};

TreeResult write_tree(const Slide& slide, const std::vector<ImageRel>& images = {},
                      const std::vector<ChartRel>& charts = {}, const std::vector<MediaRel>& media = {},
                      const RelationshipRemap& remap = {}) {
    FidelityScope scope;
    TreeResult result;
    HyperlinkCollector collector{.rels = {}, .next_number = 20, .slide_count = 1};
    result.ids = write_shape_tree(result.xml, slide, SlideRelLists{images, charts, media}, collector, remap);
    for (const auto& warning : scope.take_fidelity_report()) result.warnings.push_back(warning.kind);
    return result;
}

std::vector<std::uint32_t> written_ids(const TreeResult& result) { return collect_block_cnvpr_ids(result.xml); }

TEST(WriterShapeTree, IdsReservedKeptAndFresh) {
    const std::string ink_part =
        R"(<p:contentPart xmlns:p14="urn:p14" r:id="rId3"><p:nvContentPartPr><p:cNvPr id="1" name="Tinta"/>)"
        R"(</p:nvContentPartPr></p:contentPart>)";
    const std::string ink_in_block = "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + ink_part +
                                     "</mc:Choice></mc:AlternateContent>";
    const std::string ink_unlinked = R"(<p:contentPart><p:nvContentPartPr><p:cNvPr id="1" name="Tinta"/>)"
                                     R"(</p:nvContentPartPr></p:contentPart>)";
    struct Case {
        std::string name;
        Slide slide;
        std::vector<std::uint32_t> ids;  // cNvPr ids in writing order
    };
    std::vector<Case> cases;
    cases.push_back({"empty slide", {}, {1}});
    {
        Slide slide;
        slide.ole_objects_xml = {tree_frame(1), tree_frame(2)};
        slide.shapes = {tree_text(std::nullopt)};
        cases.push_back({"blocks move the tree id and fresh ids", slide, {3, 4, 1, 2}});
    }
    {
        Slide slide;
        slide.origin_shapes[7] = tree_origin("sp", 0);
        slide.origin_shapes[8] = tree_origin("pic", 1);
        slide.shapes = {tree_text(7), tree_text(8), tree_text(std::nullopt)};
        cases.push_back({"kept when the kind matches, fresh ids avoid source ids", slide, {1, 7, 2, 3}});
    }
    {
        Slide slide;
        slide.origin_shapes[5] = tree_origin("sp", 0);
        slide.diagram_frames_xml = {tree_frame(5)};
        slide.shapes = {tree_text(5)};
        cases.push_back({"a source id a block carries", slide, {1, 2, 5}});
    }
    {
        Slide slide;
        slide.ink = {tree_ink(ink_in_block)};
        cases.push_back({"ink with its content part", slide, {2}});
    }
    {
        Slide slide;
        slide.ink = {tree_ink(ink_part)};
        cases.push_back({"bare content part", slide, {2}});
    }
    {
        Slide slide;
        slide.ink = {tree_ink(ink_unlinked), tree_ink(ink_part + ink_part)};
        cases.push_back({"unlinked or doubled ink reserves nothing", slide, {1}});
    }
    {
        Slide slide;
        Shape::Connector connector;
        connector.raw_xml = R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="1" name="c"/></p:nvCxnSpPr></p:cxnSp>)";
        slide.shapes = {tree_text(std::nullopt), Shape{connector}};
        cases.push_back({"raw connector keeps its id", slide, {2, 3, 1}});
    }
    for (const Case& c : cases) {
        const TreeResult result = write_tree(c.slide);
        EXPECT_EQ(written_ids(result), c.ids) << c.name;
        EXPECT_TRUE(result.xml.starts_with("<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(c.ids[0]) +
                                           "\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"))
            << c.name;
    }

    // The renumbered source id is remembered for the timing and the anchors.
    const TreeResult renumbered = write_tree(cases[3].slide);
    EXPECT_EQ(renumbered.ids.id_remap, (ShapeIdMap{{5, 2}}));
    EXPECT_EQ(renumbered.ids.reserved_ids, (std::set<std::uint32_t>{5}));
    ASSERT_EQ(renumbered.ids.text_shapes.size(), 1u);
    EXPECT_EQ(renumbered.ids.text_shapes[0].source_id, 5u);
    EXPECT_EQ(renumbered.ids.text_shapes[0].id, 2u);
}

TEST(WriterShapeTree, BlocksAtTheirZPlaces) {
    Slide slide;
    slide.origin_shapes[10] = tree_origin("sp", 1);
    slide.origin_shapes[11] = tree_origin("graphicFrame", 2);
    slide.origin_shapes[12] = tree_origin("sp", 3);
    slide.origin_shapes[13] = tree_origin("graphicFrame", 2);
    slide.origin_shapes[20] = tree_origin("grpSp", 4);
    slide.origin_shapes[21] = tree_origin("sp", 0, 20);
    slide.origin_shapes[22] = tree_origin("graphicFrame", 1, 20);
    slide.origin_shapes[23] = tree_origin("sp", 2, 20);
    slide.origin_shapes[24] = tree_origin("graphicFrame", 3, 20);
    slide.origin_shapes[30] = tree_origin("graphicFrame", 0, 31);
    slide.diagram_frames_xml = {tree_frame(11), tree_frame(24)};
    slide.ole_objects_xml = {tree_frame(14), tree_frame(13), tree_frame(22), tree_frame(30)};
    slide.shapes = {tree_text(10), tree_text(12), tree_group(20, {tree_text(21), tree_text(23)})};

    const TreeResult result = write_tree(slide);
    // Equal z: the OLE block before the SmartArt one; blocks with no known place, and blocks of a
    // group that was not written, close the tree.
    EXPECT_EQ(written_ids(result), (std::vector<std::uint32_t>{1, 10, 13, 11, 12, 20, 21, 22, 23, 24, 30, 14}));
    EXPECT_NE(result.xml.find(tree_frame(24) + "</p:grpSp>"), std::string::npos);
    EXPECT_TRUE(result.warnings.empty());

    // A group without a source id takes no blocks: its child does not flush the group's block.
    Slide unknown_group = slide;
    unknown_group.shapes = {tree_group(std::nullopt, {tree_text(21)})};
    EXPECT_EQ(written_ids(write_tree(unknown_group)), (std::vector<std::uint32_t>{1, 2, 21, 30, 22, 13, 11, 24, 14}));
}

TEST(WriterShapeTree, DroppedBlocksAndRenumberedRelationships) {
    Slide slide;
    slide.ole_objects_xml = {tree_frame(3, R"(<p:oleObj r:id="rId2"/>)"), tree_frame(4, R"(<p:oleObj r:id="rId9"/>)")};
    slide.diagram_frames_xml = {tree_frame(5, R"(<dgm:relIds r:dm="rId9"/>)")};
    RelationshipRemap remap;
    remap.new_ids = {{"rId2", "rId12"}};
    const TreeResult result = write_tree(slide, {}, {}, {}, remap);
    EXPECT_EQ(written_ids(result), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_NE(result.xml.find(R"(r:id="rId12")"), std::string::npos);
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"pptx_ole_do_slide_com_rel_descartado",
                                                         "pptx_smartart_do_slide_com_rel_descartado"}));
}

TEST(WriterShapeTree, RelationshipListsInShapeOrder) {
    Shape::Chart chart;
    Shape::CustomGeometry custom;
    custom.blip_image_id = "fill";
    custom.position = {5, 6, 70, 80, 0, false, false, std::nullopt};
    custom.raw_xml =
        R"(<p:sp><p:nvSpPr><p:cNvPr id="40" name="F"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot="60000">)"
        R"(<a:off x="0" y="0"/><a:ext cx="10" cy="10"/></a:xfrm><a:custGeom/><a:blipFill><a:blip r:embed="rId9">)"
        R"(<a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}"><asvg:svgBlip xmlns:asvg="urn:svg" r:embed="rId8"/>)"
        R"(</a:ext></a:extLst></a:blip></a:blipFill></p:spPr></p:sp>)";
    Slide slide;
    slide.shapes = {Shape{chart},
                    tree_picture(std::nullopt, MediaKind::Audio),
                    tree_group(std::nullopt, {Shape{custom}, tree_group(std::nullopt, {tree_picture(std::nullopt)})}),
                    tree_picture(std::nullopt),
                    Shape{chart},
                    tree_picture(std::nullopt, MediaKind::Video),
                    tree_picture(std::nullopt, MediaKind::Video)};
    const std::vector<ImageRel> images = {
        {.rid = "rId2", .target = "", .svg_rid = std::nullopt, .svg_target = std::nullopt, .lookup_key = std::nullopt, .image_id = ""},
        {.rid = "rId3", .target = "", .svg_rid = "rId4", .svg_target = std::nullopt, .lookup_key = "fill", .image_id = ""},
        {.rid = "rId5", .target = "", .svg_rid = std::nullopt, .svg_target = std::nullopt, .lookup_key = std::nullopt, .image_id = ""},
    };
    const std::vector<ChartRel> charts = {{.rid = "rId6", .target = ""}};
    const std::vector<MediaRel> media = {
        {.rid = "rId7", .media_rid = "rId8", .target = "", .kind = MediaKind::Audio, .external = false, .media_key = ""},
        {.rid = "rId10", .media_rid = "", .target = "", .kind = MediaKind::Video, .external = true, .media_key = ""},
    };
    const TreeResult result = write_tree(slide, images, charts, media);
    std::vector<std::string> embeds;
    for (std::size_t at = result.xml.find("r:embed=\""); at != std::string::npos; at = result.xml.find("r:embed=\"", at + 1)) {
        embeds.push_back(result.xml.substr(at + 9, result.xml.find('"', at + 9) - at - 9));
    }
    // The audio picture takes the first image entry (after its media's own link); the custom geometry the keyed one (its SVG
    // too); the nested picture the third; the fourth picture finds none and is left out; the
    // first video, with no image entry left, points at its media; the second video has nothing.
    EXPECT_EQ(embeds, (std::vector<std::string>{"rId8", "rId2", "rId3", "rId4", "rId5", "rId10"}));
    EXPECT_EQ(written_ids(result).size(), 8u);
    EXPECT_NE(result.xml.find(R"(<c:chart )"), std::string::npos);
    EXPECT_EQ(result.xml.find("<c:chart "), result.xml.rfind("<c:chart ")) << "one chart entry, one chart";
    EXPECT_NE(result.xml.find(R"(<a:xfrm rot="60000"><a:off x="5" y="6"/><a:ext cx="70" cy="80"/></a:xfrm>)"),
              std::string::npos)
        << "the raw custom geometry follows the model's box";
    ASSERT_EQ(result.ids.media_shapes.size(), 2u);
    EXPECT_EQ(result.ids.media_shapes[0].kind, MediaKind::Audio);
    EXPECT_TRUE(result.ids.media_shapes[1].is_new);

    // A video whose media did not make it into the package is written as its poster alone.
    Slide poster;
    poster.shapes = {tree_picture(std::nullopt, MediaKind::Video)};
    const TreeResult alone = write_tree(poster, {images[0]});
    EXPECT_EQ(written_ids(alone).size(), 2u);
    EXPECT_TRUE(alone.ids.media_shapes.empty());
    EXPECT_EQ(alone.xml.find("r:link"), std::string::npos);
}

TEST(WriterShapeTree, GroupsAndConnectors) {
    struct Case {
        std::optional<std::string> kept;
        std::string properties;
    };
    const std::string xfrm = R"(<a:xfrm><a:off x="10" y="20"/><a:ext cx="30" cy="1"/><a:chOff x="10" y="20"/>)"
                             R"(<a:chExt cx="30" cy="1"/></a:xfrm>)";
    const Case cases[] = {
        {std::nullopt, "<p:grpSpPr>" + xfrm + "</p:grpSpPr>"},
        {"<p:grpSpPr/>", "<p:grpSpPr>" + xfrm + "</p:grpSpPr>"},
        {R"(<p:grpSpPr bwMode="auto"><a:noFill/></p:grpSpPr>)", R"(<p:grpSpPr bwMode="auto">)" + xfrm + "<a:noFill/></p:grpSpPr>"},
    };
    for (const Case& c : cases) {
        Slide slide;
        slide.shapes = {tree_group(std::nullopt, {}, c.kept)};
        const TreeResult result = write_tree(slide);
        EXPECT_TRUE(result.xml.ends_with(R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="2" name="Group 2"/><p:cNvGrpSpPr/><p:nvPr/>)"
                                         "</p:nvGrpSpPr>" +
                                         c.properties + "</p:grpSp>"))
            << result.xml;
    }

    // A raw connector glued to shape 4, which a preserved block forces to a new id, and to shape
    // 77, which is not written: the first anchor follows, the second goes with its warning. A
    // connector built in the editor keeps its anchor to a shape that kept its id.
    Slide slide;
    slide.origin_shapes[4] = tree_origin("sp", std::nullopt);
    slide.origin_shapes[6] = tree_origin("sp", std::nullopt);
    slide.ole_objects_xml = {tree_frame(4)};
    Shape::Connector raw;
    raw.raw_xml = R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="9" name="c"/><p:cNvCxnSpPr><a:stCxn id="4" idx="1"/>)"
                  R"(<a:endCxn id="77" idx="0"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr/></p:cxnSp>)";
    Shape::Connector built;
    built.end_connection = ConnectionEnd{6, 2};
    slide.shapes = {tree_text(4), tree_text(6), Shape{raw}, Shape{built}};
    const TreeResult result = write_tree(slide);
    EXPECT_EQ(written_ids(result), (std::vector<std::uint32_t>{1, 2, 6, 9, 3, 4}));
    EXPECT_NE(result.xml.find(R"(<p:cNvCxnSpPr><a:stCxn id="2" idx="1"/></p:cNvCxnSpPr>)"), std::string::npos);
    EXPECT_NE(result.xml.find(R"(<a:endCxn id="6" idx="2"/>)"), std::string::npos);
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"pptx_conector_ancorado_em_forma_que_o_save_nao_emitiu"}));
}

}  // namespace
}  // namespace ondrel::slides

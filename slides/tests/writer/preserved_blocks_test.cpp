// OLE and SmartArt blocks: their relationships carried over and their places in the tree.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/writer/preserved_blocks.hpp"
#include "slides/writer/relationship_remap.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

std::string rels_of(std::initializer_list<std::string_view> ids) {
    std::string xml = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const std::string_view id : ids) {
        xml += R"(<Relationship Id=")" + std::string(id) + R"(" Type=")" + std::string(image_type) +
               R"(" Target="../media/)" + std::string(id) + R"(.bin"/>)";
    }
    return xml + "</Relationships>";
}

std::string frame(std::uint32_t id, std::string_view refs = "") {
    return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="x"/></p:nvGraphicFramePr><x )" + std::string(refs) + "/></p:graphicFrame>";
}

TEST(WriterBlockRelationships, Renumbering) {
    Slide slide;
    slide.raw_rels_xml = rels_of({"rId2", "rId4", "rId5", "rId6", "rId7"});
    slide.ole_objects_xml = {frame(3, R"(r:id="rId2")"), frame(4, R"(r:id="rId2" r:embed="rId9")"), "<x r:id=\"rId4\">"};
    slide.diagram_frames_xml = {frame(5, R"(r:dm="rId4" r:lo="rId5" r:qs="rId6" r:cs="rId7")")};
    const RelationshipRemap remap = build_relationship_remap(slide, 10);
    std::vector<std::string> ids;
    for (const auto& rel : remap.block_rels) ids.push_back(rel.id + "<-" + rel.target);
    // rId2 shared by two blocks; rId9 is not in the opened part; the malformed block gives nothing.
    EXPECT_EQ(ids, (std::vector<std::string>{"rId10<-../media/rId2.bin", "rId11<-../media/rId4.bin",
                                             "rId12<-../media/rId5.bin", "rId13<-../media/rId6.bin",
                                             "rId14<-../media/rId7.bin"}));
    EXPECT_EQ(remap.block_rels[0].rel_type, image_type);
    EXPECT_EQ(remap.opened.size(), 5u);
    EXPECT_EQ(remap.rels_xml, *slide.raw_rels_xml);

    FidelityScope scope;
    std::string out;
    write_block_of_kind(out, preserved_block_anchor({}, slide.diagram_frames_xml[0], false), remap);
    write_block_of_kind(out, preserved_block_anchor({}, slide.ole_objects_xml[1], true), remap);
    EXPECT_EQ(out, frame(5, R"(r:dm="rId11" r:lo="rId12" r:qs="rId13" r:cs="rId14")"));
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "pptx_ole_do_slide_com_rel_descartado");
}

TEST(WriterBlockRelationships, RelationshipList) {
    const std::string head = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    const auto list = parse_relationship_list(
        head + R"(<Relationship Id="rId3" Type="t" Target="a&amp;b.xml" TargetMode="external"/>)"
               R"(<Relationship Type="t" Target="sem-id.xml"/><Relationship Id="" Target="vazio.xml"/>)"
               R"(<pr:Relationship Id="rId4" Target="x.xml" TargetMode="Internal"/>)"
               R"(<Relationship Id="rId5" Target="y.xml"/><Relationship Id="rId6" Targ)");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (RelationshipEntry{"rId3", "t", "a&b.xml", true}));
    EXPECT_EQ(list[1], (RelationshipEntry{"rId4", "", "x.xml", false}));
    EXPECT_EQ(list[2].id, "rId5");
    EXPECT_TRUE(parse_relationship_list("").empty());

    // What a damaged part still names is carried over.
    Slide slide;
    slide.raw_rels_xml = rels_of({"rId2"}) + "<Relationship";
    slide.ole_objects_xml = {frame(3, R"(r:id="rId2")")};
    EXPECT_EQ(build_relationship_remap(slide, 4).new_ids.at("rId2"), "rId4");
}

TEST(WriterBlockRelationships, EntityDecodedReferencesAndNoRelationshipsPart) {
    EXPECT_EQ(relationship_refs(R"(<a r:id="r&amp;1"><b r:dm="x" id="y" rr:q="z"/></a>)"),
              (std::vector<std::string>{"r&1", "x"}));
    Slide slide;
    slide.ole_objects_xml = {frame(3, R"(r:id="rId2")")};
    const RelationshipRemap remap = build_relationship_remap(slide, 1);
    EXPECT_TRUE(remap.block_rels.empty());
    EXPECT_TRUE(remap.rels_xml.empty());
}

OriginShape frame_origin(std::optional<std::uint32_t> z, std::optional<std::uint32_t> group = std::nullopt) {
    OriginShape origin;
    origin.kind = "graphicFrame";
    origin.z = z;
    origin.pai = group;
    return origin;
}

TEST(WriterBlockPlaces, AnchorsAndFlushes) {
    Slide slide;
    slide.origin_shapes[3] = frame_origin(5);
    slide.origin_shapes[4] = frame_origin(1);
    slide.origin_shapes[5] = frame_origin(2, 9);
    slide.origin_shapes[6] = frame_origin(std::nullopt);
    slide.origin_shapes[7] = frame_origin(5);
    slide.ole_objects_xml = {frame(3), frame(6), frame(4), frame(5)};
    slide.diagram_frames_xml = {frame(7), frame(8)};
    auto blocks = sorted_preserved_blocks(slide);
    std::vector<std::string> order;
    for (const auto& b : blocks) order.push_back(std::to_string(b.z) + (b.is_ole ? "o" : "s"));
    EXPECT_EQ(order, (std::vector<std::string>{"1o", "2o", "5o", "5s", "4294967295o", "4294967295s"}));
    EXPECT_EQ(blocks[1].anchor, PreservedBlock::Anchor::InGroup);
    EXPECT_EQ(blocks[1].group_id, 9u);
    EXPECT_EQ(blocks[4].anchor, PreservedBlock::Anchor::TopLevel);
    const std::string quoted = R"(<p:cNvPr name="a>b" id="5"/>)";
    const FragmentOriginKey key = fragment_origin_key(quoted, false, slide.origin_shapes);
    EXPECT_EQ(key.parent, 9u);
    EXPECT_EQ(key.z, 2u);
    EXPECT_EQ(key.fragment, quoted);
    EXPECT_FALSE(key.first_list);
    EXPECT_EQ(fragment_origin_key(R"(<p:cNvPr id="6"/>)", true, slide.origin_shapes).z, unknown_block_z);

    const RelationshipRemap remap;
    std::string out;
    flush_preserved_blocks(blocks, out, std::nullopt, 3, remap);
    EXPECT_EQ(out, frame(4));  // the block at z 2 belongs to group 9
    flush_preserved_blocks(blocks, out, 8, 10, remap);
    EXPECT_EQ(out, frame(4));
    flush_preserved_blocks(blocks, out, 9, 10, remap);
    EXPECT_EQ(out, frame(4) + frame(5));
    flush_preserved_blocks(blocks, out, std::nullopt, 6, remap);
    EXPECT_EQ(out, frame(4) + frame(5) + frame(3) + frame(7));
    flush_preserved_blocks(blocks, out, std::nullopt, 6, remap);  // written blocks never come again
    EXPECT_EQ(out, frame(4) + frame(5) + frame(3) + frame(7));
    EXPECT_EQ(blocks[4].anchor, PreservedBlock::Anchor::TopLevel);
}

}  // namespace
}  // namespace ondrel::slides

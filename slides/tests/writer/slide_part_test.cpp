// A model slide as its slide part: skeleton and flags, background, kept raw pieces written or
// dropped, the comment relationship extension, relationship numbering and the kept timing.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/writer/slide_part.hpp"

namespace ondrel::slides {
namespace {

const std::vector<ImageRel> part_no_images;
const std::vector<ChartRel> part_no_charts;
const std::vector<MediaRel> part_no_media;

SlideComment part_comment(bool legacy) {
    SlideComment comment;
    comment.legacy = legacy;
    return comment;
}

struct PartResult {
    SlidePartOutput output;
    std::vector<std::string> warnings;
};

PartResult write_part(const Slide& slide, std::uint64_t first_free = 2) {
    FidelityScope scope;
    PartResult result;
    result.output = write_slide_part(slide, SlideRelLists{part_no_images, part_no_charts, part_no_media}, first_free, 3);
    for (const auto& warning : scope.take_fidelity_report()) result.warnings.push_back(warning.kind);
    return result;
}

// The text between two markers of the part ("" for its end).
std::string between(const std::string& xml, std::string_view from, std::string_view to) {
    const std::size_t start = xml.find(from);
    if (start == std::string::npos) return "<missing " + std::string(from) + ">";
    const std::size_t body = start + from.size();
    const std::size_t end = to.empty() ? xml.size() : xml.find(to, body);
    return end == std::string::npos ? "<missing " + std::string(to) + ">" : xml.substr(body, end - body);
}

constexpr std::string_view part_tree =
    R"(<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>)"
    R"(<a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr></p:spTree>)";
constexpr std::string_view part_default_clr_map = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";
constexpr std::string_view part_comment_ext =
    R"(<p:ext uri="{6950BFC3-D8DA-4A85-94F7-54DA5524770B}"><p188:commentRel)"
    R"( xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main" r:id="rIdOndrelComments"/></p:ext>)";

TEST(WriterSlidePart, PlainSlideAndFlags) {
    const std::string root =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
        R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
    EXPECT_EQ(write_part(Slide{}).output.xml,
              root + "><p:cSld>" + std::string(part_tree) + "</p:cSld>" + std::string(part_default_clr_map) + "</p:sld>");

    Slide flagged;
    flagged.hidden = true;
    flagged.master_shapes_hidden = true;
    flagged.transition_xml = R"(<p:transition xmlns:p14="urn:p14" p14:dur="10"><p:fade/></p:transition>)";
    const std::string xml = write_part(flagged).output.xml;
    EXPECT_TRUE(xml.starts_with(root + R"( show="0" showMasterSp="0"><p:cSld>)")) << xml;
    EXPECT_EQ(between(xml, part_default_clr_map, "</p:sld>"), *flagged.transition_xml);

    Slide undeclared;
    undeclared.ext_lst_xml = R"(<p:extLst><p:ext uri="{X}"><a14:m/></p:ext></p:extLst>)";
    undeclared.root_ns_decls = {{"a14", "urn:a14&x"}};
    EXPECT_TRUE(write_part(undeclared).output.xml.starts_with(root + R"( xmlns:a14="urn:a14&amp;x"><p:cSld>)"));
}

TEST(WriterSlidePart, Backgrounds) {
    const std::pair<std::optional<SlideBackground>, std::string> cases[] = {
        {std::nullopt, ""},
        {SlideBackground{SlideBackground::SolidFill{"#1f4e79"}},
         R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="1F4E79"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)"},
        {SlideBackground{SlideBackground::SolidFill{"1F4E7"}}, ""},
        {SlideBackground{SlideBackground::SolidFill{"1F4E7G"}}, ""},
        {SlideBackground{SlideBackground::Raw{R"(<p:bg><p:bgRef idx="1001"/></p:bg>)"}}, R"(<p:bg><p:bgRef idx="1001"/></p:bg>)"},
        {SlideBackground{SlideBackground::Raw{"<p:bg/><p:bg/>"}}, ""},
    };
    for (const auto& [background, expected] : cases) {
        Slide slide;
        slide.background = background;
        EXPECT_EQ(between(write_part(slide).output.xml, "<p:cSld>", "<p:spTree>"), expected) << expected;
    }
}

TEST(WriterSlidePart, KeptPiecesWrittenOrDropped) {
    const std::string plain_ext = R"(<p:extLst><p:ext uri="{X}"><p14:creationId xmlns:p14="urn:p14" val="1"/></p:ext></p:extLst>)";
    const std::string linked_ext = R"(<p:extLst><p:ext uri="{Y}"><a:blip r:embed="rId3"/></p:ext></p:extLst>)";
    struct Case {
        std::string name;
        Slide slide;
        std::string csld_tail;  // between the tree and the end of p:cSld
        std::string clr_map;
        std::string after_timing;  // the extension list
        std::vector<std::string> warnings;
    };
    std::vector<Case> cases;
    {
        Slide slide;
        slide.csld_cust_data_xml = R"(<p:custDataLst><p:tags r:id="rId4"/></p:custDataLst>)";
        slide.csld_ext_lst_xml = plain_ext;
        slide.clr_map_ovr_xml = R"(<p:clrMapOvr><a:overrideClrMapping bg1="dk1"/></p:clrMapOvr>)";
        slide.ext_lst_xml = plain_ext;
        cases.push_back({"kept as stored", slide, *slide.csld_cust_data_xml + plain_ext, *slide.clr_map_ovr_xml,
                         plain_ext, {}});
    }
    {
        Slide slide;
        slide.csld_ext_lst_xml = linked_ext;
        slide.clr_map_ovr_xml = R"(<p:clrMapOvr r:id="rId2"><a:masterClrMapping/></p:clrMapOvr>)";
        slide.ext_lst_xml = linked_ext;
        cases.push_back({"relationships of the opened part", slide, "", std::string(part_default_clr_map), "",
                         {"pptx_ext_lst_do_csld_com_rel_descartado", "pptx_clr_map_ovr_com_rel_descartado",
                          "pptx_ext_lst_do_slide_com_rel_descartado"}});
    }
    {
        Slide slide;
        slide.csld_ext_lst_xml = plain_ext + plain_ext;
        slide.clr_map_ovr_xml = "<p:clrMapOvr/><p:clrMapOvr/>";
        slide.ext_lst_xml = "<p:ext/>";
        cases.push_back({"not one element of the name", slide, "", std::string(part_default_clr_map), "", {}});
    }
    {
        Slide slide;
        slide.comments = {part_comment(true)};
        cases.push_back({"legacy comments only", slide, "", std::string(part_default_clr_map), "", {}});
        slide.comments.push_back(part_comment(false));
        cases.push_back({"a modern comment", slide, "", std::string(part_default_clr_map),
                         "<p:extLst>" + std::string(part_comment_ext) + "</p:extLst>", {}});
        slide.ext_lst_xml = R"(<p:extLst><p:ext uri="{X}"/></p:extLst>)";
        cases.push_back({"comment in the kept list", slide, "", std::string(part_default_clr_map),
                         R"(<p:extLst><p:ext uri="{X}"/>)" + std::string(part_comment_ext) + "</p:extLst>", {}});
        slide.ext_lst_xml = linked_ext;
        cases.push_back({"comment in a fresh list", slide, "", std::string(part_default_clr_map),
                         "<p:extLst>" + std::string(part_comment_ext) + "</p:extLst>",
                         {"pptx_ext_lst_do_slide_com_rel_descartado"}});
    }
    {
        Slide slide;
        slide.comments_part_xml = "<p188:cmLst/>";
        slide.ext_lst_xml = "<p:extLst/>";
        cases.push_back({"comments part and an empty list", slide, "", std::string(part_default_clr_map),
                         "<p:extLst>" + std::string(part_comment_ext) + "</p:extLst>", {}});
    }
    for (const Case& c : cases) {
        const PartResult result = write_part(c.slide);
        const std::string& xml = result.output.xml;
        EXPECT_EQ(between(xml, "</p:spTree>", "</p:cSld>"), c.csld_tail) << c.name;
        EXPECT_EQ(between(xml, "</p:cSld>", "</p:sld>"), c.clr_map + c.after_timing) << c.name;
        EXPECT_EQ(result.warnings, c.warnings) << c.name;
    }
}

TEST(WriterSlidePart, RelationshipsAndTiming) {
    Slide slide;
    slide.raw_rels_xml =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId2" Type="http://x/oleObject" Target="../embeddings/o.bin"/></Relationships>)";
    slide.ole_objects_xml = {R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="3" name="o"/></p:nvGraphicFramePr>)"
                             R"(<p:oleObj r:id="rId2"/></p:graphicFrame>)"};
    slide.origin_shapes[7].kind = "sp";
    Shape::Text text;
    text.source_id = 7;
    text.hyperlink = Hyperlink{Hyperlink::Url{"https://example.org/", std::nullopt}};
    slide.shapes = {Shape{text}};
    slide.timing_xml = R"(<p:timing><p:tnLst><p:par><p:cTn id="1"><p:tgtEl><p:spTgt spid="7"/><p:spTgt spid="3"/>)"
                       R"(</p:tgtEl></p:cTn></p:par></p:tnLst></p:timing>)";
    const PartResult kept = write_part(slide, 5);
    // The block's relationship first, then the link's.
    ASSERT_EQ(kept.output.block_rels.size(), 1u);
    EXPECT_EQ(kept.output.block_rels[0].id, "rId5");
    EXPECT_EQ(kept.output.block_rels[0].target, "../embeddings/o.bin");
    ASSERT_EQ(kept.output.hyperlink_rels.size(), 1u);
    EXPECT_EQ(kept.output.hyperlink_rels[0].id, "rId6");
    EXPECT_NE(kept.output.xml.find(R"(<p:oleObj r:id="rId5"/>)"), std::string::npos);
    // Nothing moved: the timing is written byte for byte.
    EXPECT_EQ(between(kept.output.xml, part_default_clr_map, "</p:sld>"), *slide.timing_xml);
    EXPECT_TRUE(kept.warnings.empty());

    // The block is gone; the timing holds no effect node of it, so only effect nodes would follow
    // the shapes and the kept text stays as it was.
    slide.raw_rels_xml.reset();
    const PartResult dropped = write_part(slide, 5);
    EXPECT_EQ(between(dropped.output.xml, part_default_clr_map, "</p:sld>"), *slide.timing_xml);
    EXPECT_EQ(dropped.warnings, (std::vector<std::string>{"pptx_ole_do_slide_com_rel_descartado"}));
    EXPECT_TRUE(dropped.output.block_rels.empty());
    EXPECT_EQ(dropped.output.hyperlink_rels[0].id, "rId5");
}

}  // namespace
}  // namespace ondrel::slides

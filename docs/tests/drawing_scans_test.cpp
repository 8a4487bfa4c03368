#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::preservation {
namespace {

std::string inline_picture(std::string_view rid, std::string_view docpr_attrs = "", std::string_view extras = "") {
    return "<w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"20\"/><wp:docPr id=\"1\" name=\"p\"" + std::string(docpr_attrs) +
           "/><a:graphic><pic:pic><pic:blipFill><a:blip r:embed=\"" + std::string(rid) + "\"/>" + std::string(extras) +
           "</pic:blipFill></pic:pic></a:graphic></wp:inline></w:drawing>";
}

std::string anchored_picture(std::string_view rid, std::string_view anchor_attrs, std::string_view inside) {
    return "<w:drawing><wp:anchor" + std::string(anchor_attrs) + "><wp:extent cx=\"+5\" cy=\"7\"/>" + std::string(inside) +
           "<wp:docPr id=\"2\" name=\"a\"/><a:blip r:embed=\"" + std::string(rid) + "\"/></wp:anchor></w:drawing>";
}

std::string story(std::string_view paragraphs) { return "<w:body>" + std::string(paragraphs) + "</w:body>"; }
std::string para(std::string_view inner) { return "<w:p>" + std::string(inner) + "</w:p>"; }
std::string run(std::string_view inner) { return "<w:r>" + std::string(inner) + "</w:r>"; }
std::string text(std::string_view t) { return run("<w:t>" + std::string(t) + "</w:t>"); }

TEST(DrawingScans, AltTextAndDecorativeMark) {
    struct Case {
        std::string docpr;
        DocPrAltText expected;
    };
    const std::string ext = "<a:extLst><a:ext uri=\"x\"><adec:decorative val=\"";
    const std::vector<Case> cases = {
        {"<wp:docPr id=\"1\" descr=\"&lt;b&gt;\"/>", {"<b>", false}},
        {"<wp:docPr descr=\"   \" title=\"T\"/>", {"T", false}},
        {"<wp:docPr descr=\" \" title=\"\"/>", {std::nullopt, false}},
        {"<wp:docPr id=\"1\">" + ext + "1\"/></a:ext></a:extLst></wp:docPr>", {std::nullopt, true}},
        {"<wp:docPr id=\"1\">" + ext + "true\"/></a:ext></a:extLst></wp:docPr>", {std::nullopt, true}},
        {"<wp:docPr id=\"1\">" + ext + "0\"/></a:ext></a:extLst></wp:docPr>", {std::nullopt, false}},
        {"<wp:docPr id=\"1\"><:decorative val=\"1\"/></wp:docPr>", {std::nullopt, false}},
        {"<wp:docPr id=\"1\">", {std::nullopt, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_docpr_alt_text("<w:drawing>" + c.docpr), c.expected) << c.docpr;
}

TEST(DrawingScans, ExtentPlacementAndWrap) {
    EXPECT_EQ(read_extent("<wp:extent cx=\"+5\" cy=\"6\"/>"), (std::pair<std::uint32_t, std::uint32_t>{5, 6}));
    for (const std::string bad : {"cx=\"-5\" cy=\"6\"", "cx=\"\" cy=\"6\"", "cx=\"4294967296\" cy=\"6\"", "cy=\"6\""}) {
        EXPECT_FALSE(read_extent("<wp:extent " + bad + "/>")) << bad;
    }
    const std::string placed = anchored_picture(
        "rId1", " behindDoc=\"true\" distL=\"-3\" distR=\"+4\" distT=\"x\"",
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset> 120 </wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:align>top</wp:align><wp:posOffset a=\"1\">5</wp:posOffset></wp:positionV>"
        "<wp:wrapNone/>");
    const AnchorPlacement place = read_anchor_position(placed);
    EXPECT_EQ(place.pos_h_offset_emu, 120);
    EXPECT_EQ(place.pos_v_offset_emu, std::nullopt);
    EXPECT_EQ(place.rel_from_h, "page");
    EXPECT_EQ(place.align_v, "top");
    EXPECT_EQ(place.behind_doc, true);
    EXPECT_EQ(place.dist_l_emu, -3);
    EXPECT_EQ(place.dist_r_emu, 4);
    EXPECT_EQ(place.dist_t_emu, std::nullopt);
    EXPECT_EQ(read_anchor_position(inline_picture("rId1")), AnchorPlacement{});

    const std::vector<std::pair<std::string, AnchorWrap>> wraps = {
        {inline_picture("rId1"), AnchorWrap::InFront},
        {anchored_picture("r", " behindDoc=\"1\"", "<wp:wrapNone/>"), AnchorWrap::Behind},
        {anchored_picture("r", " behindDoc=\"0\"", "<wp:wrapNone/>"), AnchorWrap::InFront},
        {anchored_picture("r", "", "<wp:wrapSquare/><wp:wrapTopAndBottom/>"), AnchorWrap::TopAndBottom},
        {anchored_picture("r", "", "<wp:wrapThrough/>"), AnchorWrap::Tight},
        {anchored_picture("r", "", "<wp:wrapSquareX/>"), AnchorWrap::InFront},
    };
    for (const auto& [drawing, wrap] : wraps) EXPECT_EQ(read_anchor_wrap(drawing), wrap) << drawing;
}

TEST(DrawingScans, PictureExtrasAndKinds) {
    const std::vector<std::pair<std::string, bool>> extras = {
        {"<a:prstGeom prst=\"rect\"/>", false}, {"<a:prstGeom prst=\"ellipse\"/>", true}, {"<a:srcRect/>", false},
        {"<a:srcRect t=\"5\"/>", true},         {"<a:ln w=\"1\"/>", true},                 {"<a:lnX/>", false},
    };
    for (const auto& [inside, expected] : extras) {
        EXPECT_EQ(picture_has_crop_outline_or_shape(inline_picture("r", "", inside)), expected) << inside;
    }
    EXPECT_TRUE(drawing_has_picture_extras(inline_picture("r", " title=\"t\"")));
    const std::vector<std::pair<std::string, RawXmlKind>> kinds = {
        {anchored_picture("r", "", "<c:chart r:id=\"rId9\"/>"), RawXmlKind::Chart},
        {"<w:drawing><dgm:relIds/></w:drawing>", RawXmlKind::SmartArt},
        {"<w:drawing><wps:wsp/></w:drawing>", RawXmlKind::Shape},
        {anchored_picture("r", "", ""), RawXmlKind::AnchoredImage},
        {inline_picture("r", " descr=\"d\""), RawXmlKind::AnchoredImage},
        {inline_picture("r"), RawXmlKind::Unknown},
    };
    for (const auto& [drawing, kind] : kinds) EXPECT_EQ(raw_drawing_kind(drawing), kind) << drawing;
}

TEST(DrawingScans, RawDrawingsOfAPart) {
    const RelIdSet known = {"rIdK"};
    const std::string cropped = inline_picture("rIdK", "", "<a:srcRect l=\"1\"/>");
    const std::string text_box = "<w:txbxContent>" + para(run(anchored_picture("rIdK", "", ""))) + "</w:txbxContent>";
    const std::string body = story(para(run(inline_picture("rIdK"))) +                // 0: read by the structured read
                                   para(run(inline_picture("rIdX"))) +                // 1: unknown id, kept
                                   para(text("a") + run(cropped) + text("b")) +       // 2: decorated, between texts
                                   para(run(cropped)) +                              // 3: no text around it
                                   para(run(text_box)) +                              // 4: a text box paragraph
                                   para(text("c") + run(anchored_picture("rIdK", "", "")))  // 5: anchored
    );
    const auto found = scan_raw_drawings(body, known);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].paragraph_index, 1u);
    EXPECT_EQ(found[0].kind, RawXmlKind::Unknown);
    EXPECT_EQ(found[1].paragraph_index, 2u);
    EXPECT_EQ(found[1].kind, RawXmlKind::AnchoredImage);
    EXPECT_EQ(found[1].run_position, (RunPosition{1, 3}));
    EXPECT_EQ(found[2].paragraph_index, 3u);
    EXPECT_EQ(found[2].run_position, std::nullopt);
    EXPECT_EQ(found[3].paragraph_index, 5u);
    EXPECT_EQ(found[3].run_position, std::nullopt);
    // With no known ids even the plain picture is kept.
    EXPECT_EQ(scan_raw_drawings(story(para(run(inline_picture("rIdK")))), {}).size(), 1u);

    // Breaks split runs into model runs: a break, then a run for each segment with text.
    EXPECT_EQ(model_run_offsets(para(run("<w:t>a</w:t><w:br/><w:t>b</w:t><w:br/>") + text("c"))),
              (std::vector<std::uint64_t>{0, 4, 5}));
    EXPECT_EQ(run_break_segments(run("<w:t></w:t><w:br/><w:tab/>")), (std::vector<bool>{true, false}));
}

TEST(DrawingScans, AltTextsByRelationshipAgreeOrAreLeftOut) {
    const std::string a = inline_picture("rId1", " descr=\"Gato\"");
    const std::string b = inline_picture("rId1", " descr=\"Gato\"");
    const std::string c = inline_picture("rId2", " descr=\"Um\"");
    const std::string d = inline_picture("rId2", " descr=\"Outro\"");
    const std::string e = inline_picture("rId2", " descr=\"Um\"");
    const auto found = image_alt_texts_by_rel_id(story(para(run(a) + run(b) + run(c) + run(d) + run(e))), {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at("rId1"), (DocPrAltText{"Gato", false}));
    // A left-out drawing does not vote.
    const auto without = image_alt_texts_by_rel_id(story(para(run(c) + run(d))), {d});
    EXPECT_EQ(without.at("rId2").alt, "Um");
    EXPECT_TRUE(image_alt_texts_by_rel_id("<w:body>\xFF<wp:docPr", {}).empty());
}

TEST(DrawingScans, AltTextWrittenBack) {
    const std::string drawing = "<w:drawing><wp:docPr id=\"1\" xdescr=\"k\" descr=\"velho\" name=\"n\"/></w:drawing>";
    EXPECT_EQ(reinject_image_alt_text(drawing, "A & B", false),
              "<w:drawing><wp:docPr id=\"1\" xdescr=\"k\" name=\"n\" descr=\"A &amp; B\"/></w:drawing>");
    EXPECT_EQ(reinject_image_alt_text(drawing, std::nullopt, false),
              "<w:drawing><wp:docPr id=\"1\" xdescr=\"k\" name=\"n\"/></w:drawing>");
    const std::string marked = reinject_image_alt_text(drawing, "x", true);
    // Reading takes the first attribute ending in descr, as written by other producers too.
    EXPECT_EQ(read_docpr_alt_text(marked), (DocPrAltText{"k", true}));
    EXPECT_NE(marked.find("</a:extLst></wp:docPr>"), std::string::npos);
    // Unmarking removes the extension and the list it leaves empty; another extension stays.
    EXPECT_EQ(reinject_image_alt_text(marked, "x", false),
              "<w:drawing><wp:docPr id=\"1\" xdescr=\"k\" name=\"n\" descr=\"x\"/></w:drawing>");
    const std::string other = "<w:drawing><wp:docPr id=\"1\"><a:extLst><a:ext uri=\"{O}\"/></a:extLst></wp:docPr></w:drawing>";
    const std::string both = reinject_image_alt_text(other, std::nullopt, true);
    EXPECT_NE(both.find("<a:ext uri=\"{O}\"/><a:ext uri=\"{C183D7F6"), std::string::npos) << both;
    EXPECT_EQ(reinject_image_alt_text(both, std::nullopt, false), other);
    EXPECT_EQ(reinject_image_alt_text("<w:drawing><wp:docPr id=\"1\">", "x", true), "<w:drawing><wp:docPr id=\"1\">");
}

}  // namespace
}  // namespace ondrel::docs::preservation

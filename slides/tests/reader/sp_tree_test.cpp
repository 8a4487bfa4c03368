// The shape-tree walk over small slide parts: root flags and slide-level captures, text bodies,
// the raw-shape decision at </p:sp>, and the failures that must end the read (with hostile
// nesting and sizes ending fast).
#include <gtest/gtest.h>

#include <chrono>

#include "slides/reader/sp_tree.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::slide_with;
using test::sp_with;

SpTreeRead read_ok(const std::string& xml, const SpTreeContext& context = {}) {
    auto read = parse_sp_tree(xml, context);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error());
    return read ? std::move(*read) : SpTreeRead{};
}

const Shape::Text& only_text(const SpTreeRead& read) {
    static const Shape::Text none;
    EXPECT_EQ(read.shapes.size(), 1u);
    if (read.shapes.size() != 1) return none;
    const auto* text = std::get_if<Shape::Text>(&read.shapes[0].value);
    EXPECT_NE(text, nullptr);
    return text ? *text : none;
}

TEST(SpTree, RootFlagsAndEmptyTree) {
    const auto plain = read_ok(slide_with(""));
    EXPECT_TRUE(plain.shapes.empty());
    EXPECT_FALSE(plain.hidden);
    EXPECT_TRUE(plain.show_master_shapes && plain.show_master_placeholder_anim);
    EXPECT_FALSE(plain.transition_xml || plain.timing_xml || plain.background_xml || plain.ext_lst_xml ||
                 plain.csld_ext_lst_xml || plain.clr_map_ovr_xml);
    EXPECT_EQ(plain.root_ns_decls.size(), 3u);

    const auto flagged = read_ok(R"(<p:sld xmlns:p="urn:p" show="false" showMasterSp="0" showMasterPhAnim="false"></p:sld>)");
    EXPECT_TRUE(flagged.hidden);
    EXPECT_FALSE(flagged.show_master_shapes || flagged.show_master_placeholder_anim);
    EXPECT_FALSE(read_ok(R"(<p:sld xmlns:p="urn:p" show="1"/>)").hidden);

    const auto layout = read_ok(R"(<p:sldLayout xmlns:p="urn:p" show="0"><p:cSld><p:spTree/></p:cSld></p:sldLayout>)");
    EXPECT_TRUE(layout.root_ns_decls.empty());
    EXPECT_FALSE(layout.hidden);
}

TEST(SpTree, SlideLevelCaptures) {
    const std::string bg = R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)";
    const std::string xml = R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld>)" + bg +
                            R"(<p:spTree></p:spTree><p:extLst><p:ext uri="c"/></p:extLst></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>)"
                            R"(<p:transition spd='slow'><p:fade/></p:transition><p:timing><!-- c --><p:tnLst a="x &amp; y"/></p:timing>)"
                            R"(<p:extLst><p:ext uri="s1"/></p:extLst><p:extLst><p:ext uri="s2"/></p:extLst></p:sld>)";
    const auto read = read_ok(xml);
    EXPECT_EQ(read.background_xml, bg);
    EXPECT_EQ(read.csld_ext_lst_xml, R"(<p:extLst><p:ext uri="c"/></p:extLst>)");
    EXPECT_EQ(read.clr_map_ovr_xml, "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>");
    EXPECT_EQ(read.transition_xml, R"(<p:transition spd="slow"><p:fade/></p:transition>)");
    EXPECT_EQ(read.timing_xml, R"(<p:timing><p:tnLst a="x &amp; y"/></p:timing>)");
    EXPECT_EQ(read.ext_lst_xml, R"(<p:extLst><p:ext uri="s1"/></p:extLst>)");

    const auto nvpr_ext = read_ok(slide_with(sp_with("", "", R"(<p:extLst><p:ext uri="n"/></p:extLst>)")));
    EXPECT_FALSE(nvpr_ext.ext_lst_xml || nvpr_ext.csld_ext_lst_xml);

    const auto alternate = read_ok(slide_with(
        "", R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="p14"><p:transition><p:choice/></p:transition></mc:Choice>)"
            R"(<mc:Fallback><p:transition><p:fallback/></p:transition></mc:Fallback></mc:AlternateContent>)"));
    EXPECT_EQ(alternate.transition_xml, "<p:transition><p:fallback/></p:transition>");
}

TEST(SpTree, BytesThatAreNotUtf8) {
    const std::string xml = R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld><p:bg>)" "\xff" "</p:bg><p:spTree>" +
                            sp_with("", "<a:p><a:r><a:t>a\xff" "b</a:t></a:r></a:p>") + "</p:spTree></p:cSld></p:sld>";
    const auto read = read_ok(xml);
    EXPECT_FALSE(read.background_xml) << "a capture that is not UTF-8 is dropped";
    const auto& text = only_text(read);
    ASSERT_EQ(text.paragraphs.size(), 1u);
    EXPECT_EQ(text.paragraphs[0].runs.at(0).text, "a\uFFFDb") << "the walk goes on, the text repaired";
}

TEST(SpTree, CapturingACaptureGivesItBack) {
    const std::string xml = R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld><p:bg a='1'><!--x--><![CDATA[y]]>t &amp; &#233;</p:bg>)"
                            R"(<p:spTree>)" +
                            sp_with(R"(<a:ln w='9'><a:ln/><a:prstDash val="dash"/></a:ln>)", "") +
                            R"(</p:spTree></p:cSld><p:clrMapOvr><?pi x?><a:x/></p:clrMapOvr>)"
                            R"(<p:transition/><p:timing><p:tn id='1'/></p:timing><p:extLst><p:ext/></p:extLst></p:sld>)";
    const auto first = read_ok(xml);
    ASSERT_TRUE(first.background_xml && first.clr_map_ovr_xml && first.transition_xml && first.timing_xml && first.ext_lst_xml);
    const auto* raw = std::get_if<Shape::CustomGeometry>(&first.shapes.at(0).value);
    ASSERT_NE(raw, nullptr);
    const std::string again_xml = R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld>)" + *first.background_xml + "<p:spTree>" +
                                  raw->raw_xml + "</p:spTree></p:cSld>" + *first.clr_map_ovr_xml + *first.transition_xml +
                                  *first.timing_xml + *first.ext_lst_xml + "</p:sld>";
    const auto again = read_ok(again_xml);
    EXPECT_EQ(again.background_xml, first.background_xml);
    EXPECT_EQ(again.clr_map_ovr_xml, first.clr_map_ovr_xml);
    EXPECT_EQ(again.transition_xml, first.transition_xml);
    EXPECT_EQ(again.timing_xml, first.timing_xml);
    EXPECT_EQ(again.ext_lst_xml, first.ext_lst_xml);
    EXPECT_EQ(again.shapes, first.shapes);
    EXPECT_EQ(first.background_xml, R"(<p:bg a="1">t &amp; &#233;</p:bg>)");
}

TEST(SpTree, ParagraphsRunsAndFields) {
    ThemeColors colors;
    colors.scheme = {{"accent1", "4472C4"}};
    const std::string body =
        R"(<a:p><a:pPr lvl="1" algn="ctr"><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPts val="600"></a:spcPts></a:spcBef>)"
        R"(<a:buClr><a:srgbClr val="00FF00"/></a:buClr><a:buChar char="&#8226;"/><a:tabLst/></a:pPr>)"
        R"(<a:r><a:rPr b="1" lang="pt-BR"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:latin typeface="Arial"/></a:rPr><a:t>&#225; &amp; b</a:t></a:r>)"
        R"(<a:br><a:rPr i="1"/></a:br>)"
        R"(<a:r><a:rPr><a:effectLst/><a:highlight><a:srgbClr val="FFFF00"/></a:highlight><a:solidFill><a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr></a:solidFill><a:hlinkClick r:id="rId7"/></a:rPr><a:t>x</a:t></a:r>)"
        R"(<a:fld id="{F1}" type="slidenum"><a:t>3</a:t></a:fld>)"
        R"(<a:endParaRPr lang="en"><a:hlinkClick r:id="rId8"/></a:endParaRPr></a:p>)"
        R"(<a:p><a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr><a:r><a:t>2</a:t></a:r></a:p><a:t>stray</a:t>)";
    SpTreeContext context;
    context.colors = colors;
    const auto read = read_ok(slide_with(sp_with("", body)), context);
    const auto& text = only_text(read);
    ASSERT_EQ(text.paragraphs.size(), 2u);
    const auto& p = text.paragraphs[0];
    EXPECT_EQ(p.indent_level, 1);
    EXPECT_EQ(p.align, "ctr");
    EXPECT_EQ(p.line_spacing, SpacingValue{SpacingValue::Percent{90000}});
    EXPECT_EQ(p.space_before, SpacingValue{SpacingValue::Points{600}});
    EXPECT_EQ(p.bullet_style, BulletStyle{BulletStyle::Char{"\u2022"}});
    EXPECT_EQ(p.ppr_bu_extras_xml, R"(<a:buClr><a:srgbClr val="00FF00"/></a:buClr>)");
    EXPECT_EQ(p.ppr_extra_children_xml, "<a:tabLst/>");
    EXPECT_EQ(p.end_para_rpr_xml, R"(<a:endParaRPr lang="en"/>)");
    ASSERT_EQ(p.runs.size(), 4u);
    EXPECT_EQ(p.runs[0].text, "\u00e1 & b");
    EXPECT_TRUE(p.runs[0].bold);
    EXPECT_EQ(p.runs[0].color, "FF0000");
    EXPECT_EQ(p.runs[0].font_face, "Arial");
    EXPECT_EQ(p.runs[0].lang, "pt-BR");
    EXPECT_FALSE(p.runs[0].rpr_extra_children_xml);
    EXPECT_TRUE(p.runs[1].line_break);
    EXPECT_TRUE(p.runs[1].italic);
    EXPECT_FALSE(p.runs[0].italic);
    EXPECT_EQ(p.runs[2].highlight, "FFFF00");
    EXPECT_EQ(p.runs[2].rpr_extra_children_xml, "<a:effectLst/>");
    EXPECT_EQ(p.runs[2].color, "2F5597");
    EXPECT_EQ(p.runs[2].hyperlink, (Hyperlink{Hyperlink::Url{"__rid:rId7", std::nullopt}}));
    EXPECT_EQ(p.runs[3].field, (TextField{"{F1}", "slidenum"}));
    EXPECT_EQ(p.runs[3].text, "3");
    EXPECT_EQ(text.paragraphs[1].bullet_style, BulletStyle{BulletStyle::AutoNum{"arabicPeriod"}});
}

TEST(SpTree, LineBreaksAndBodyProperties) {
    const std::string body = R"(<a:p><a:r><a:t>A</a:t></a:r><a:br/><a:br/><a:r><a:t>B</a:t></a:r></a:p>)";
    const std::string sp =
        R"(<p:sp><p:nvSpPr><p:cNvPr id=" 42 "/><p:cNvPr id="7"/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr/>)"
        R"(<p:txBody><a:bodyPr anchor="b" lIns="0"><a:normAutofit fontScale="62500"/><a:prstTxWarp prst="textArchUp"/></a:bodyPr>)" +
        body + "</p:txBody></p:sp>";
    const auto read = read_ok(slide_with(sp));
    const auto& text = only_text(read);
    EXPECT_EQ(text.source_id, 42u);
    EXPECT_EQ(text.placeholder, (Placeholder{PlaceholderType{PlaceholderType::Title{}}, std::nullopt}));
    EXPECT_EQ(text.position.inherited_box, InheritedBox{});
    EXPECT_EQ(text.text_insets, (TextInsets{0, 45720, 91440, 45720}));
    ASSERT_TRUE(text.text_body_props);
    EXPECT_EQ(text.text_body_props->anchor, TextAnchor::Bottom);
    EXPECT_EQ(text.text_body_props->autofit, (AutofitKind{AutofitKind::NormalAutofit{62500u, std::nullopt}}));
    EXPECT_EQ(text.text_warp, "textArchUp");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    const auto& runs = text.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_TRUE(runs[1].line_break && runs[2].line_break);
    EXPECT_EQ(runs[3].text, "B");
}

TEST(SpTree, PositionsInBothForms) {
    const std::string own = R"(<a:xfrm rot="60000" flipV="1"><a:off x="1" y="2"></a:off><a:ext cx="3" cy="4"/></a:xfrm>)";
    const auto read = read_ok(slide_with(sp_with(own, "<a:p/>")));
    const auto& text = only_text(read);
    EXPECT_EQ(text.position.x_emu, 1);
    EXPECT_EQ(text.position.y_emu, 2);
    EXPECT_EQ(text.position.width_emu, 3);
    EXPECT_EQ(text.position.height_emu, 4);
    EXPECT_EQ(text.position.rot_60k, 60000);
    EXPECT_TRUE(text.position.flip_v);
    EXPECT_FALSE(text.position.inherited_box);
    const auto stray = read_ok(slide_with(sp_with("", "", "", "<p:ph/>")));
    EXPECT_FALSE(only_text(stray).placeholder)
        << "ph outside p:nvPr is no placeholder";
}

TEST(SpTree, RawShapeDecision) {
    const std::string rect = R"(<a:prstGeom prst="rect"/>)";
    const std::string solid = R"(<a:solidFill><a:srgbClr val="112233"/></a:solidFill>)";
    const std::string run = "<a:p><a:r><a:t>x</a:t></a:r></a:p>";
    const std::string link = R"(<a:hlinkClick r:id="rId1"/>)";
    struct Case {
        const char* name;
        std::string sp;
        bool raw;
    };
    const Case cases[] = {
        {"filled rectangle with text", sp_with(rect + solid, run), false},
        {"filled rectangle without text", sp_with(rect + solid, "<a:p/>"), true},
        {"filled rectangle with a link", sp_with(rect + solid, "", "", link), false},
        {"ellipse", sp_with(R"(<a:prstGeom prst="ellipse"/>)", run), true},
        {"gradient inside the line", sp_with(R"(<a:ln><a:gradFill/></a:ln>)", run), true},
        {"head end of type none", sp_with(R"(<a:ln><a:headEnd type="none"/></a:ln>)", run), true},
        {"dashed line", sp_with(R"(<a:ln><a:prstDash val="dash"/></a:ln>)", run), true},
        {"scene3d", sp_with("<a:scene3d/>", run), true},
        {"custom geometry", sp_with("<a:custGeom/>", run), true},
        {"prstGeom without prst", sp_with("<a:prstGeom/>", "<a:p/>"), false},
    };
    for (const auto& c : cases) {
        const auto read = read_ok(slide_with(c.sp));
        ASSERT_EQ(read.shapes.size(), 1u) << c.name;
        EXPECT_EQ(std::holds_alternative<Shape::CustomGeometry>(read.shapes[0].value), c.raw) << c.name;
    }

    const auto kept = read_ok(slide_with(sp_with(rect + solid, run)));
    EXPECT_EQ(std::get<Shape::Text>(kept.shapes[0].value).fill, Fill{Fill::Solid{"112233"}});
    EXPECT_EQ(std::get<Shape::Text>(kept.shapes[0].value).raw.fill_xml, solid);

    const std::string placeholder_sp = sp_with("<a:custGeom/>", run, "<p:ph/>");
    const auto raw = read_ok(slide_with(placeholder_sp));
    const auto& geometry = std::get<Shape::CustomGeometry>(raw.shapes[0].value);
    EXPECT_EQ(geometry.raw_xml, placeholder_sp);
    EXPECT_EQ(geometry.position, Position{});
    EXPECT_EQ(geometry.source_id, 2u);
}

TEST(SpTree, FailuresEndTheRead) {
    struct Case {
        const char* name;
        std::string xml;
        std::string message_start;
    };
    const Case cases[] = {
        {"mismatched end tag", slide_with("<p:sp></p:grpSp>"), "leitor XML: "},
        {"inside a capture", R"(<p:sld xmlns:p="urn:p"><p:transition><p:fade></p:transition></p:sld>)", "leitor XML em transition: "},
        {"bad entity in text", slide_with(sp_with("", "<a:p><a:r><a:t>&bogus;</a:t></a:r></a:p>")), "unescape texto: "},
    };
    for (const auto& c : cases) {
        const auto read = parse_sp_tree(c.xml, {});
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_TRUE(read.error().starts_with(c.message_start)) << c.name << ": " << read.error();
    }
    EXPECT_TRUE(parse_sp_tree(slide_with("<a:p><a:t>&bogus;</a:t></a:p>"), {})) << "text outside a run is not read";
}

std::string nested_groups(std::size_t levels) {
    std::string xml;
    for (std::size_t i = 0; i < levels; ++i) xml += "<p:grpSp>";
    xml += sp_with("", "<a:p/>");
    for (std::size_t i = 0; i < levels; ++i) xml += "</p:grpSp>";
    return slide_with(xml);
}

TEST(SpTree, GroupDepthBudget) {
    EXPECT_TRUE(parse_sp_tree(nested_groups(max_group_depth), {}).has_value());
    const auto too_deep = parse_sp_tree(nested_groups(max_group_depth + 1), {});
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error(), group_depth_marker);
    EXPECT_EQ(map_shape_tree_error("ppt/slides/slide1.xml", too_deep.error()).message(),
              "Profundidade máxima de grupos excedida (32 níveis). Arquivo possivelmente malformado.");
    EXPECT_EQ(map_shape_tree_error("ppt/slides/slide2.xml", "leitor XML: x"),
              (PptxReadError{PptxReadError::Xml{"ppt/slides/slide2.xml", "leitor XML: x"}}));

    SpTreeContext nested;
    nested.nesting_used = max_group_depth - 1;
    EXPECT_FALSE(parse_sp_tree(nested_groups(2), nested).has_value()) << "recursive reads share one budget";
    nested.nesting_used = max_group_depth;
    EXPECT_EQ(parse_shape_fragment("<a:p/>", nested), std::unexpected(std::string(group_depth_marker)));
}

TEST(SpTree, HostileInputsEndFast) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(parse_sp_tree(nested_groups(10000), {}).error(), group_depth_marker);

    std::string alternate;
    for (int i = 0; i < 200; ++i) alternate += R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="p14">)";
    alternate += sp_with("", "<a:p><a:r><a:t>deep</a:t></a:r></a:p>");
    for (int i = 0; i < 200; ++i) alternate += "</mc:Choice></mc:AlternateContent>";
    EXPECT_TRUE(parse_sp_tree(slide_with(alternate), {}).has_value());

    const std::string huge(1 << 20, 'x');
    const auto big = parse_sp_tree(slide_with(sp_with("", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", "", "") +
                                              R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name=")" + huge + R"("/></p:nvSpPr>)" +
                                              R"(<p:spPr><a:custGeom/></p:spPr></p:sp>)"),
                                   {});
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->shapes.size(), 2u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(SpTree, ShapeFragments) {
    EXPECT_EQ(parse_shape_fragment("<a:bodyPr/><a:p><a:r><a:t>1</a:t></a:r></a:p><a:p/>", {})->size(), 2u);
    EXPECT_TRUE(parse_shape_fragment("<a:p></a:r>", {})->empty());
}

}  // namespace
}  // namespace ondrel::slides

// Text, preset and picture elements of written slides: the transform skip rule, body
// properties, fills and alphas, blips, SVG alternatives and media extension lists.
#include <gtest/gtest.h>

#include "slides/reader/sp_tree.hpp"
#include "slides/writer/shape_elements.hpp"

namespace ondrel::slides {
namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string text_xml(const Shape::Text& shape) {
    HyperlinkCollector collector;
    std::string out;
    write_text_shape(out, 4, shape, collector);
    return out;
}

std::string geometric_xml(const Shape::Geometric& shape) {
    HyperlinkCollector collector;
    std::string out;
    write_geometric_shape(out, 5, shape, collector);
    return out;
}

TEST(WriterShapeElements, TransformSkipRule) {
    Shape::Text text;
    text.position = {10, 20, 30, 40, 0, false, false, InheritedBox{10, 20, 30, 40}};
    EXPECT_FALSE(contains(text_xml(text), "<a:xfrm"));
    struct Change {
        const char* what;
        void (*apply)(Position&);
    };
    const Change changes[] = {
        {"moved", [](Position& p) { p.x_emu += 1; }},
        {"taller", [](Position& p) { p.height_emu += 1; }},
        {"rotated", [](Position& p) { p.rot_60k = 60000; }},
        {"flipped", [](Position& p) { p.flip_v = true; }},
        {"no inherited box", [](Position& p) { p.inherited_box.reset(); }},
    };
    for (const auto& c : changes) {
        Shape::Text changed = text;
        c.apply(changed.position);
        EXPECT_TRUE(contains(text_xml(changed), "<a:xfrm")) << c.what;
    }
}

TEST(WriterShapeElements, TextShape) {
    Shape::Text empty;
    empty.position = {1, 2, 3, 4, 0, false, false, std::nullopt};
    EXPECT_EQ(text_xml(empty),
              R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="TextBox 4"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
              R"(<p:spPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm>)"
              R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>)"
              R"(<p:txBody><a:bodyPr wrap="square" rtlCol="0"/><a:lstStyle/><a:p/></p:txBody></p:sp>)");

    struct Case {
        const char* what;
        void (*apply)(Shape::Text&);
        std::string expected_part;
    };
    const Case cases[] = {
        {"columns at least 1", [](Shape::Text& s) { s.text_body_props.emplace().column_count = 0; }, R"(numCol="1")"},
        {"columns at most 16", [](Shape::Text& s) { s.text_body_props.emplace().column_count = 40; }, R"(numCol="16")"},
        {"negative column spacing", [](Shape::Text& s) { s.text_body_props.emplace().column_spacing_emu = -5; }, R"(spcCol="0")"},
        {"vert token and insets",
         [](Shape::Text& s) {
             s.text_body_props.emplace().vert = "vert270";
             s.text_insets = TextInsets{1, 2, 3, 4};
         },
         R"(<a:bodyPr vert="vert270" lIns="1" tIns="2" rIns="3" bIns="4" wrap="square" rtlCol="0"/>)"},
        {"vert with a blank left out",
         [](Shape::Text& s) {
             s.text_body_props.emplace().vert = "vert 270";
             s.text_insets = TextInsets{1, 2, 3, 4};
         },
         R"(<a:bodyPr lIns="1" tIns="2" rIns="3" bIns="4" wrap="square" rtlCol="0"/>)"},
        {"full body properties",
         [](Shape::Text& s) {
             auto& p = s.text_body_props.emplace();
             p.rotation_60k = 0;
             p.anchor = TextAnchor::Justify;
             p.wrap = TextWrap::None;
             p.autofit = AutofitKind{AutofitKind::NormalAutofit{62500, 20000}};
             s.text_warp = "textArchUp";
         },
         R"(<a:bodyPr rot="0" anchor="just" wrap="none" rtlCol="0"><a:prstTxWarp prst="textArchUp"><a:avLst/></a:prstTxWarp>)"
         R"(<a:normAutofit fontScale="62500" lnSpcReduction="20000"/></a:bodyPr>)"},
        {"warp that is not a token",
         [](Shape::Text& s) { s.text_warp = "a\"b"; }, R"(<a:bodyPr wrap="square" rtlCol="0"/>)"},
        {"solid fill normalised",
         [](Shape::Text& s) { s.fill = Fill{Fill::Solid{"#ff00aa"}}; },
         R"(</a:prstGeom><a:solidFill><a:srgbClr val="FF00AA"/></a:solidFill></p:spPr>)"},
        {"colour name writes no fill and no fallback",
         [](Shape::Text& s) {
             s.fill = Fill{Fill::Solid{"red"}};
             s.raw.fill_xml = "<a:noFill/>";
         },
         R"(</a:prstGeom></p:spPr>)"},
        {"raw parts in order",
         [](Shape::Text& s) {
             s.raw = TextShapeRaw{"<a:ln/>", "<a:gradFill/>", "<p:style/>"};
             s.effect_list_xml = "<a:effectLst/>";
             s.sp3d_xml = "<a:sp3d/>";
         },
         R"(</a:prstGeom><a:gradFill/><a:ln/><a:effectLst/><a:sp3d/></p:spPr><p:style/><p:txBody>)"},
        {"placeholder and link",
         [](Shape::Text& s) {
             s.placeholder = Placeholder{{PlaceholderType::CtrTitle{}}, std::nullopt};
             s.hyperlink = Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::FirstSlide{}}, std::nullopt}};
         },
         R"(<p:cNvPr id="4" name="TextBox 4"><a:hlinkClick action="ppaction://hlinkshowjump?jump=firstslide"/></p:cNvPr>)"
         R"(<p:cNvSpPr txBox="1"/><p:nvPr><p:ph type="ctrTitle"/></p:nvPr>)"},
    };
    for (const auto& c : cases) {
        Shape::Text shape;
        c.apply(shape);
        const std::string xml = text_xml(shape);
        EXPECT_TRUE(contains(xml, c.expected_part)) << c.what << "\n" << xml;
    }
}

TEST(WriterShapeElements, Autofit) {
    const std::pair<AutofitKind, std::string> cases[] = {
        {{AutofitKind::NoAutofit{}}, "<a:noAutofit/>"},
        {{AutofitKind::ShapeAutofit{}}, "<a:spAutoFit/>"},
        {{AutofitKind::NormalAutofit{}}, "<a:normAutofit/>"},
        {{AutofitKind::NormalAutofit{std::nullopt, 20000}}, R"(<a:normAutofit lnSpcReduction="20000"/>)"},
    };
    for (const auto& [kind, expected] : cases) {
        std::string out;
        write_autofit(out, kind);
        EXPECT_EQ(out, expected);
    }
}

TEST(WriterShapeElements, GeometricFillsAndOutlines) {
    Shape::Geometric zero;
    zero.kind = GeometricKind::Arrow;
    zero.position = {0, 0, 0, -3, 0, false, false, std::nullopt};
    EXPECT_EQ(geometric_xml(zero),
              R"(<p:sp><p:nvSpPr><p:cNvPr id="5" name="Shape 5"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)"
              R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm><a:prstGeom prst="rightArrow"><a:avLst/></a:prstGeom>)"
              R"(<a:noFill/></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>)");

    struct Case {
        const char* what;
        void (*apply)(Shape::Geometric&);
        std::string expected_part;
    };
    const Case cases[] = {
        {"fill and outline alphas",
         [](Shape::Geometric& s) {
             s.fill_color = "FF0000";
             s.stroke_color = "00ff00";
             s.fill_opacity = 50;
             s.opacity = 80;
         },
         R"(<a:solidFill><a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill>)"
         R"(<a:ln><a:solidFill><a:srgbClr val="00ff00"><a:alpha val="80000"/></a:srgbClr></a:solidFill></a:ln>)"},
        {"fill alpha alone",
         [](Shape::Geometric& s) {
             s.fill_color = "FF0000";
             s.stroke_color = "000000";
             s.fill_opacity = 50;
         },
         R"(<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill><a:ln><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln>)"},
        {"smaller of the two alphas",
         [](Shape::Geometric& s) {
             s.fill_color = "FF0000";
             s.fill_opacity = 90;
             s.opacity = 30;
         },
         R"(<a:alpha val="30000"/>)"},
        {"shape alpha only", [](Shape::Geometric& s) { s.fill_color = "FF0000"; s.opacity = 40; }, R"(<a:alpha val="40000"/>)"},
        {"no fill colour, whatever the alphas", [](Shape::Geometric& s) { s.fill_opacity = 10; s.opacity = 10; }, "<a:noFill/>"},
        {"fill colour that is not hex", [](Shape::Geometric& s) { s.fill_color = "\"/><x"; }, "<a:noFill/>"},
        {"empty cap still outlines", [](Shape::Geometric& s) { s.stroke_cap = ""; }, "<a:noFill/><a:ln/>"},
        {"outline attributes and children",
         [](Shape::Geometric& s) {
             s.stroke_weight_emu = 12700;
             s.stroke_cap = "rnd";
             s.stroke_dash = "dash";
             s.head_end = LineEnd{"oval", std::nullopt, std::nullopt};
             s.tail_end = LineEnd{"triangle", "lg", "sm"};
         },
         R"(<a:ln w="12700" cap="rnd"><a:prstDash val="dash"/><a:headEnd type="oval"/><a:tailEnd type="triangle" w="lg" len="sm"/></a:ln>)"},
    };
    for (const auto& c : cases) {
        Shape::Geometric shape;
        c.apply(shape);
        const std::string xml = geometric_xml(shape);
        EXPECT_TRUE(contains(xml, c.expected_part)) << c.what << "\n" << xml;
    }
}

std::string picture_xml(const Shape::Image& shape, const std::optional<std::string>& svg_rid,
                        const std::optional<MediaRel>& media) {
    HyperlinkCollector collector;
    std::string out;
    write_picture(out, 6, shape, "rId2", svg_rid, media, collector);
    return out;
}

TEST(WriterShapeElements, Pictures) {
    Shape::Image still;
    still.position = {0, 0, 100, 0, 0, false, false, std::nullopt};
    EXPECT_EQ(picture_xml(still, std::nullopt, std::nullopt),
              R"(<p:pic><p:nvPicPr><p:cNvPr id="6" name="Picture 6"/><p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr>)"
              R"(<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
              R"(<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="100" cy="1"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>)");

    const MediaRel embedded{"rId3", "rId4", "../media/media1.mp4", MediaKind::Video, false, ""};
    const MediaRel linked{"rId3", "", "https://x.test/a.mp4", MediaKind::Video, true, ""};
    const MediaRel sound{"rId3", "rId4", "../media/media1.m4a", MediaKind::Audio, false, ""};
    const std::string generated_list =
        R"(<p:extLst><p:ext uri="{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}"><p14:media xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" r:embed="rId4"/></p:ext></p:extLst>)";
    struct Case {
        const char* what;
        void (*apply)(Shape::Image&);
        std::optional<std::string> svg;
        std::optional<MediaRel> media;
        std::string expected_part;
    };
    const Case cases[] = {
        {"custom data only", [](Shape::Image& s) { s.cust_data_xml = "<p:custDataLst/>"; }, std::nullopt, std::nullopt,
         "<p:nvPr><p:custDataLst/></p:nvPr>"},
        {"svg alternative", [](Shape::Image&) {}, "rId9", std::nullopt,
         R"(<a:blip r:embed="rId2"><a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">)"
         R"(<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="rId9"/></a:ext></a:extLst></a:blip>)"},
        {"video, generated list", [](Shape::Image&) {}, std::nullopt, embedded,
         R"(<p:nvPr><a:videoFile r:link="rId3"/>)" + generated_list + "</p:nvPr>"},
        {"sound", [](Shape::Image&) {}, std::nullopt, sound, R"(<p:nvPr><a:audioFile r:link="rId3"/>)"},
        {"kept list renumbered and p14 declared",
         [](Shape::Image& s) {
             s.media_ext_lst_xml = R"(<p:extLst><p:ext uri="{X}"><p14:media r:embed="rId7"><p14:trim st="1"/></p14:media></p:ext></p:extLst>)";
         },
         std::nullopt, embedded,
         R"(<p:extLst><p:ext uri="{X}"><p14:media xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" r:embed="rId4"><p14:trim st="1"/></p14:media></p:ext></p:extLst>)"},
        {"kept list with a link replaced",
         [](Shape::Image& s) { s.media_ext_lst_xml = R"(<p:extLst><p14:media r:embed="rId7" r:link="rId8"/></p:extLst>)"; },
         std::nullopt, embedded, generated_list},
        {"linked video: no list", [](Shape::Image& s) { s.media_ext_lst_xml = "<p:extLst/>"; }, std::nullopt, linked,
         R"(<p:nvPr><a:videoFile r:link="rId3"/></p:nvPr>)"},
        {"kept blip children get the svg extension inside their list",
         [](Shape::Image& s) { s.blip_fill_extras_xml = BlipFillExtras{"<a:lum/><a:extLst><a:ext uri=\"{Y}\"/></a:extLst>", "<a:srcRect l=\"5\"/>", ""}; },
         "rId9", std::nullopt,
         R"(<a:blip r:embed="rId2"><a:lum/><a:extLst><a:ext uri="{Y}"/><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">)"
         R"(<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="rId9"/></a:ext></a:extLst></a:blip>)"
         R"(<a:srcRect l="5"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"},
        {"kept children without a list",
         [](Shape::Image& s) { s.blip_fill_extras_xml = BlipFillExtras{"<a:lum/>", std::nullopt, "<a:tile/>"}; }, "rId9",
         std::nullopt, R"(<a:blip r:embed="rId2"><a:lum/><a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">)"},
        {"kept svgBlip renumbered, not doubled",
         [](Shape::Image& s) {
             s.blip_fill_extras_xml = BlipFillExtras{R"(<a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}"><asvg:svgBlip xmlns:asvg="urn:s" r:embed="rId1"/></a:ext></a:extLst>)",
                                                     std::nullopt, "<a:tile/>"};
         },
         "rId9", std::nullopt,
         R"(<a:blip r:embed="rId2"><a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}"><asvg:svgBlip xmlns:asvg="urn:s" r:embed="rId9"/></a:ext></a:extLst></a:blip><a:tile/></p:blipFill>)"},
        {"kept svgBlip without an svg relationship loses its embed",
         [](Shape::Image& s) {
             s.blip_fill_extras_xml = BlipFillExtras{R"(<asvg:svgBlip xmlns:asvg="urn:s" r:embed="rId1"/>)", std::nullopt, std::nullopt};
         },
         std::nullopt, std::nullopt, R"(<a:blip r:embed="rId2"><asvg:svgBlip xmlns:asvg="urn:s"/></a:blip>)"},
        {"kept geometry and 3-D",
         [](Shape::Image& s) {
             s.geom_xml = R"(<a:prstGeom prst="ellipse"/>)";
             s.effect_list_xml = "<a:effectLst/>";
             s.scene3d_xml = "<a:scene3d/>";
             s.sp3d_xml = "<a:sp3d/>";
         },
         std::nullopt, std::nullopt, R"(<a:prstGeom prst="ellipse"/><a:effectLst/><a:scene3d/><a:sp3d/></p:spPr></p:pic>)"},
    };
    for (const auto& c : cases) {
        Shape::Image shape;
        c.apply(shape);
        const std::string xml = picture_xml(shape, c.svg, c.media);
        EXPECT_TRUE(contains(xml, c.expected_part)) << c.what << "\n" << xml;
    }
}

}  // namespace
}  // namespace ondrel::slides

// Non-visual properties, transforms, runs and paragraphs of written slides, and their round trip
// through the shape reader.
#include <gtest/gtest.h>

#include "slides/reader/sp_tree.hpp"
#include "slides/writer/text_writer.hpp"

namespace ondrel::slides {
namespace {

template <typename Write>
std::string written(Write&& write) {
    std::string out;
    write(out);
    return out;
}

TEST(WriterText, NvPrAndTransform) {
    const auto nv = [](std::optional<Placeholder> ph, std::string extra) {
        return written([&](std::string& out) { write_nv_pr(out, ph, extra); });
    };
    EXPECT_EQ(nv(std::nullopt, ""), "<p:nvPr/>");
    EXPECT_EQ(nv(Placeholder{{PlaceholderType::Body{}}, 1}, ""), R"(<p:nvPr><p:ph type="body" idx="1"/></p:nvPr>)");
    EXPECT_EQ(nv(Placeholder{{PlaceholderType::Title{}}, std::nullopt}, ""), R"(<p:nvPr><p:ph type="title"/></p:nvPr>)");
    EXPECT_EQ(nv(Placeholder{{PlaceholderType::Other{"a&b"}}, std::nullopt}, ""), R"(<p:nvPr><p:ph type="a&amp;b"/></p:nvPr>)");
    EXPECT_EQ(nv(std::nullopt, "<p:extLst/>"), "<p:nvPr><p:extLst/></p:nvPr>");

    const auto xfrm = [](Position p) { return written([&](std::string& out) { write_xfrm(out, p); }); };
    EXPECT_EQ(xfrm({0, 0, 100, 200, 0, false, false, std::nullopt}), R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="100" cy="200"/></a:xfrm>)");
    EXPECT_EQ(xfrm({-5, 6, 7, 8, -5400000, true, true, std::nullopt}),
              R"(<a:xfrm rot="-5400000" flipH="1" flipV="1"><a:off x="-5" y="6"/><a:ext cx="7" cy="8"/></a:xfrm>)");
}

slides::Run text_run(std::string text) {
    slides::Run run;
    run.text = std::move(text);
    return run;
}

std::string run_xml(const Run& run, HyperlinkCollector& collector) {
    return written([&](std::string& out) { write_slide_run(out, run, collector); });
}

TEST(WriterText, Runs) {
    HyperlinkCollector collector;
    EXPECT_EQ(run_xml(text_run("a<b"), collector), R"(<a:r><a:rPr lang="pt-BR"/><a:t>a&lt;b</a:t></a:r>)");
    EXPECT_EQ(run_xml(text_run(R"("q" 'x')"), collector), R"(<a:r><a:rPr lang="pt-BR"/><a:t>"q" 'x'</a:t></a:r>)");

    slides::Run field = text_run("3");
    field.field = TextField{"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}", "slidenum"};
    EXPECT_EQ(run_xml(field, collector), R"(<a:fld id="{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}" type="slidenum">)"
                                         R"(<a:rPr lang="pt-BR"/><a:t>3</a:t></a:fld>)");
    field.field = TextField{"", "slidenum"};
    EXPECT_EQ(run_xml(field, collector), R"(<a:r><a:rPr lang="pt-BR"/><a:t>3</a:t></a:r>)");

    slides::Run full = text_run("x");
    full.kern = 1200;
    full.caps = "all";
    full.baseline = -25000;
    full.spc = -10;
    full.strike = "sngStrike";
    full.underline = full.italic = full.bold = true;
    full.size_hundredths = 1800;
    full.lang = "en-US";
    EXPECT_EQ(run_xml(full, collector), R"(<a:r><a:rPr lang="en-US" sz="1800" b="1" i="1" u="sng" strike="sngStrike")"
                                        R"( spc="-10" baseline="-25000" cap="all" kern="1200"/><a:t>x</a:t></a:r>)");

    slides::Run empty_tokens = text_run("");
    empty_tokens.lang = "";
    empty_tokens.strike = "";
    empty_tokens.caps = "";
    EXPECT_EQ(run_xml(empty_tokens, collector), R"(<a:r><a:rPr lang=""/><a:t></a:t></a:r>)");
}

TEST(WriterText, RunChildrenInSchemaOrder) {
    HyperlinkCollector collector{.rels = {}, .next_number = 5, .slide_count = 2};
    slides::Run run = text_run("t");
    run.rpr_extra_children_xml =
        R"(<a:ea typeface="X"/><a:highlight><a:srgbClr val="00FF00"/></a:highlight><a:ln w="9525"/><a:rtl val="0"/>)";
    run.highlight = "FFFF00";
    run.font_face = "Arial & Co";
    run.color = "#ff0000";
    run.hyperlink_mouse_over = Hyperlink{Hyperlink::Slide{2, std::nullopt}};
    EXPECT_EQ(written([&](std::string& out) { write_run_properties(out, run, collector); }),
              R"(<a:rPr lang="pt-BR"><a:ln w="9525"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)"
              R"(<a:highlight><a:srgbClr val="FFFF00"/></a:highlight><a:latin typeface="Arial &amp; Co"/>)"
              R"(<a:ea typeface="X"/><a:hlinkMouseOver r:id="rId5"/><a:rtl val="0"/></a:rPr>)");

    // Without a modelled highlight the raw one stays; a colour that is not hex writes no fill.
    run.highlight.reset();
    run.color = "red";
    run.font_face.reset();
    run.hyperlink_mouse_over.reset();
    run.rpr_extra_children_xml = R"(<a:highlight><a:srgbClr val="00FF00"/></a:highlight>)";
    EXPECT_EQ(written([&](std::string& out) { write_run_properties(out, run, collector); }),
              R"(<a:rPr lang="pt-BR"><a:highlight><a:srgbClr val="00FF00"/></a:highlight></a:rPr>)");
}

std::string paragraph_xml(const Paragraph& p) {
    HyperlinkCollector collector;
    return written([&](std::string& out) { write_slide_paragraph(out, p, collector); });
}

TEST(WriterText, Paragraphs) {
    struct Case {
        const char* what;
        Paragraph paragraph;
        std::string expected;
    };
    Paragraph level12;
    level12.indent_level = 12;
    level12.runs = {text_run("a")};
    Paragraph ordered;
    ordered.align = "ctr";
    ordered.indent_emu = -342900;
    ordered.indent_level = 1;
    ordered.margin_left_emu = 0;
    Paragraph bad_align;
    bad_align.align = "c-r";
    Paragraph spacing;
    spacing.line_spacing = SpacingValue{SpacingValue::Percent{90000}};
    spacing.space_before = SpacingValue{SpacingValue::Points{600}};
    spacing.bullet_style = BulletStyle{BulletStyle::Char{"&"}};
    spacing.ppr_bu_extras_xml = R"(<a:buFont typeface="Arial"/>)";
    spacing.ppr_extra_children_xml = "<a:tabLst/>";
    spacing.end_para_rpr_xml = R"(<a:endParaRPr lang="en-US"/>)";
    Paragraph numbered;
    numbered.bullet_style = BulletStyle{BulletStyle::AutoNum{"arabicPeriod"}};
    numbered.runs = {text_run("1")};
    Paragraph none;
    none.bullet_style = BulletStyle{BulletStyle::None{}};
    none.align = "";
    slides::Run formatted_break;
    formatted_break.line_break = true;
    formatted_break.size_hundredths = 2000;
    slides::Run bare_break;
    bare_break.line_break = true;
    Paragraph breaks;
    breaks.runs = {text_run("a"), bare_break, formatted_break};
    const Case cases[] = {
        {"empty", Paragraph{}, "<a:p><a:endParaRPr/></a:p>"},
        {"level capped", level12, R"(<a:p><a:pPr lvl="8"/><a:r><a:rPr lang="pt-BR"/><a:t>a</a:t></a:r></a:p>)"},
        {"attribute order", ordered, R"(<a:p><a:pPr marL="0" lvl="1" indent="-342900" algn="ctr"/><a:endParaRPr/></a:p>)"},
        {"unusable align", bad_align, "<a:p><a:endParaRPr/></a:p>"},
        {"spacing and bullets", spacing,
         R"(<a:p><a:pPr><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPts val="600"/></a:spcBef>)"
         R"(<a:buFont typeface="Arial"/><a:buChar char="&amp;"/><a:tabLst/></a:pPr><a:endParaRPr lang="en-US"/></a:p>)"},
        {"numbered", numbered,
         R"(<a:p><a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr><a:r><a:rPr lang="pt-BR"/><a:t>1</a:t></a:r></a:p>)"},
        {"no bullet", none, "<a:p><a:pPr><a:buNone/></a:pPr><a:endParaRPr/></a:p>"},
        {"breaks", breaks,
         R"(<a:p><a:r><a:rPr lang="pt-BR"/><a:t>a</a:t></a:r><a:br/><a:br><a:rPr lang="pt-BR" sz="2000"/></a:br></a:p>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(paragraph_xml(c.paragraph), c.expected) << c.what;

    // A line break that holds text keeps the text in a run after the break.
    slides::Run break_with_text = bare_break;
    break_with_text.text = "x";
    Paragraph lossy;
    lossy.runs = {break_with_text};
    EXPECT_EQ(paragraph_xml(lossy), R"(<a:p><a:br/><a:r><a:rPr lang="pt-BR"/><a:t>x</a:t></a:r></a:p>)");
}

TEST(WriterText, ParagraphsReadBackEqual) {
    Paragraph first;
    first.margin_left_emu = 228600;
    first.indent_emu = -228600;
    first.indent_level = 2;
    first.align = "r";
    first.line_spacing = SpacingValue{SpacingValue::Percent{150000}};
    first.space_after = SpacingValue{SpacingValue::Points{1200}};
    first.bullet_style = BulletStyle{BulletStyle::Char{"•"}};
    slides::Run bold = text_run("Olá <mundo> & \"aspas\"");
    bold.bold = true;
    bold.size_hundredths = 2400;
    bold.color = "1F4E79";
    bold.font_face = "Calibri";
    bold.lang = "pt-BR";
    slides::Run linked = text_run("link");
    linked.lang = "en-US";
    linked.hyperlink = Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::NextSlide{}}, "próximo"}};
    slides::Run br;
    br.line_break = true;
    br.lang = "pt-BR";
    first.runs = {bold, br, linked};
    Paragraph second;
    second.bullet_style = BulletStyle{BulletStyle::AutoNum{"romanUcPeriod"}};
    slides::Run field = text_run("‹nº›");
    field.field = TextField{"{0C5B1F5D-2A2C-4E8B-9F3A-111111111111}", "slidenum"};
    field.lang = "pt-BR";
    second.runs = {field};
    const std::vector<Paragraph> paragraphs = {first, second};

    std::string body = "<a:bodyPr/>";
    HyperlinkCollector collector;
    for (const auto& p : paragraphs) write_slide_paragraph(body, p, collector);
    const auto read = parse_shape_fragment(body, {});
    ASSERT_TRUE(read) << body;
    EXPECT_EQ(*read, paragraphs) << body;
}

}  // namespace
}  // namespace ondrel::slides

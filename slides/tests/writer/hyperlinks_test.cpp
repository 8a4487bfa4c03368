// Hyperlink elements of written slides and the carrying over of links inside raw shape XML.
#include <gtest/gtest.h>

#include "slides/writer/hyperlinks.hpp"

namespace ondrel::slides {
namespace {

Hyperlink url(std::string href, std::optional<std::string> tooltip = std::nullopt) {
    return Hyperlink{Hyperlink::Url{std::move(href), std::move(tooltip)}};
}
Hyperlink slide(std::uint32_t index) { return Hyperlink{Hyperlink::Slide{index, std::nullopt}}; }
Hyperlink end_show(std::optional<std::string> tooltip = std::nullopt) {
    return Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::EndShow{}}, std::move(tooltip)}};
}

std::string element_of(const Hyperlink& link, HyperlinkCollector& collector) {
    std::string out;
    write_hyperlink_element(out, "a:hlinkClick", link, collector);
    return out;
}

TEST(WriterHyperlinks, Elements) {
    HyperlinkCollector collector{.rels = {}, .next_number = 7, .slide_count = 4};
    EXPECT_EQ(element_of(url("https://x.test/?a=1&b=2", "Q&A"), collector), R"(<a:hlinkClick r:id="rId7" tooltip="Q&amp;A"/>)");
    EXPECT_EQ(element_of(slide(0), collector), R"(<a:hlinkClick r:id="rId8"/>)");
    EXPECT_EQ(element_of(slide(9), collector), R"(<a:hlinkClick r:id="rId9"/>)");
    EXPECT_EQ(element_of(end_show(""), collector), R"(<a:hlinkClick action="ppaction://hlinkshowjump?jump=endshow"/>)");
    EXPECT_EQ(element_of(Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::Unsupported{"ppaction://x?a=\"1\""}},
                                                     std::nullopt}},
                         collector),
              R"(<a:hlinkClick action="ppaction://x?a=&quot;1&quot;"/>)");
    EXPECT_EQ(collector.next_number, 10u);
    const std::vector<HyperlinkRel> expected = {
        {"rId7", "https://x.test/?a=1&b=2", true},
        {"rId8", "../slides/slide1.xml", false},
        {"rId9", "../slides/slide4.xml", false},
    };
    EXPECT_EQ(collector.rels, expected);

    HyperlinkCollector empty_deck;
    element_of(slide(3), empty_deck);
    EXPECT_EQ(empty_deck.rels.at(0).target, "../slides/slide1.xml");

    std::string cnvpr;
    write_cnvpr(cnvpr, R"(id="3" name="Seta 3")", std::nullopt, collector);
    write_cnvpr(cnvpr, R"(id="4" name="b")", end_show(), collector);
    EXPECT_EQ(cnvpr, R"(<p:cNvPr id="3" name="Seta 3"/><p:cNvPr id="4" name="b">)"
                     R"(<a:hlinkClick action="ppaction://hlinkshowjump?jump=endshow"/></p:cNvPr>)");
}

RelationshipRemap opened_part() {
    RelationshipRemap remap;
    remap.rels_xml =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://old.test/" TargetMode="External"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>)"
        R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slide2.xml"/>)"
        "</Relationships>";
    const char* hyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
    remap.opened["rId2"] = {"rId2", hyperlink, "https://old.test/", true};
    remap.opened["rId3"] = {"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                            "../media/image1.png", false};
    remap.opened["rId4"] = {"rId4", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide",
                            "slide2.xml", false};
    return remap;
}

TEST(WriterHyperlinks, Relink) {
    const RelationshipRemap remap = opened_part();
    struct Case {
        std::string element;
        std::string expected;
        std::optional<HyperlinkRel> rel;
    };
    const Case cases[] = {
        {R"(<a:hlinkClick r:id="rId2"/>)", R"(<a:hlinkClick r:id="rId20"/>)", HyperlinkRel{"rId20", "https://old.test/", true}},
        {R"(<a:hlinkClick r:id="rId4" tooltip="t"><a:snd r:embed="rId3"/></a:hlinkClick>)",
         R"(<a:hlinkClick r:id="rId20" tooltip="t"><a:snd r:embed="rId3"/></a:hlinkClick>)",
         HyperlinkRel{"rId20", "slide2.xml", false}},
        {R"(<a:hlinkClick r:id="rId3"/>)", R"(<a:hlinkClick r:id=""/>)", std::nullopt},
        {R"(<a:hlinkClick r:id="rId99"/>)", R"(<a:hlinkClick r:id=""/>)", std::nullopt},
        {R"(<a:hlinkClick r:id=""/>)", R"(<a:hlinkClick r:id=""/>)", std::nullopt},
        {R"(<a:hlinkClick action="ppaction://noaction"/>)", R"(<a:hlinkClick action="ppaction://noaction"/>)", std::nullopt},
        {R"(<a:hlinkClick r:id="rId2)", R"(<a:hlinkClick r:id="rId2)", std::nullopt},
    };
    for (const auto& c : cases) {
        HyperlinkCollector collector{.rels = {}, .next_number = 20, .slide_count = 3};
        std::string out;
        relink_hyperlink_element(out, remap, c.element, collector);
        EXPECT_EQ(out, c.expected) << c.element;
        EXPECT_EQ(collector.rels.empty() ? std::nullopt : std::optional(collector.rels.front()), c.rel) << c.element;
    }
}

TEST(WriterHyperlinks, ShapeClickLinkDecisions) {
    const RelationshipRemap remap = opened_part();
    const std::string linked = R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"><a:hlinkClick r:id="rId2"/></p:cNvPr></p:nvSpPr>)"
                               R"(<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id="rId4"/></a:rPr></a:r></a:p></p:txBody></p:sp>)";
    const std::string unlinked = R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x" /></p:nvSpPr></p:sp>)";
    struct Case {
        const char* what;
        const std::string* xml;
        bool write_click;
        std::optional<Hyperlink> click;
        std::string expected;
    };
    const Case cases[] = {
        {"same link kept, relinked", &linked, true, url("https://old.test/"),
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"><a:hlinkClick r:id="rId10"/></p:cNvPr></p:nvSpPr>)"
         R"(<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id="rId11"/></a:rPr></a:r></a:p></p:txBody></p:sp>)"},
        {"removed by the user", &linked, true, std::nullopt,
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"></p:cNvPr></p:nvSpPr>)"
         R"(<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id="rId10"/></a:rPr></a:r></a:p></p:txBody></p:sp>)"},
        {"changed by the user", &linked, true, end_show(),
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"><a:hlinkClick action="ppaction://hlinkshowjump?jump=endshow"/></p:cNvPr></p:nvSpPr>)"
         R"(<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id="rId10"/></a:rPr></a:r></a:p></p:txBody></p:sp>)"},
        {"connector: only relinked", &linked, false, end_show(),
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"><a:hlinkClick r:id="rId10"/></p:cNvPr></p:nvSpPr>)"
         R"(<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id="rId11"/></a:rPr></a:r></a:p></p:txBody></p:sp>)"},
        {"added to an empty cNvPr", &unlinked, true, end_show(),
         R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="x"><a:hlinkClick action="ppaction://hlinkshowjump?jump=endshow"/></p:cNvPr></p:nvSpPr></p:sp>)"},
        {"nothing to add", &unlinked, true, std::nullopt, unlinked},
    };
    for (const auto& c : cases) {
        HyperlinkCollector collector{.rels = {}, .next_number = 10, .slide_count = 3};
        EXPECT_EQ(rewrite_shape_hyperlinks(remap, *c.xml, c.write_click, c.click, collector), c.expected) << c.what;
    }

    // A raw link with no as-read link (its relationship is gone) and no model link is relinked.
    HyperlinkCollector collector;
    EXPECT_EQ(rewrite_shape_hyperlinks(remap, R"(<p:cNvPr id="1"><a:hlinkClick r:id="rId9"/></p:cNvPr>)", true,
                                       std::nullopt, collector),
              R"(<p:cNvPr id="1"><a:hlinkClick r:id=""/></p:cNvPr>)");
    // A link added to a cNvPr with children goes first.
    EXPECT_EQ(rewrite_shape_hyperlinks(remap, R"(<p:cNvPr id="1"><a:extLst/></p:cNvPr>)", true, slide(2), collector),
              R"(<p:cNvPr id="1"><a:hlinkClick r:id="rId1"/><a:extLst/></p:cNvPr>)");
    EXPECT_EQ(rewrite_shape_hyperlinks(remap, "", true, slide(2), collector), "");
    EXPECT_EQ(rewrite_shape_hyperlinks(remap, "<p:sp/>", true, slide(2), collector), "<p:sp/>");
}

}  // namespace
}  // namespace ondrel::slides

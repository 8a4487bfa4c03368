// Design edits written into theme and master texts, the choice of the first theme and master of a
// set of parts, and a Design edit saved with and without an opened file behind the presentation.
#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "slides/api/design_edits.hpp"
#include "slides/api/save_core.hpp"
#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides::api {
namespace {

constexpr std::string_view kEditTheme =
    R"(<a:theme><a:clrScheme name="X"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2></a:clrScheme>)"
    R"(<a:fontScheme name="F"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/></a:majorFont>)"
    R"(<a:minorFont><a:latin typeface="Calibri"/></a:minorFont></a:fontScheme></a:theme>)";

TEST(DesignEdits, ThemeColorsReplaceOnlyWellFormedListedSlots) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> colors;
        std::string_view expected_fragment;
        std::string_view unchanged_fragment;
    };
    const Case cases[] = {
        {{{"accent1", "#ff0000"}}, R"(<a:accent1><a:srgbClr val="FF0000"/></a:accent1>)", R"(val="ED7D31")"},
        {{{"dk1", "00ff00"}}, R"(<a:dk1><a:srgbClr val="00FF00"/></a:dk1>)", R"(val="4472C4")"},
        {{{"accent2", "#12345"}}, R"(val="ED7D31")", R"(val="4472C4")"},        // five digits: skipped
        {{{"accent6", "#abcdef"}}, R"(val="ED7D31")", R"(val="4472C4")"},       // slot absent: nothing
    };
    for (const Case& c : cases) {
        const std::string edited = apply_theme_color_edit(kEditTheme, c.colors);
        EXPECT_NE(edited.find(c.expected_fragment), std::string::npos) << c.expected_fragment;
        EXPECT_NE(edited.find(c.unchanged_fragment), std::string::npos) << c.unchanged_fragment;
    }
    EXPECT_EQ(apply_theme_color_edit(kEditTheme, {{"accent6", "#abcdef"}}), kEditTheme);
}

TEST(DesignEdits, ThemeFontsAndMasterBackground) {
    const std::string fonts = apply_theme_font_edit(kEditTheme, "Georgia", "");
    EXPECT_NE(fonts.find(R"(<a:majorFont><a:latin typeface="Georgia"/>)"), std::string::npos);
    EXPECT_NE(fonts.find(R"(<a:minorFont><a:latin typeface="Calibri"/>)"), std::string::npos);
    EXPECT_NE(apply_theme_font_edit(kEditTheme, "", "A&B").find(R"(typeface="A&amp;B")"), std::string::npos);

    const std::string fill = R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="AABBCC"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)";
    struct Case {
        std::string_view master;
        std::string_view color;
        std::string expected;
    };
    const Case cases[] = {
        {"<p:sldMaster><p:cSld><p:spTree/></p:cSld></p:sldMaster>", "#aabbcc",
         "<p:sldMaster><p:cSld>" + fill + "<p:spTree/></p:cSld></p:sldMaster>"},
        {R"(<p:sldMaster><p:cSld name="M"><p:bg><p:bgRef idx="1001"/></p:bg><p:spTree/></p:cSld></p:sldMaster>)",
         "AABBCC", R"(<p:sldMaster><p:cSld name="M">)" + fill + "<p:spTree/></p:cSld></p:sldMaster>"},
        {"<p:sldMaster><p:cSld><p:spTree/></p:cSld></p:sldMaster>", "#GGBBCC",
         "<p:sldMaster><p:cSld><p:spTree/></p:cSld></p:sldMaster>"},
    };
    for (const Case& c : cases) EXPECT_EQ(apply_master_background_edit(c.master, c.color), c.expected) << c.master;
}

TEST(DesignEdits, OnlyTheFirstThemeAndMasterInByteOrderAreEdited) {
    EXPECT_EQ(first_part_with_prefix({{"ppt/theme/theme2.xml", ""}, {"ppt/theme/theme1.xml", ""}}, "ppt/theme/"),
              "ppt/theme/theme1.xml");
    EXPECT_EQ(first_part_with_prefix({{"ppt/theme/theme10.xml", ""}, {"ppt/theme/theme2.xml", ""}}, "ppt/theme/"),
              "ppt/theme/theme10.xml");
    EXPECT_EQ(first_part_with_prefix({{"ppt/theme/_rels/theme1.xml.rels", ""}}, "ppt/theme/"), std::nullopt);

    Presentation deck;
    deck.master_theme_edit = MasterThemeEdit{{}, "", "", "#102030"};
    std::map<std::string, std::string> parts = {{"ppt/theme/theme1.xml", std::string(kEditTheme)},
                                                {"ppt/slideMasters/slideMaster1.xml", "<p:cSld></p:cSld>"},
                                                {"ppt/slideMasters/slideMaster2.xml", "<p:cSld></p:cSld>"}};
    apply_master_theme_edit(deck, parts);
    EXPECT_EQ(parts["ppt/theme/theme1.xml"], kEditTheme);  // a background alone leaves the theme alone
    EXPECT_NE(parts["ppt/slideMasters/slideMaster1.xml"].find("102030"), std::string::npos);
    EXPECT_EQ(parts["ppt/slideMasters/slideMaster2.xml"], "<p:cSld></p:cSld>");

    deck.master_theme_edit = MasterThemeEdit{{{"accent1", "00FF00"}}, "", "Georgia", std::nullopt};
    parts["ppt/theme/theme1.xml"] = "\xff\xfe not text <a:accent1></a:accent1>";
    apply_master_theme_edit(deck, parts);
    EXPECT_EQ(parts["ppt/theme/theme1.xml"], "\xff\xfe not text <a:accent1></a:accent1>");
}

TEST(DesignEdits, NewPresentationGetsItsEditInTheWrittenThemeAndMaster) {
    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    ImageStores stores(1 << 20);
    Presentation deck;
    deck.slides.resize(1);
    deck.master_theme_edit = MasterThemeEdit{{{"accent1", "#00ff00"}}, "Georgia", "", "#102030"};
    auto saved = build_pptx_bytes(deck, {}, nullptr, stores, clock);
    ASSERT_TRUE(saved.has_value());
    const auto package = test::unpack(*saved);
    EXPECT_NE(package.part("ppt/theme/theme1.xml").find(R"(<a:accent1><a:srgbClr val="00FF00"/></a:accent1>)"),
              std::string::npos);
    EXPECT_NE(package.part("ppt/theme/theme1.xml").find(R"(<a:latin typeface="Georgia"/>)"), std::string::npos);
    EXPECT_NE(package.part("ppt/slideMasters/slideMaster1.xml").find(R"(<a:srgbClr val="102030"/>)"),
              std::string::npos);
}

}  // namespace
}  // namespace ondrel::slides::api

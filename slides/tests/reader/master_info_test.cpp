// The first master's summary (background colour passes, text-style sizes and fonts, theme names),
// the slide-id index of presentation.xml and the package entry operations.
#include <gtest/gtest.h>

#include "slides/reader/master_info.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/tests/reader/deck_fixture.hpp"
#include "slides/tests/reader/tag_fixture.hpp"
#include "slides/theme/theme_parts.hpp"

namespace ondrel::slides {
namespace {

using test::PackageEntries;
using test::package_of;
using test::part_with_tree;
using test::rels_of;
using test::TagFixture;

constexpr std::string_view kMaster = "ppt/slideMasters/slideMaster1.xml";

PackageEntries master_package(const std::string& master, bool with_theme = true) {
    PackageEntries entries = {{std::string(kMaster), master}};
    if (with_theme) {
        entries.emplace_back("ppt/slideMasters/_rels/slideMaster1.xml.rels", rels_of({{"rId1", "theme|../theme/theme1.xml"}}));
        entries.emplace_back("ppt/theme/theme1.xml", test::deck_theme());
    }
    return entries;
}

std::string master_with(const std::string& bg, const std::string& tree = "", const std::string& styles = "") {
    return R"(<p:sldMaster xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r"><p:cSld>)" + bg + "<p:spTree>" + tree +
           "</p:spTree></p:cSld>" + test::master_clr_map + styles + "</p:sldMaster>";
}

TEST(MasterInfo, BackgroundColourPasses) {
    struct Case {
        std::string name;
        std::string bg;
        bool with_theme;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"direct srgb upper-cased", R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="1f4e79"/></a:solidFill></p:bgPr></p:bg>)", true,
         "1F4E79"},
        {"reference through the colour map", R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", true,
         "FFFFFF"},
        {"reference of a mapped accent", R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)", true,
         "ED7D31"},
        {"reference without theme", R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", false,
         std::nullopt},
        {"srgb with children", R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="112233"><a:alpha val="5"/></a:srgbClr></a:solidFill></p:bgPr></p:bg>)",
         true, std::nullopt},
        {"bad direct value, no reference", R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val="12345"/></a:solidFill></p:bgPr></p:bg>)",
         true, std::nullopt},
        {"srgb inside a reference", R"(<p:bg><p:bgRef idx="1"><a:srgbClr val="abcdef"/></p:bgRef></p:bg>)", true, "ABCDEF"},
    };
    for (const auto& c : cases) {
        const auto info = parse_slide_master_info(package_of(master_package(master_with(c.bg), c.with_theme)));
        ASSERT_TRUE(info.has_value()) << c.name;
        EXPECT_EQ(info->background_color, c.expected) << c.name;
    }
}

TEST(MasterInfo, SummaryOfMasterAndTheme) {
    const std::string styles =
        R"(<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"><a:latin typeface="+mj-lt"/></a:defRPr></a:lvl1pPr></p:titleStyle>)"
        R"(<p:bodyStyle><a:lvl2pPr><a:defRPr sz="2400"/></a:lvl2pPr></p:bodyStyle></p:txStyles>)";
    const std::string tree = test::title_ph(2) + test::deco_sp(3);
    const auto info = parse_slide_master_info(package_of(master_package(master_with("", tree, styles))));
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->placeholders.size(), 1u);
    EXPECT_EQ(info->placeholders[0].ph_type, PlaceholderType{PlaceholderType::Title{}});
    ASSERT_EQ(info->color_scheme.size(), 6u);
    EXPECT_EQ(info->color_scheme[0], (ColorSchemeEntry{"dk1", "000000"}));
    EXPECT_EQ(info->color_scheme[5], (ColorSchemeEntry{"accent2", "ED7D31"}));
    ASSERT_EQ(info->color_map.size(), 12u);
    EXPECT_EQ(info->color_map[4], (ColorMapEntry{"accent1", "accent2"}));
    EXPECT_EQ(info->title_default_size_hundredths, 4400u);
    EXPECT_EQ(info->title_font_ref, "+mj-lt");
    EXPECT_EQ(info->body_default_size_hundredths, std::nullopt);
    ASSERT_EQ(info->body_level_sizes_hundredths.size(), 9u);
    EXPECT_EQ(info->body_level_sizes_hundredths[1], 2400u);
    EXPECT_TRUE(info->other_level_sizes_hundredths.empty());
    EXPECT_EQ(info->theme_major_font, "Calibri Light");
    EXPECT_EQ(info->theme_minor_font, "Calibri");
    EXPECT_EQ(info->theme_name, "Office Theme");
    EXPECT_EQ(info->color_scheme_name, "Office");
    EXPECT_EQ(info->theme_id, std::nullopt) << "a foreign theme is no built-in one";
    EXPECT_EQ(info->background_xml, std::nullopt);
    const auto scheme = color_scheme_of_theme_bytes(test::deck_theme());
    ASSERT_EQ(scheme.size(), info->color_scheme.size());
    for (const auto& entry : info->color_scheme) EXPECT_EQ(scheme.at(entry.slot), entry.hex) << entry.slot;

    EXPECT_FALSE(parse_slide_master_info(package_of({{"ppt/slideMasters/slideMaster2.xml", master_with("")}})));
    const auto broken = parse_slide_master_info(package_of(master_package(master_with("", "<p:sp>"))));
    ASSERT_TRUE(broken.has_value()) << "a malformed shape tree still gives a record";
    EXPECT_TRUE(broken->placeholders.empty());
}

TEST(MasterInfo, StyleLevelSizes) {
    struct Case {
        std::string name;
        std::string xml;
        std::vector<std::pair<std::size_t, std::uint32_t>> set;
    };
    const Case cases[] = {
        {"absent style", "<p:txStyles/>", {}},
        {"level 1 empty defRPr", R"(<p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"/></a:lvl1pPr></p:titleStyle>)", {{0, 4400}}},
        {"first usable size wins, defPPr ignored",
         R"(<p:titleStyle><a:defPPr><a:defRPr sz="1"/></a:defPPr><a:lvl3pPr><a:defRPr sz="-4"/><a:defRPr sz="+1800"/><a:defRPr sz="900"/></a:lvl3pPr></p:titleStyle>)",
         {{2, 1800}}},
        {"lvl10pPr is no level", R"(<p:titleStyle><a:lvl10pPr><a:defRPr sz="1"/></a:lvl10pPr></p:titleStyle>)", {}},
        {"other style elements", R"(<p:bodyStyle><a:lvl1pPr><a:defRPr sz="2"/></a:lvl1pPr></p:bodyStyle>)", {}},
    };
    for (const auto& c : cases) {
        LevelSizes expected;
        for (const auto& [level, size] : c.set) expected[level] = size;
        EXPECT_EQ(read_style_level_sizes(c.xml, "titleStyle"), expected) << c.name;
    }
}

TEST(SlideIds, IndexOfReadableIds) {
    struct Case {
        std::string tag;
        bool is_slide_id;
    };
    const Case kinds[] = {{R"(<p:sldId id="1"/>)", true}, {R"(<sldId id="1"/>)", true}, {R"(<p14:sldId id="1"/>)", false},
                          {R"(<p:sldIdLst/>)", false}};
    for (const auto& c : kinds) {
        const TagFixture tag(c.tag);
        EXPECT_EQ(is_slide_id_element(tag.event), c.is_slide_id) << c.tag;
    }
    const char* tags[] = {R"(<p:sldId r:id="rId9" id="256"/>)", R"(<p:sldId id="x" r:id="rId2"/>)", R"(<p:sldId id="300"/>)",
                          R"(<p:sldId id="256"/>)"};
    std::uint32_t counter = 0;
    SlideIdIndex index;
    for (const char* text : tags) {
        const TagFixture tag(text);
        record_slide_id(tag.event, counter, index);
    }
    EXPECT_EQ(counter, 3u) << "an unreadable id takes no position";
    EXPECT_EQ(index, (SlideIdIndex{{256, 2}, {300, 1}})) << "a repeated id keeps its later position";
}

TEST(ThemeParts, ColourMapFontsAndNames) {
    const ClrMap map = {{"bg1", "dk1"}, {"accent1", "accent3"}};
    const std::pair<std::string, std::string> slots[] = {
        {"bg1", "dk1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}, {"accent1", "accent3"}, {"accent2", "accent2"}, {"lt1", "lt1"}};
    for (const auto& [slot, expected] : slots) EXPECT_EQ(apply_clr_map(map, slot), expected) << slot;
    EXPECT_EQ(apply_clr_map(ClrMap{{"dk1", "lt1"}}, "dk1"), "dk1") << "the four base slots are never mapped";

    EXPECT_EQ(read_theme_fonts(R"(<a:majorFont><a:latin typeface=""/></a:majorFont><a:minorFont><a:latin typeface="B"/></a:minorFont>)"),
              (ThemeFonts{std::nullopt, "B"}));
    EXPECT_EQ(read_theme_fonts("\xff<a:majorFont><a:latin typeface=\"A\"/></a:majorFont>"), ThemeFonts{});
    EXPECT_EQ(start_tag_name_attr(R"(<a:theme xmlns:a="u" name="A &amp;quot; &quot;B&quot;">)", "<a:theme "), "A &quot; \"B\"");
    EXPECT_EQ(start_tag_name_attr(R"(<a:theme xmlns:a="u">)", "<a:theme "), std::nullopt);
    EXPECT_EQ(match_builtin_theme("Ondrel Claro", "Ondrel Claro Azul"), std::nullopt) << "no such built-in theme";
    EXPECT_EQ(match_builtin_theme("Ondrel Padrão", "Ondrel Padrão claro"), (std::pair<std::string, std::size_t>{"ondrel-padrao", 0}));
    EXPECT_EQ(match_builtin_theme("Ondrel Padrão", "Ondrel Padrão Azul"), std::nullopt) << "a variant the theme lacks";
}

TEST(PackageEntries, ReadsNamesAndLimits) {
    const auto archive = package_of({{"ppt/presentation.xml", "<p/>"}, {"ppt/empty.xml", ""}});
    EXPECT_EQ(read_package_entry(archive, "ppt/empty.xml"), std::string());
    const auto slash = read_package_entry(archive, "/ppt/presentation.xml");
    ASSERT_FALSE(slash.has_value());
    EXPECT_EQ(slash.error().message(), "entry \"/ppt/presentation.xml\" não encontrada no pacote");
    EXPECT_FALSE(has_package_entry(archive, "/ppt/presentation.xml"));
    EXPECT_TRUE(has_package_entry(archive, "ppt/presentation.xml"));
    EXPECT_EQ(zip_entry_names(archive), (std::vector<std::string>{"ppt/presentation.xml", "ppt/empty.xml"}));
    EXPECT_EQ(read_package_entry_opt(archive, "ppt/none.xml"), std::nullopt);
    EXPECT_FALSE(parse_rels_map("<Relationships><x"));
    EXPECT_TRUE(parse_rels_map("<Relationships/>")->empty());
}

TEST(PackageEntries, TemplateNamesAndOverrides) {
    const std::pair<std::string, std::string> names[] = {
        {"ppt/theme/theme1.xml", "ppt/theme/ondrel_tpl_theme1.xml"},
        {"ppt/theme/ondrel_tpl_theme1.xml", "ppt/theme/ondrel_tpl_theme1.xml"},
        {"theme1.xml", "ondrel_tpl_theme1.xml"},
    };
    for (const auto& [in, out] : names) EXPECT_EQ(template_part_name(in), out) << in;

    const std::string theme_type = "application/vnd.openxmlformats-officedocument.theme+xml";
    const std::string types = R"(<Types><Default Extension="xml" ContentType="application/xml"/>)"
                              R"(<Override PartName="/ppt/theme/theme1.xml" ContentType=")" + theme_type + R"("/>)"
                              R"(<Override PartName="//ppt/theme/theme2.xml" ContentType="t2"/>)"
                              R"(<Override PartName="/ppt/theme/ondrel_tpl_theme3.xml" ContentType="own"/>)"
                              R"(<Override PartName="/ppt/theme/theme3.xml" ContentType="t3"/>)"
                              R"(<Override ContentType="no-name"/></Types>)";
    const std::set<std::string, std::less<>> declared = {"ppt/theme/theme1.xml", "ppt/theme/theme2.xml",
                                                         "ppt/theme/ondrel_tpl_theme3.xml", "ppt/theme/theme3.xml"};
    struct Case {
        std::string name;
        std::set<std::string, std::less<>> wanted;
        std::vector<OverridePair> expected;
    };
    const Case cases[] = {
        {"wanted as declared", {"ppt/theme/theme1.xml"}, {{"/ppt/theme/theme1.xml", theme_type}}},
        {"wanted under its template name", {"ppt/theme/ondrel_tpl_theme1.xml"}, {{"/ppt/theme/ondrel_tpl_theme1.xml", theme_type}}},
        {"template name declared itself", {"ppt/theme/ondrel_tpl_theme3.xml"}, {{"/ppt/theme/ondrel_tpl_theme3.xml", "own"}}},
        {"two leading slashes yielded as written", {"ppt/theme/theme2.xml"}, {{"//ppt/theme/theme2.xml", "t2"}}},
        {"nothing wanted", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(override_entries_for_parts(types, c.wanted, declared), c.expected) << c.name;
}

TEST(PackageEntries, LayoutMeta) {
    struct Case {
        std::string name;
        std::string layout;
        std::optional<LayoutMeta> expected;
    };
    const std::string bg = R"(<p:bg><p:bgPr><a:noFill/></p:bgPr></p:bg>)";
    const Case cases[] = {
        {"type and background", R"(<p:sldLayout xmlns:p="urn:p" type="twoObj"><p:cSld>)" + bg + "</p:cSld></p:sldLayout>",
         LayoutMeta{"L1", "twoObj", bg}},
        {"empty type", R"(<p:sldLayout type=""><p:cSld/></p:sldLayout>)", LayoutMeta{"L1", "", std::nullopt}},
        {"no type; a later element's type is not taken", R"(<p:sldLayout><p:ph type="title"/></p:sldLayout>)",
         LayoutMeta{"L1", std::nullopt, std::nullopt}},
        {"no layout root", "<p:sldMaster/>", std::nullopt},
        {"not UTF-8", "<p:sldLayout type=\"\xff\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto archive = package_of({{"ppt/slideLayouts/slideLayout1.xml", c.layout}});
        EXPECT_EQ(read_layout_meta(archive, LayoutEntry{"L1", "ppt/slideLayouts/slideLayout1.xml"}, std::nullopt), c.expected)
            << c.name;
    }
    const auto archive = package_of({});
    EXPECT_EQ(read_layout_meta(archive, LayoutEntry{"L1", "ppt/slideLayouts/slideLayout1.xml"}, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides

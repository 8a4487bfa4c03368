// Backgrounds resolved into self-contained fragments, and the two text lookups of the master
// summary (n-th top-level element, level-1 Latin typeface of a text style).
#include <gtest/gtest.h>

#include "slides/reader/background.hpp"

namespace ondrel::slides {
namespace {

const std::string kTheme =
    R"(<a:theme><a:themeElements><a:fmtScheme><a:fillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="50000"><a:schemeClr val="phClr"><a:shade val="30000"/><a:satMod val="200000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"/></a:gs></a:gsLst></a:gradFill>)"
    R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)"
    R"(</a:fillStyleLst><a:bgFillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:noFill/>)"
    R"(<a:pattFill prst="pct5"><a:fgClr><a:schemeClr val="phClr"/></a:fgClr><a:bgClr><a:schemeClr val="bg2"/></a:bgClr></a:pattFill>)"
    R"(</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>)";

std::string master_with_bg(const std::string& bg) {
    return R"(<p:sldMaster xmlns:p="urn:p" xmlns:a="urn:a"><p:cSld>)" + bg + "<p:spTree/></p:cSld></p:sldMaster>";
}

std::string resolved(const std::string& fill) { return "<p:bg><p:bgPr>" + fill + "<a:effectLst/></p:bgPr></p:bg>"; }

TEST(Backgrounds, ResolvesThemeReferences) {
    const std::string direct = R"(<p:bg><p:bgPr><a:solidFill><a:schemeClr val="bg2"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)";
    const std::string prst_ref = R"(<p:bg><p:bgRef idx="1001"><a:prstClr val="black"/></p:bgRef></p:bg>)";
    struct Case {
        std::string name;
        std::string bg;
        bool with_theme;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"direct, with theme", direct, true, direct},
        {"direct, without theme", direct, false, direct},
        {"idx 1001 scheme colour", R"(<p:bg><p:bgRef idx="1001"> <a:schemeClr val="bg1"/> </p:bgRef></p:bg>)", true,
         resolved(R"(<a:solidFill><a:schemeClr val="bg1"/></a:solidFill>)")},
        {"idx 2 second fill style", R"(<p:bg><p:bgRef idx="2"><a:schemeClr val="accent2"/></p:bgRef></p:bg>)", true,
         resolved(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="accent2"><a:tint val="50000"/></a:schemeClr></a:gs>)"
                  R"(<a:gs pos="50000"><a:schemeClr val="accent2"><a:shade val="30000"/><a:satMod val="200000"/></a:schemeClr></a:gs>)"
                  R"(<a:gs pos="100000"><a:schemeClr val="accent2"/></a:gs></a:gsLst></a:gradFill>)")},
        {"idx 1003 third background style", R"(<p:bg><p:bgRef idx="+1003"><a:schemeClr val="tx2"/></p:bgRef></p:bg>)", true,
         resolved(R"(<a:pattFill prst="pct5"><a:fgClr><a:schemeClr val="tx2"/></a:fgClr><a:bgClr><a:schemeClr val="bg2"/></a:bgClr></a:pattFill>)")},
        {"srgb recolours phClr only", R"(<p:bg><p:bgRef idx="2"><a:srgbClr val="1F4E79"/></p:bgRef></p:bg>)", true,
         resolved(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="1F4E79"><a:tint val="50000"/></a:srgbClr></a:gs>)"
                  R"(<a:gs pos="50000"><a:srgbClr val="1F4E79"><a:shade val="30000"/><a:satMod val="200000"/></a:srgbClr></a:gs>)"
                  R"(<a:gs pos="100000"><a:srgbClr val="1F4E79"/></a:gs></a:gsLst></a:gradFill>)")},
        {"srgb leaves other scheme colours", R"(<p:bg><p:bgRef idx="1003"><a:srgbClr val="00FF00"/></p:bgRef></p:bg>)", true,
         resolved(R"(<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="00FF00"/></a:fgClr><a:bgClr><a:schemeClr val="bg2"/></a:bgClr></a:pattFill>)")},
        {"idx 0 no fill", R"(<p:bg><p:bgRef idx="0"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", true,
         "<p:bg><p:bgPr><a:noFill/><a:effectLst/></p:bgPr></p:bg>"},
        {"idx 0 without theme", R"(<p:bg><p:bgRef idx="0"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", false, std::nullopt},
        {"missing theme", R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", false, std::nullopt},
        {"idx past the list", R"(<p:bg><p:bgRef idx="4"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", true, std::nullopt},
        {"idx not a number", R"(<p:bg><p:bgRef idx="x"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", true, std::nullopt},
        {"idx missing", R"(<p:bg><p:bgRef><a:schemeClr val="bg1"/></p:bgRef></p:bg>)", true, std::nullopt},
        {"unclosed reference", R"(<p:bg><p:bgRef idx="1"><a:schemeClr val="bg1"/></p:bg>)", true, std::nullopt},
        {"other colour kind keeps the reference", prst_ref, true, prst_ref},
        {"no background", "", true, std::nullopt},
        {"background with attributes", R"(<p:bg bwMode="white"><p:bgPr><a:noFill/></p:bgPr></p:bg>)", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto theme = c.with_theme ? std::optional<std::string_view>(kTheme) : std::nullopt;
        EXPECT_EQ(resolve_background_xml(master_with_bg(c.bg), theme), c.expected) << c.name;
    }
    EXPECT_EQ(resolve_background_xml(master_with_bg(direct), std::string_view("\xff")), direct);
    EXPECT_EQ(resolve_background_xml("<p:bg>\xff</p:bg>", kTheme), std::nullopt) << "a part that is not UTF-8";
}

TEST(RawLookups, NthTopLevelElement) {
    struct Case {
        std::string xml;
        std::size_t n;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {R"(<a/><b x="1"><c/></b><d/>)", 0, "<a/>"},
        {R"(<a/><b x="1"><c/></b><d/>)", 1, R"(<b x="1"><c/></b>)"},
        {R"(<a/><b x="1"><c/></b><d/>)", 2, "<d/>"},
        {R"(<a/><b x="1"><c/></b><d/>)", 3, std::nullopt},
        {"</a><b/>", 0, std::nullopt},
        {"</a><b/>", 1, std::nullopt},
        {"<b><b/></b><c/>", 1, "<c/>"},
        {" text <!-- c --><a>t</a>", 0, "<a>t</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(nth_top_level_element_xml(c.xml, c.n), c.expected) << c.xml << " n=" << c.n;
}

TEST(RawLookups, LevelOneLatinTypeface) {
    auto style = [](const std::string& open, const std::string& level1) {
        return "<p:txStyles>" + open + "<a:lvl1pPr>" + level1 + "</a:lvl1pPr><a:lvl2pPr><a:defRPr><a:latin typeface=\"Later\"/>"
               "</a:defRPr></a:lvl2pPr></p:titleStyle></p:txStyles>";
    };
    struct Case {
        std::string name;
        std::string xml;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"theme reference", style("<p:titleStyle>", R"(<a:defRPr><a:latin typeface="+mj-lt"/></a:defRPr>)"), "+mj-lt"},
        {"empty", style("<p:titleStyle>", R"(<a:defRPr><a:latin typeface=""/></a:defRPr>)"), std::nullopt},
        {"level 1 without latin", style("<p:titleStyle>", "<a:defRPr/>"), std::nullopt},
        {"attributes on the style tag", style(R"(<p:titleStyle x="1">)", R"(<a:latin typeface="A"/>)"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(master_style_level1_latin_typeface(c.xml, "titleStyle"), c.expected) << c.name;
    EXPECT_EQ(master_style_level1_latin_typeface(style("<p:titleStyle>", R"(<a:latin typeface="A"/>)"), "bodyStyle"),
              std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides

#pragma once
// Parts of a small presentation package for the package-level readers: slides on layouts on one
// master with a theme, each part with the relationships that link them.
#include <string>
#include <vector>

#include "slides/model/shape.hpp"
#include "slides/tests/reader/package_fixture.hpp"

namespace ondrel::slides::test {

inline std::string deck_theme(const std::string& scheme_extra = "") {
    return R"(<a:theme xmlns:a="urn:a" name="Office Theme"><a:themeElements><a:clrScheme name="Office">)"
           R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"
           R"(<a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>)"
           R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2>)" +
           scheme_extra +
           R"(</a:clrScheme><a:fontScheme name="F"><a:majorFont><a:latin typeface="Calibri Light"/></a:majorFont>)"
           R"(<a:minorFont><a:latin typeface="Calibri"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
}

// A decoration: a rectangle filled with a scheme colour.
inline std::string deco_sp(int id, const std::string& scheme_colour = "accent1") {
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="deco"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm>)"
           R"(<a:prstGeom prst="rect"/><a:solidFill><a:schemeClr val=")" +
           scheme_colour + R"("/></a:solidFill></p:spPr></p:sp>)";
}

inline std::string title_ph(int id, const std::string& xfrm = "") {
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr>)" + xfrm +
           R"(</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p></p:txBody></p:sp>)";
}

inline std::string part_with_tree(const std::string& root, const std::string& tree, const std::string& attrs = "",
                                  const std::string& after_csld = "") {
    return "<p:" + root + R"( xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r")" + attrs + "><p:cSld><p:spTree>" + tree +
           "</p:spTree></p:cSld>" + after_csld + "</p:" + root + ">";
}

inline const std::string master_clr_map =
    R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent2" accent2="accent1" accent3="accent3" )"
    R"(accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>)";

// Slides 1..count, slide i on layout layout_of(i); layouts 1..layouts each with one decoration
// (id 100 + k); the master with one decoration (id 50) and a title placeholder.
inline PackageEntries deck(int count, int layouts, int (*layout_of)(int)) {
    PackageEntries entries;
    std::string list;
    std::vector<std::pair<std::string, std::string>> pres_rels;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        list += R"(<p:sldId id=")" + std::to_string(255 + i) + R"(" r:id="rId)" + n + R"("/>)";
        pres_rels.emplace_back("rId" + n, "slide|slides/slide" + n + ".xml");
        entries.emplace_back("ppt/slides/slide" + n + ".xml", part_with_tree("sld", title_ph(2)));
        entries.emplace_back("ppt/slides/_rels/slide" + n + ".xml.rels",
                             rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout" + std::to_string(layout_of(i)) + ".xml"}}));
    }
    entries.emplace_back("ppt/presentation.xml",
                         R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldIdLst>)" + list + "</p:sldIdLst></p:presentation>");
    entries.emplace_back("ppt/_rels/presentation.xml.rels", rels_of(pres_rels));
    for (int k = 1; k <= layouts; ++k) {
        const std::string n = std::to_string(k);
        entries.emplace_back("ppt/slideLayouts/slideLayout" + n + ".xml",
                             part_with_tree("sldLayout", deco_sp(100 + k) + title_ph(2)));
        entries.emplace_back("ppt/slideLayouts/_rels/slideLayout" + n + ".xml.rels",
                             rels_of({{"rId1", "slideMaster|../slideMasters/slideMaster1.xml"}}));
    }
    entries.emplace_back("ppt/slideMasters/slideMaster1.xml",
                         part_with_tree("sldMaster", deco_sp(50) + title_ph(2, R"(<a:xfrm><a:off x="10" y="20"/><a:ext cx="30" cy="40"/></a:xfrm>)"),
                                        "", master_clr_map));
    entries.emplace_back("ppt/slideMasters/_rels/slideMaster1.xml.rels", rels_of({{"rId1", "theme|../theme/theme1.xml"}}));
    entries.emplace_back("ppt/theme/theme1.xml", deck_theme());
    return entries;
}

inline std::vector<std::uint32_t> source_ids(const std::vector<Shape>& shapes) {
    std::vector<std::uint32_t> ids;
    for (const Shape& shape : shapes) {
        std::visit(
            [&](const auto& value) {
                if constexpr (requires { value.source_id; }) ids.push_back(value.source_id.value_or(0));
            },
            shape.value);
    }
    return ids;
}

}  // namespace ondrel::slides::test

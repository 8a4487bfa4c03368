// Copies of kept package parts for a copied sheet: fresh numbered names, content types, and
// relationships that point the copy at copies of its charts while pictures stay shared.
#include "sheets/xml_postprocess/sheet_part_copy.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

Bytes copied_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string part_text(const PreservedParts& parts, const std::string& name) {
    const auto& bytes = parts.parts.at(name);
    return std::string(bytes.begin(), bytes.end());
}

std::string link_of(std::string_view id, std::string_view target, std::string_view extra = "") {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"t\" Target=\"" + std::string(target) + "\"" +
           std::string(extra) + "/>";
}

std::string links_part(const std::string& elements) {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"r\">" + elements + "</Relationships>";
}

// A drawing with a chart and a picture; the chart has a style part, a user-shape drawing and an
// external link.
PreservedParts drawing_with_chart() {
    PreservedParts parts;
    parts.parts = {
        {"xl/drawings/drawing1.xml", copied_bytes("<xdr:wsDr/>")},
        {"xl/drawings/_rels/drawing1.xml.rels",
         copied_bytes(links_part(link_of("rId1", "../charts/chart1.xml") + link_of("rId2", "../media/image1.png")))},
        {"xl/charts/chart1.xml", copied_bytes("<c:chartSpace/>")},
        {"xl/charts/_rels/chart1.xml.rels",
         copied_bytes(links_part(link_of("rId1", "style1.xml") + link_of("rId2", "../drawings/drawing2.xml") +
                       link_of("rId3", "http://exemplo.com/x", " TargetMode=\"External\"")))},
        {"xl/charts/style1.xml", copied_bytes("<cs:chartStyle/>")},
        {"xl/drawings/drawing2.xml", copied_bytes("<c:userShapes/>")},
        {"xl/media/image1.png", copied_bytes("PNG")},
    };
    parts.content_types = {{"/xl/drawings/drawing1.xml", "drawing"}, {"/xl/charts/chart1.xml", "chart"}};
    return parts;
}

TEST(DuplicatePreservedPart, DrawingWithItsChartsUnderFreeNumbers) {
    PreservedParts parts = drawing_with_chart();
    const auto copy = duplicate_preserved_part(parts, "xl/drawings/drawing1.xml", 0);
    ASSERT_EQ(copy, "xl/drawings/drawing3.xml");
    EXPECT_EQ(part_text(parts, "xl/drawings/drawing3.xml"), "<xdr:wsDr/>");
    // The chart gets the lowest free number; the picture stays shared.
    EXPECT_EQ(part_text(parts, "xl/drawings/_rels/drawing3.xml.rels"),
              links_part(link_of("rId1", "../charts/chart2.xml") + link_of("rId2", "../media/image1.png")));
    EXPECT_EQ(part_text(parts, "xl/charts/chart2.xml"), "<c:chartSpace/>");
    // Followed from the chart: its style part and the user shapes (the drawing copied at depth 2
    // while drawing3 is taken gets number 4); the external link stays.
    EXPECT_EQ(part_text(parts, "xl/charts/_rels/chart2.xml.rels"),
              links_part(link_of("rId1", "style2.xml") + link_of("rId2", "../drawings/drawing4.xml") +
                   link_of("rId3", "http://exemplo.com/x", " TargetMode=\"External\"")));
    EXPECT_EQ(part_text(parts, "xl/drawings/drawing4.xml"), "<c:userShapes/>");
    EXPECT_EQ(parts.content_types.at("/xl/drawings/drawing3.xml"), "drawing");
    EXPECT_EQ(parts.content_types.at("/xl/charts/chart2.xml"), "chart");
    EXPECT_FALSE(parts.content_types.contains("/xl/charts/style2.xml"));
    EXPECT_FALSE(parts.parts.contains("xl/media/image2.png"));
    EXPECT_FALSE(parts.parts.contains("xl/drawings/_rels/drawing4.xml.rels"));
    // The source is untouched.
    EXPECT_EQ(part_text(parts, "xl/drawings/_rels/drawing1.xml.rels"),
              links_part(link_of("rId1", "../charts/chart1.xml") + link_of("rId2", "../media/image1.png")));
}

TEST(DuplicatePreservedPart, NamesAndMissingParts) {
    const struct Case {
        std::string what;
        std::vector<std::string> kept;
        std::string path;
        std::optional<std::string> want;
    } cases[] = {
        {"lowest free, not one above", {"xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/charts/chart4.xml"},
         "xl/charts/chart4.xml", "xl/charts/chart3.xml"},
        {"no folder", {"sheet.xml"}, "sheet.xml", "sheet1.xml"},
        {"no extension", {"xl/blob7"}, "xl/blob7", "xl/blob1"},
        {"stem of digits only", {"xl/12.bin"}, "xl/12.bin", "xl/1.bin"},
        {"not kept", {"xl/charts/chart1.xml"}, "xl/charts/chart9.xml", std::nullopt},
    };
    for (const Case& c : cases) {
        PreservedParts parts;
        for (const std::string& name : c.kept) parts.parts.emplace(name, copied_bytes(name));
        const std::size_t before = parts.parts.size();
        EXPECT_EQ(duplicate_preserved_part(parts, c.path, 0), c.want) << c.what;
        EXPECT_EQ(parts.parts.size(), before + (c.want ? 1 : 0)) << c.what << ": no relationships part is made";
        if (c.want) {
            EXPECT_EQ(part_text(parts, *c.want), c.path) << c.what;
        }
    }
}

TEST(DuplicatePreservedPart, RelationshipsBeyondTheDeepestLevelStayShared) {
    PreservedParts parts;
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "xl/drawings/drawing" + std::to_string(n) + ".xml";
        parts.parts.emplace(name, copied_bytes(name));
        if (n < 4) {
            parts.parts.emplace("xl/drawings/_rels/drawing" + std::to_string(n) + ".xml.rels",
                                copied_bytes(links_part(link_of("rId1", "drawing" + std::to_string(n + 1) + ".xml"))));
        }
    }
    ASSERT_EQ(duplicate_preserved_part(parts, "xl/drawings/drawing1.xml", 0), "xl/drawings/drawing5.xml");
    EXPECT_EQ(part_text(parts, "xl/drawings/_rels/drawing5.xml.rels"), links_part(link_of("rId1", "drawing6.xml")));
    EXPECT_EQ(part_text(parts, "xl/drawings/_rels/drawing6.xml.rels"), links_part(link_of("rId1", "drawing7.xml")));
    // drawing7 is the copy of drawing3 made at depth 2; drawing4 reached from it is copied at
    // depth 3, whose relationships part would be copied verbatim (drawing4 has none).
    EXPECT_EQ(part_text(parts, "xl/drawings/_rels/drawing7.xml.rels"), links_part(link_of("rId1", "drawing8.xml")));
    EXPECT_EQ(part_text(parts, "xl/drawings/drawing8.xml"), "xl/drawings/drawing4.xml");
    EXPECT_FALSE(parts.parts.contains("xl/drawings/drawing9.xml"));
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess

// Relationship parts, content types and drawing parts read as text: Targets of a kind, path
// resolution inside the package, content-type lookups, the root element split into its children,
// and the keeping of relationships that lead to preserved parts.
#include "sheets/writer/package_rels_text.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

constexpr std::string_view kSheetRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://x" TargetMode="External"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/>)"
    R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings" Target="../printerSettings/printerSettings1.bin"/>)"
    R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="../tables/table1.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="../tables/table2.xml"/>)"
    R"(</Relationships>)";

TEST(PackageRelsText, TargetsOfEachKind) {
    EXPECT_EQ(drawing_rel_target(kSheetRels), "../drawings/drawing1.xml");
    EXPECT_EQ(vml_drawing_rel_target(kSheetRels), "../drawings/vmlDrawing1.vml");
    EXPECT_EQ(comments_rel_target(kSheetRels), "../comments1.xml");
    EXPECT_EQ(printer_settings_rel_target(kSheetRels), "../printerSettings/printerSettings1.bin");
    EXPECT_EQ(rels_targets_of_type(kSheetRels, "table"),
              (std::vector<std::string_view>{"../tables/table1.xml", "../tables/table2.xml"}));
    EXPECT_EQ(rels_targets(kSheetRels).size(), 7u);
    EXPECT_EQ(drawing_rel_target("<Relationships/>"), std::nullopt);

    // "chart" is not "chartEx"; a type followed by a blank counts too.
    constexpr std::string_view kDrawingRels =
        R"(<Relationships><Relationship Id="a" Type="x/relationships/chartEx" Target="../charts/chartEx1.xml"/>)"
        R"(<Relationship Type="x/relationships/chart" Id="b" Target="../charts/chart2.xml"/>)"
        R"(<Relationship Id="c" Type="x/relationships/chart"  Target="../charts/chart3.xml"/></Relationships>)";
    EXPECT_EQ(rels_targets_of_type(kDrawingRels, "chart"),
              (std::vector<std::string_view>{"../charts/chart2.xml", "../charts/chart3.xml"}));
    EXPECT_EQ(rels_targets_of_type(kDrawingRels, "chartEx"), (std::vector<std::string_view>{"../charts/chartEx1.xml"}));
    // An element without "/>" after it ends the scan.
    EXPECT_TRUE(rels_targets(R"(<Relationship Target="a.xml">)").empty());
}

TEST(PackageRelsText, TargetAttributes) {
    const struct {
        std::string_view element;
        std::optional<std::string_view> any, at_boundary;
    } cases[] = {
        {R"(<Relationship Id="r" Target="a.xml"/>)", "a.xml", "a.xml"},
        {R"(<Relationship TargetMode="External" Target="http://x"/>)", "http://x", "http://x"},
        {R"(<Relationship xTarget="no.xml" Target="yes.xml"/>)", "no.xml", "yes.xml"},
        {R"(<Relationship Target='single.xml'/>)", std::nullopt, std::nullopt},
        {R"(<Relationship Target="open)", std::nullopt, std::nullopt},
        {R"(Target="start.xml")", "start.xml", "start.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(target_attribute(c.element), c.any) << c.element;
        EXPECT_EQ(target_attribute_at_boundary(c.element), c.at_boundary) << c.element;
    }
}

TEST(PackageRelsText, PathsStayInsideThePackage) {
    const struct {
        std::string_view base, target, resolved, joined;
    } cases[] = {
        {"xl/worksheets/", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
        {"xl/", "externalLinks/externalLink1.xml", "xl/externalLinks/externalLink1.xml", "xl/externalLinks/externalLink1.xml"},
        {"xl/worksheets/", "/xl/media/image1.png", "xl/media/image1.png", "xl/media/image1.png"},
        {"xl/worksheets/", "/xl/../etc/passwd", "xl/../etc/passwd", "etc/passwd"},
        {"xl/worksheets/", "../../../../etc/passwd", "etc/passwd", "etc/passwd"},
        {"xl/drawings", "./a//b/./c.xml", "xl/drawings/a/b/c.xml", "xl/drawings/a/b/c.xml"},
        {"", "../x.xml", "x.xml", "x.xml"},
        {"xl/", "a\\b%20c.XML", "xl/a\\b%20c.XML", "xl/a\\b%20c.XML"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_target_path(c.base, c.target), c.resolved) << c.base << " + " << c.target;
        EXPECT_EQ(join_rel_target(c.base, c.target), c.joined) << c.base << " + " << c.target;
    }
    EXPECT_EQ(rels_name_of("xl/drawings/drawing1.xml"), "xl/drawings/_rels/drawing1.xml.rels");
    EXPECT_EQ(rels_name_of("top.xml"), "_rels/top.xml.rels");
}

TEST(PackageRelsText, ContentTypesAndMedia) {
    constexpr std::string_view kTypes =
        R"(<Types><Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.theme+xml"/>)"
        R"(<Override ContentType="application/x-first" PartName="/xl/a.xml"/>)"
        R"(<Override PartName="/xl/b.xml"/></Types>)";
    EXPECT_EQ(content_type_of_part(kTypes, "/xl/theme/theme1.xml"), "application/vnd.theme+xml");
    EXPECT_EQ(content_type_of_part(kTypes, "/xl/a.xml"), "application/x-first");
    EXPECT_EQ(content_type_of_part(kTypes, "/xl/b.xml"), std::nullopt);
    EXPECT_EQ(content_type_of_part(kTypes, "/xl/theme/theme1"), std::nullopt);
    EXPECT_EQ(content_type_of_part(kTypes, "xl/theme/theme1.xml"), std::nullopt);

    const struct {
        std::string_view rels;
        bool media;
    } cases[] = {
        {R"(<Relationship Target="../media/image1.png"/>)", true},
        {R"(<Relationship Target="/xl/media/image1.emf"/>)", true},
        {R"(<Relationship Target="../embeddings/oleObject1.bin"/>)", true},
        {R"(<Relationship Target="../charts/chart1.xml"/>)", false},
        {"\xff../media/image1.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(rels_reference_media(c.rels), c.media) << c.rels;
}

TEST(PackageRelsText, RootElementChildren) {
    const std::string_view drawing =
        R"(<?xml version="1.0"?><!-- a > b --><!DOCTYPE x><xdr:wsDr xmlns:xdr="urn:x" a='1>2'>)"
        R"(<xdr:twoCellAnchor><xdr:pic><![CDATA[</xdr:twoCellAnchor>]]></xdr:pic></xdr:twoCellAnchor> )"
        R"(<xdr:absoluteAnchor/><!-- gap --><?pi x?><xdr:oneCellAnchor editAs="x"><a/></xdr:oneCellAnchor></xdr:wsDr>)";
    const auto root = parse_root_element(drawing);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->attributes, (std::vector<std::pair<std::string, std::string>>{{"xmlns:xdr", "urn:x"}, {"a", "1>2"}}));
    EXPECT_EQ(root->children,
              (std::vector<std::string_view>{
                  R"(<xdr:twoCellAnchor><xdr:pic><![CDATA[</xdr:twoCellAnchor>]]></xdr:pic></xdr:twoCellAnchor>)",
                  "<xdr:absoluteAnchor/>", R"(<xdr:oneCellAnchor editAs="x"><a/></xdr:oneCellAnchor>)"}));

    const auto empty = parse_root_element(R"(<root b="2"/>)");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->children.empty());
    for (std::string_view bad : {"", "no tags", "<root><a>", "<!-- open <root/>", "<root a=\"x>", "<root><![CDATA[x</root>"})
        EXPECT_FALSE(parse_root_element(bad)) << bad;
}

TEST(PackageRelsText, StartTagAttributes) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const struct {
        std::string_view tag;
        Pairs want;
    } cases[] = {
        {R"(<a x="1" y='2'/>)", {{"x", "1"}, {"y", "2"}}},
        {R"(<a  x = "1"  y="a'b">)", {{"x", "1"}, {"y", "a'b"}}},
        {"<a>", {}},
        {R"(<a x=1 y="2">)", {}},
        {R"(<a x="1" y="open>)", {{"x", "1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_start_tag(c.tag), c.want) << c.tag;
}

TEST(PackageRelsText, KeepsRelationshipsToPreservedPartsOnly) {
    const std::unordered_map<std::string, SharedBytes> parts = {
        {"xl/vbaProject.bin", {}}, {"xl/drawings/vmlDrawing1.vml", {}}, {"xl/externalLinks/externalLink1.xml", {}}};
    const std::set<std::string> linked = {"xl/drawings/vmlDrawing1.vml"};
    std::unordered_map<std::string, std::vector<std::string>> kept;
    RelationshipKeeping keeping{parts, linked, kept};
    constexpr std::string_view kWorkbookRels =
        R"(<Relationships><Relationship Id="rId1" Type="t/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="t/vbaProject" Target="vbaProject.bin"/>)"
        R"(<Relationship Id="rId3" Type="t/externalLink" Target="externalLinks/externalLink1.xml" TargetMode="External"/>)"
        R"(<Relationship Id="rId4" Type="t/externalLink" Target="/xl/externalLinks/externalLink1.xml"/></Relationships>)";
    collect_preserved_relationships(keeping, "xl/_rels/workbook.xml.rels", kWorkbookRels);
    collect_preserved_relationships(keeping, "xl/worksheets/_rels/sheet1.xml.rels",
                                    R"(<Relationship Id="rId9" Type="t/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/>)");
    collect_preserved_relationships(keeping, "_rels/.rels", "");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.at("xl/_rels/workbook.xml.rels"),
              (std::vector<std::string>{R"(<Relationship Id="rId2" Type="t/vbaProject" Target="vbaProject.bin"/>)",
                                        R"(<Relationship Id="rId4" Type="t/externalLink" Target="/xl/externalLinks/externalLink1.xml"/>)"}));
}

}  // namespace
}  // namespace ondrel::sheets::writer

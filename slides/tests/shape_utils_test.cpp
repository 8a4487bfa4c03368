// Shape, placeholder and part-name utilities shared by the reader, the writer and the save path.
#include <gtest/gtest.h>

#include "serde/json.hpp"
#include "slides/api/shape_utils.hpp"

namespace ondrel::slides {
namespace {

TEST(ShapeUtils, PlaceholderTypes) {
    const std::pair<const char*, PlaceholderType> cases[] = {
        {"title", {PlaceholderType::Title{}}},   {"body", {PlaceholderType::Body{}}},
        {"ctrTitle", {PlaceholderType::CtrTitle{}}}, {"subTitle", {PlaceholderType::SubTitle{}}},
        {"dt", {PlaceholderType::Date{}}},       {"ftr", {PlaceholderType::Footer{}}},
        {"sldNum", {PlaceholderType::SlideNum{}}}, {"pic", {PlaceholderType::Pic{}}},
        {"chart", {PlaceholderType::Chart{}}},   {"obj", {PlaceholderType::Other{"obj"}}},
        {"Title", {PlaceholderType::Other{"Title"}}}, {"", {PlaceholderType::Other{""}}},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(placeholder_type_from_attr(text), type) << text;
    EXPECT_EQ(preset_geometry_name(GeometricKind::NoSmoking), "noSmoking");
    EXPECT_EQ(preset_geometry_name(GeometricKind::LShape), "corner");
}

TEST(ShapeUtils, ClearSourceIds) {
    Shape::Text text;
    text.source_id = 3;
    Shape::Group inner;
    inner.source_id = 4;
    inner.children.push_back(Shape{text});
    Shape::Group outer;
    outer.source_id = 5;
    outer.children.push_back(Shape{inner});
    outer.children.push_back(Shape{text});
    Shape shape{outer};
    clear_source_ids(shape);
    Shape::Group expected_inner;
    expected_inner.children.push_back(Shape{Shape::Text{}});
    Shape::Group expected;
    expected.children.push_back(Shape{expected_inner});
    expected.children.push_back(Shape{Shape::Text{}});
    EXPECT_EQ(shape, Shape{expected});
}

TEST(ShapeUtils, ChartXmlRawInJson) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"kind":"chart","chart_xml_raw":""})", false},
        {R"({"kind":"chart","chart_xml_raw":null})", false},
        {R"({"a":[[{"chart_xml_raw":"<c/>"}]]})", true},
        {R"({"chart_xml_raw":false})", true},
        {R"({"chart_xml_raw":{}})", true},
        {R"([1,"chart_xml_raw",{"x":{"chart_xml_raw":""}}])", false},
        {R"("chart_xml_raw")", false},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = serde::parse_json(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(json_has_chart_xml_raw(*value), expected) << text;
    }
}

TEST(ShapeUtils, MasterLayoutPartsAndLayoutStems) {
    using Entries = std::map<std::string, std::string>;
    EXPECT_FALSE(has_master_or_layout_parts(Entries{{"ppt/slideLayouts/_rels/slideLayout1.xml.rels", ""},
                                                    {"ppt/slideMasters/_rels/slideMaster1.xml.rels", ""}}));
    EXPECT_TRUE(has_master_or_layout_parts(Entries{{"ppt/slideLayouts/slideLayout1.xml", ""}}));
    EXPECT_TRUE(has_master_or_layout_parts(Entries{{"ppt/slideMasters/slideMaster1.xml", ""}}));
    EXPECT_FALSE(has_master_or_layout_parts(Entries{{"ppt/slideLayoutsX.xml", ""}}));
    EXPECT_FALSE(has_master_or_layout_parts(Entries{}));

    TemplatePackage package;
    for (const char* name : {"ppt/slideLayouts/slideLayout10.xml", "ppt/slideLayouts/slideLayout2.xml",
                             "ppt/slideLayouts/custom.xml", "ppt/slideLayouts/slideLayout1.xml",
                             "ppt/slideLayouts/layout2b.xml", "ppt/slideLayouts/sub/slideLayout3.xml",
                             "ppt/slideLayouts/slideLayout4.xml.rels", "ppt/slideLayouts/x.xml.xml",
                             "ppt/slideMasters/slideMaster1.xml"}) {
        package.parts[name] = "";
    }
    EXPECT_EQ(template_layout_stems(package),
              (std::vector<std::string>{"slideLayout1", "slideLayout2", "slideLayout10", "custom", "layout2b", "x"}));
    EXPECT_EQ(natural_name_key("slideLayout4294967296"), (std::pair<std::uint32_t, std::string>{4294967295u, "slideLayout4294967296"}));
    EXPECT_EQ(natural_name_key("a007"), (std::pair<std::uint32_t, std::string>{7u, "a007"}));
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

TEST(ShapeUtils, ComparableCopies) {
    Shape::Image picture;
    picture.source_id = 8;
    picture.source_path_in_zip = "ppt/media/image1.png";
    Shape::Group group;
    group.source_id = 9;
    group.children = {Shape{picture}};
    const std::vector<Shape> shapes = {Shape{group}, Shape{picture}};
    const std::vector<Shape> copies = comparable_shape_copies(shapes);
    Shape::Image bare = picture;
    bare.source_id.reset();
    bare.source_path_in_zip.clear();
    Shape::Group bare_group;
    bare_group.children = {Shape{bare}};
    EXPECT_EQ(copies, (std::vector<Shape>{Shape{bare_group}, Shape{bare}}));
    EXPECT_EQ(std::get<Shape::Image>(shapes[1].value).source_path_in_zip, "ppt/media/image1.png");
}

TEST(ShapeUtils, FirstPlaceholder) {
    Placeholder title;
    title.ph_type = PlaceholderType{PlaceholderType::Title{}};
    Placeholder body;
    body.ph_type = PlaceholderType{PlaceholderType::Body{}};
    body.idx = 1;
    Shape::Text plain;
    Shape::Geometric geometric;
    geometric.placeholder = body;
    Shape::Text titled;
    titled.placeholder = title;
    Shape::Group group;
    group.children = {Shape{titled}};
    EXPECT_EQ(first_placeholder({Shape{plain}, Shape{group}, Shape{geometric}, Shape{titled}}), body);
    EXPECT_EQ(first_placeholder({Shape{plain}, Shape{group}}), std::nullopt);
}

TEST(ShapeUtils, MaxTimeNodeId) {
    const std::pair<std::string_view, std::uint32_t> cases[] = {
        {R"(<p:cTn id="7" dur="indefinite"><p:cTn id="12"/><p:cTn id="3"/>)", 12},
        {"<p:timing/>", 0},
        {R"(<p:cTn id="x"/><p:cTn id="+5"/><p:cTnX id="40"/>)", 5},
        {R"(<p:cTn spid="9" id="4"/><p:cTn id="99999999999"/>)", 4},
        {R"(<p:cTn id="4294967295")", 4294967295u},
    };
    for (const auto& [xml, greatest] : cases) EXPECT_EQ(max_ctn_id(xml), greatest) << xml;
}

}  // namespace
}  // namespace ondrel::slides

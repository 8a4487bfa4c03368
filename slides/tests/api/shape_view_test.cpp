// The JSON view of shapes (keys of the JSON form in byte order), the variant records of the theme
// catalogue, and the decoration test built on the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "serde/serde.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/api/shape_view.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/theme/builtin_themes.hpp"

namespace ondrel::slides {
namespace {

std::vector<std::string> view_keys(const serde::Json& view) {
    std::vector<std::string> keys;
    for (const serde::JsonMember& member : view.members()) keys.emplace_back(member.key());
    return keys;
}

serde::Json view_of(const Shape& shape) {
    auto view = shape_json_view(shape);
    EXPECT_TRUE(view.has_value());
    return view ? std::move(*view) : serde::Json();
}

Shape chart_with_raw(std::string path, std::string raw) {
    Shape::Chart chart;
    chart.chart_xml_path = std::move(path);
    chart.chart_xml_raw = std::move(raw);
    return Shape{std::move(chart)};
}

Shape group_of(std::vector<Shape> children) {
    Shape::Group group;
    group.children = std::move(children);
    return Shape{std::move(group)};
}

TEST(ShapeView, KeysAreThoseOfTheJsonFormInByteOrder) {
    EXPECT_EQ(view_keys(view_of(Shape{Shape::Text{}})), (std::vector<std::string>{"paragraphs", "position", "raw", "type"}));
    EXPECT_TRUE(view_of(Shape{Shape::Text{}})["raw"].is_object());
    EXPECT_TRUE(view_of(Shape{Shape::Text{}})["raw"].empty());

    Shape::Image picture;
    picture.image_id = "abc";
    picture.effect_list_xml = "<a:effectLst/>";
    const std::vector<std::string> keys = view_keys(view_of(Shape{picture}));
    EXPECT_TRUE(std::ranges::is_sorted(keys)) << "objects of the view are sorted";
    EXPECT_EQ(keys.back(), "type");
    EXPECT_LT(std::ranges::find(keys, "effect_list_xml"), std::ranges::find(keys, "image_id"));
    EXPECT_EQ(std::ranges::find(keys, "svg_image_id"), keys.end()) << "left out, not null";

    const serde::Json chart = view_of(chart_with_raw("ppt/charts/chart1.xml", "<c:chartSpace/>"));
    EXPECT_EQ(chart["chart_xml_raw"].get_string(), "<c:chartSpace/>");
    EXPECT_EQ(chart["type"].get_string(), "chart");
}

TEST(ShapeView, NonFiniteNumbersAndNestedGroups) {
    Shape::Text text;
    text.fill = Fill{Fill::Gradient{{GradientStop{std::numeric_limits<double>::quiet_NaN(), "FF0000"}, GradientStop{1.0, "0000FF"}},
                                    std::nullopt, false, std::nullopt, std::nullopt}};
    const serde::Json view = view_of(Shape{text});
    const serde::Json* stops = view["fill"].find("stops");
    ASSERT_NE(stops, nullptr);
    // As in the JSON form, whose gradient stops are written with a finite position.
    EXPECT_EQ(stops->items()[0]["position"].get_f64(), 0.0);
    EXPECT_EQ(stops->items()[1]["position"].get_f64(), 1.0);

    const Shape nested = group_of({group_of({group_of({Shape{Shape::Text{}}})})});
    const serde::Json top = view_of(nested);
    const serde::Json* level = &top;
    for (int depth = 0; depth < 3; ++depth) {
        const serde::Json* children = level->find("children");
        ASSERT_NE(children, nullptr) << depth;
        ASSERT_EQ(children->size(), 1u);
        level = &children->items()[0];
    }
    EXPECT_EQ((*level)["type"].get_string(), "text");
}

TEST(ShapeView, DecorationTestAgreesWithTheViewOnEveryFixtureShape) {
    Shape::Geometric geometric;
    geometric.fill_color = "FF0000";
    Shape::Connector connector;
    connector.raw_xml = "<p:cxnSp/>";
    Shape::CustomGeometry custom;
    custom.raw_xml = "<p:sp/>";
    const std::vector<Shape> fixture = {
        Shape{Shape::Text{}}, Shape{Shape::Image{}}, Shape{Shape::Table{}}, Shape{geometric}, Shape{connector}, Shape{custom},
        chart_with_raw("ppt/charts/chart1.xml", "<c:chartSpace/>"), chart_with_raw("ppt/charts/chart2.xml", ""),
    };
    for (const Shape& shape : fixture) {
        const bool by_view = !json_has_chart_xml_raw(view_of(shape));
        if (std::holds_alternative<Shape::Chart>(shape.value)) {
            // Outside the template's charts a chart is never a decoration, whatever its view holds.
            EXPECT_FALSE(api::is_template_decoration(shape, {})) << serde::to_json(shape);
            continue;
        }
        EXPECT_EQ(api::is_template_decoration(shape, {}), by_view) << serde::to_json(shape);
        EXPECT_EQ(api::is_template_decoration(group_of({shape}), {}), by_view) << "a group of it";
    }
    // A chart is a decoration only as one of the template's charts.
    const Shape chart = chart_with_raw("ppt/charts/ondrel_tpl_chart1.xml", "<c:chartSpace/>");
    EXPECT_TRUE(api::is_template_decoration(chart, {"ppt/charts/ondrel_tpl_chart1.xml"}));
    EXPECT_FALSE(api::is_template_decoration(group_of({Shape{Shape::Text{}}, chart}), {}));
}

TEST(ThemeCatalogue, VariantsNeedAllTheirKeys) {
    auto variant = serde::from_json_text<VariantSpec>(R"({"id":"escuro","dark":true,"colors":{"lt1":"000000","dk1":"FFFFFF"},"extra":1})");
    ASSERT_TRUE(variant.has_value());
    EXPECT_EQ(variant->colors.begin()->first, "dk1") << "colours sorted by key";
    EXPECT_TRUE(variant->dark);
    const auto missing = serde::from_json_text<VariantSpec>(R"({"id":"x","colors":{}})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message().find("missing field `dark`"), std::string::npos) << missing.error().message();
    const auto twice = serde::from_json_text<VariantSpec>(R"({"id":"x","dark":false,"dark":true,"colors":{}})");
    ASSERT_FALSE(twice.has_value());
    EXPECT_NE(twice.error().message().find("duplicate field"), std::string::npos) << twice.error().message();

    ASSERT_NE(find_builtin_theme("ondrel-padrao"), nullptr);
    EXPECT_EQ(find_builtin_theme("ondrel-padrao")->name, "Padrão");
    EXPECT_EQ(find_builtin_theme("outro"), nullptr);
}

}  // namespace
}  // namespace ondrel::slides

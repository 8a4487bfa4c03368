// JSON view of text body properties and fill rectangles.
#include <gtest/gtest.h>

#include <limits>

#include "serde/json.hpp"
#include "slides/api/text_body_json.hpp"

namespace ondrel::slides {
namespace {

TEST(TextBodyJson, Properties) {
    TextBodyProperties wrap_only;
    wrap_only.wrap = TextWrap::None;
    TextBodyProperties justify;
    justify.anchor = TextAnchor::Justify;
    TextBodyProperties distribute;
    distribute.anchor = TextAnchor::Distribute;
    TextBodyProperties normal;
    normal.autofit = AutofitKind{AutofitKind::NormalAutofit{62500, 20000}};
    TextBodyProperties reduction_only;
    reduction_only.autofit = AutofitKind{AutofitKind::NormalAutofit{std::nullopt, 20000}};
    TextBodyProperties innermost;
    innermost.vert = "vert270";
    TextBodyProperties middle;
    middle.column_count = 2;
    middle.inherited = innermost;
    TextBodyProperties nested;
    nested.rotation_60k = -60000;
    nested.column_spacing_emu = 914400;
    nested.autofit = AutofitKind{AutofitKind::ShapeAutofit{}};
    nested.inherited = middle;

    const std::pair<TextBodyProperties, std::string> cases[] = {
        {TextBodyProperties{}, "{}"},
        {wrap_only, R"({"wrap":"none"})"},
        {justify, R"({"anchor":"justify"})"},
        {distribute, R"({"anchor":"distribute"})"},
        {normal, R"({"autofit":{"font_scale_x1000":62500,"kind":"normal_autofit","line_spacing_reduction_x1000":20000}})"},
        {reduction_only, R"({"autofit":{"kind":"normal_autofit","line_spacing_reduction_x1000":20000}})"},
        {nested, R"({"autofit":{"kind":"shape_autofit"},"column_spacing_emu":914400,"inherited":{"column_count":2,)"
                 R"("inherited":{"vert":"vert270"}},"rotation_60k":-60000})"},
    };
    for (const auto& [properties, expected] : cases) {
        EXPECT_EQ(serde::to_json_text(text_body_properties_to_json(properties)), expected);
    }
}

TEST(TextBodyJson, FillRectangles) {
    EXPECT_EQ(serde::to_json_text(fill_rect_to_json({0.25, 0, 1, -0.5})), R"({"b":-0.5,"l":0.25,"r":1.0,"t":0.0})");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(serde::to_json_text(fill_rect_to_json({inf, 0.5, nan, -inf})), R"({"b":null,"l":null,"r":null,"t":0.5})");
}

}  // namespace
}  // namespace ondrel::slides

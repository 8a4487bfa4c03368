// The presentation model's defaults are what a missing JSON key gives, and its variant orders
// are the wire's tag indices; equality and copies must reach every nested record.
#include <gtest/gtest.h>

#include <variant>

#include "slides/model/presentation.hpp"

namespace ondrel::slides {
namespace {

TEST(PresentationModel, DefaultsAreWhatAMissingKeyGives) {
    const Presentation presentation;
    EXPECT_EQ(presentation.slide_width_emu, 12192000);
    EXPECT_EQ(presentation.slide_height_emu, 6858000);
    EXPECT_TRUE(presentation.slides.empty());
    EXPECT_FALSE(presentation.master.has_value());
    EXPECT_FALSE(presentation.page_mode.has_value());

    const TableCell cell;
    EXPECT_EQ(cell.col_span, 1u);
    EXPECT_EQ(cell.row_span, 1u);
    EXPECT_FALSE(cell.h_merge || cell.v_merge);

    const ShapeAnimation animation;
    EXPECT_EQ(animation.category, AnimationCategory::Entrance);
    EXPECT_EQ(animation.delay_ms, 0u);
    EXPECT_EQ(animation.duration_ms, 500u);
    EXPECT_EQ(animation.trigger, AnimationTrigger::OnClick);
    EXPECT_EQ(animation.order, 0u);
    EXPECT_FALSE(animation.motion_path.has_value());

    EXPECT_EQ(Shape::Chart{}.chart_type, SlideChartType::Other);

    const InkAnnotation ink;
    EXPECT_EQ(ink.rel_type,
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml");
    EXPECT_EQ(ink.rel_type.size(), 77u);

    const BlipMode::Tile tile;
    EXPECT_EQ(tile.tx_emu, 0);
    EXPECT_EQ(tile.ty_emu, 0);
    EXPECT_EQ(tile.sx, 1.0);
    EXPECT_EQ(tile.sy, 1.0);
    EXPECT_EQ(tile.align, RectAlignment::Tl);

    const FooterSettings footer;
    EXPECT_FALSE(footer.date_visible || footer.slide_number_visible || footer.footer_visible ||
                 footer.skip_on_title_slide);
    EXPECT_TRUE(footer.footer_text.empty());

    const Shape::Text text;
    EXPECT_EQ(text.raw, TextShapeRaw{});
    EXPECT_TRUE(text.paragraphs.empty());
}

// Variant positions are the indices the JSON array form and integer tags use.
TEST(PresentationModel, VariantOrdersMatchTheWireIndices) {
    struct Case {
        const char* what;
        std::size_t index;
        std::size_t expected;
    };
    const Case cases[] = {
        {"shape text", Shape{Shape::Text{}}.value.index(), 0},
        {"shape image", Shape{Shape::Image{}}.value.index(), 1},
        {"shape table", Shape{Shape::Table{}}.value.index(), 2},
        {"shape chart", Shape{Shape::Chart{}}.value.index(), 3},
        {"shape geometric", Shape{Shape::Geometric{}}.value.index(), 4},
        {"shape group", Shape{Shape::Group{}}.value.index(), 5},
        {"shape connector", Shape{Shape::Connector{}}.value.index(), 6},
        {"shape custom geometry", Shape{Shape::CustomGeometry{}}.value.index(), 7},
        {"transition morph", TransitionKind{TransitionKind::Morph{}}.value.index(), 8},
        {"transition random bar", TransitionKind{TransitionKind::RandomBar{}}.value.index(), 15},
        {"transition wheel", TransitionKind{TransitionKind::Wheel{}}.value.index(), 21},
        {"transition unknown", TransitionKind{TransitionKind::Unknown{}}.value.index(), 23},
        {"hyperlink action", Hyperlink{Hyperlink::Action{}}.value.index(), 2},
        {"action unsupported",
         HyperlinkAction{HyperlinkAction::Unsupported{}}.value.index(), 5},
        {"placeholder other", PlaceholderType{PlaceholderType::Other{}}.value.index(), 9},
        {"fill pattern", Fill{Fill::Pattern{}}.value.index(), 4},
        {"autofit shape", AutofitKind{AutofitKind::ShapeAutofit{}}.value.index(), 2},
        {"geometric star4", static_cast<std::size_t>(GeometricKind::Star4), 30},
        {"geometric diamond", static_cast<std::size_t>(GeometricKind::Diamond), 61},
        {"animation path custom", static_cast<std::size_t>(AnimationKind::PathCustom), 35},
        {"category media", static_cast<std::size_t>(AnimationCategory::Media), 4},
        {"alignment br", static_cast<std::size_t>(RectAlignment::Br), 8},
    };
    for (const auto& c : cases) EXPECT_EQ(c.index, c.expected) << c.what;
}

TEST(PresentationModel, PresetGeometryNames) {
    struct Case {
        GeometricKind kind;
        std::string_view name;
    };
    const Case cases[] = {
        {GeometricKind::Rect, "rect"},
        {GeometricKind::Arrow, "rightArrow"},
        {GeometricKind::Callout, "wedgeRoundRectCallout"},
        {GeometricKind::Lightning, "lightningBolt"},
        {GeometricKind::UTurnArrow, "uturnArrow"},
        {GeometricKind::Star4, "star4"},
        {GeometricKind::CalloutLine, "borderCallout1"},
        {GeometricKind::FlowData, "flowChartInputOutput"},
        {GeometricKind::FlowManualInput, "flowChartManualInput"},
        {GeometricKind::RightTriangle, "rtTriangle"},
        {GeometricKind::LShape, "corner"},
        {GeometricKind::NoSmoking, "noSmoking"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preset_geometry_name(c.kind), c.name) << static_cast<int>(c.kind);
    }
}

Shape nested_group(std::string deepest_text) {
    Run run;
    run.text = std::move(deepest_text);
    TableCell cell;
    Paragraph paragraph;
    paragraph.runs.push_back(run);
    cell.text_blocks.push_back(paragraph);
    Shape::Table table;
    table.rows.push_back(TableRow{10, {cell}});
    Shape::Group inner;
    inner.children.push_back(Shape{table});
    Shape::Group outer;
    outer.children.push_back(Shape{inner});
    return Shape{outer};
}

template <class S>
auto& deepest_run(S& shape) {
    auto& outer = std::get<Shape::Group>(shape.value);
    auto& inner = std::get<Shape::Group>(outer.children[0].value);
    auto& table = std::get<Shape::Table>(inner.children[0].value);
    return table.rows[0].cells[0].text_blocks[0].runs[0];
}

TEST(PresentationModel, EqualityAndCopiesReachNestedRecords) {
    const Shape original = nested_group("a");
    Shape copy = original;
    EXPECT_EQ(copy, original);

    deepest_run(copy).text = "b";
    EXPECT_NE(copy, original);
    EXPECT_EQ(deepest_run(original).text, "a");  // the copy was deep

    copy = original;
    deepest_run(copy).bold = true;
    EXPECT_NE(copy, original);

    Slide slide;
    slide.shapes.push_back(original);
    Presentation a;
    a.slides.push_back(slide);
    Presentation b = a;
    EXPECT_EQ(a, b);
    b.slides[0].origin_shapes[7].kind = "sp";
    EXPECT_NE(a, b);

    // Page-mode settings compare as JSON values.
    b = a;
    a.page_mode = serde::Json::object({{"ligado", true}, {"margem", 2}});
    b.page_mode = serde::Json::object({{"margem", 2}, {"ligado", true}});
    EXPECT_EQ(a, b);
    b.page_mode = serde::Json::object({{"margem", 2.0}, {"ligado", true}});
    EXPECT_NE(a, b);  // 2 and 2.0 are different values on the wire
}

TEST(PresentationModel, InheritedBodyPropertiesCopyDeeply) {
    TextBodyProperties innermost;
    innermost.anchor = TextAnchor::Bottom;
    TextBodyProperties middle;
    middle.inherited = innermost;
    TextBodyProperties outer;
    outer.wrap = TextWrap::None;
    outer.inherited = middle;

    TextBodyProperties copy = outer;
    EXPECT_EQ(copy, outer);
    (*copy.inherited)->inherited.value()->anchor = TextAnchor::Top;
    EXPECT_NE(copy, outer);
    EXPECT_EQ((*outer.inherited)->inherited.value()->anchor, TextAnchor::Bottom);

    copy = outer;  // assignment replaces the held chain
    EXPECT_EQ(copy, outer);
}

}  // namespace
}  // namespace ondrel::slides

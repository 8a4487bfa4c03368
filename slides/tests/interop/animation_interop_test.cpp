// Animations and transitions against LibreOffice: a presentation it converts to .pptx reads with
// the effects it was given, and a deck we write with every catalogue effect and with kept and
// changed transitions is read by it as the same effects and transitions.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "slides/animation/motion_path.hpp"
#include "slides/animation/preset_catalogue.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/reader/transition_reader.hpp"
#include "slides/tests/interop/office_fixture.hpp"
#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;
using T = AnimationTrigger;

constexpr std::string_view kAnimationOdfHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" xmlns:anim="urn:oasis:names:tc:opendocument:xmlns:animation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation><draw:page draw:name="p1" draw:master-page-name="Default">
)";

std::string odf_box(const std::string& id, const std::string& text, int column, int row) {
    return R"(<draw:frame draw:id=")" + id + R"(" xml:id=")" + id + R"(" svg:x=")" + std::to_string(1 + 9 * column) +
           R"(cm" svg:y=")" + std::to_string(1 + 3 * row) + R"(cm" svg:width="6cm" svg:height="2cm"><draw:text-box><text:p>)" +
           text + "</text:p></draw:text-box></draw:frame>\n";
}

std::string odf_effect(const std::string& node_type, const std::string& preset_class, const std::string& preset_id,
                       const std::string& begin, const std::string& behaviours) {
    return R"(<anim:par smil:begin=")" + begin + R"(" smil:fill="hold" presentation:node-type=")" + node_type +
           R"(" presentation:preset-class=")" + preset_class + R"(" presentation:preset-id=")" + preset_id + R"(">)" +
           behaviours + "</anim:par>\n";
}

std::string odf_visible(const std::string& target, const std::string& value = "visible", const std::string& begin = "0s") {
    return R"(<anim:set smil:begin=")" + begin + R"(" smil:dur="0.001s" smil:fill="hold" smil:targetElement=")" + target +
           R"(" smil:attributeName="visibility" smil:to=")" + value + R"("/>)";
}

// Six boxes: fade on click (0.5 s), appear with it, fly after them with a 0.25 s delay, spin,
// a custom motion path and a fade exit, each later one on its own click.
std::string animated_odf() {
    std::string doc(kAnimationOdfHead);
    doc += odf_box("idA", "Alfa", 0, 0) + odf_box("idB", "Bravo", 0, 1) + odf_box("idC", "Charlie", 0, 2) +
           odf_box("idD", "Delta", 1, 0) + odf_box("idE", "Echo", 1, 1) + odf_box("idF", "Foxtrot", 1, 2);
    const auto click_group = [](const std::string& inside) { return R"(<anim:par smil:begin="next">)" + inside + "</anim:par>\n"; };
    const auto at = [](const std::string& begin, const std::string& inside) {
        return R"(<anim:par smil:begin=")" + begin + R"(">)" + inside + "</anim:par>\n";
    };
    doc += R"(<anim:par presentation:node-type="timing-root"><anim:seq presentation:node-type="main-sequence">)";
    doc += click_group(
        at("0s", odf_effect("on-click", "entrance", "ooo-entrance-fade-in", "0s",
                            odf_visible("idA") + R"(<anim:transitionFilter smil:dur="0.5s" smil:targetElement="idA" smil:type="fade" smil:subtype="crossfade"/>)") +
                     odf_effect("with-previous", "entrance", "ooo-entrance-appear", "0s", odf_visible("idB"))) +
        at("0.5s", odf_effect("after-previous", "entrance", "ooo-entrance-fly-in", "0.25s",
                              odf_visible("idC") +
                                  R"(<anim:animate smil:dur="1s" smil:fill="hold" smil:targetElement="idC" smil:attributeName="x" smil:values="x;x" smil:keyTimes="0;1" presentation:additive="base"/>)"
                                  R"(<anim:animate smil:dur="1s" smil:fill="hold" smil:targetElement="idC" smil:attributeName="y" smil:values="1+height/2;y" smil:keyTimes="0;1" presentation:additive="base"/>)")));
    doc += click_group(at("0s", odf_effect("on-click", "emphasis", "ooo-emphasis-spin", "0s",
                                           R"(<anim:animateTransform smil:dur="2s" smil:fill="hold" smil:targetElement="idD" smil:by="360" svg:type="rotate"/>)")));
    doc += click_group(at("0s", odf_effect("on-click", "motion-path", "libo-motionpath-curve", "0s",
                                           R"(<anim:animateMotion smil:dur="2s" smil:fill="hold" smil:targetElement="idE" svg:path="M0 0L0.25 0.1" presentation:additive="sum"/>)")));
    doc += click_group(at("0s", odf_effect("on-click", "exit", "ooo-exit-fade-out", "0s",
                                           R"(<anim:transitionFilter smil:dur="0.5s" smil:targetElement="idF" smil:type="fade" smil:subtype="crossfade" smil:mode="out"/>)" +
                                               odf_visible("idF", "hidden", "0.499s"))));
    doc += "</anim:seq></anim:par>\n</draw:page></office:presentation></office:body></office:document>\n";
    return doc;
}

// The first paragraph's text of a text shape.
std::string first_text(const Shape::Text& text) {
    std::string out;
    if (text.paragraphs.empty()) return out;
    for (const auto& run : text.paragraphs[0].runs) out += run.text;
    return out;
}

TEST(AnimationInterop, LibreOfficesPptxReadsWithTheEffectsItWasGiven) {
    testing::TempDir dir;
    test::write_text(dir / "animado.fodp", animated_odf());
    const auto converted = test::soffice_convert(dir.path(), "animado.fodp", "pptx");
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "animado.pptx")) << converted.output;
    auto read = read_pptx(test::file_bytes(dir / "out" / "animado.pptx"));
    ASSERT_TRUE(read.has_value()) << read.error().message();
    ASSERT_EQ(read->first.slides.size(), 1u);
    const Slide& slide = read->first.slides[0];
    test::expect_presentation_round_trip(read->first);

    struct Expected {
        K kind;
        C category;
        T trigger;
        std::uint32_t delay;
        std::uint32_t duration;
        bool path;
    };
    // By box text; appear is an instant setting, one millisecond long.
    const std::map<std::string, Expected> expected = {
        {"Alfa", {K::Fade, C::Entrance, T::OnClick, 0, 500, false}},
        {"Bravo", {K::Appear, C::Entrance, T::WithPrevious, 0, 1, false}},
        {"Charlie", {K::Fly, C::Entrance, T::AfterPrevious, 250, 1000, false}},
        {"Delta", {K::Spin, C::Emphasis, T::OnClick, 0, 2000, false}},
        {"Echo", {K::PathCustom, C::MotionPath, T::OnClick, 0, 2000, true}},
        {"Foxtrot", {K::Fade, C::Exit, T::OnClick, 0, 500, false}},
    };
    std::map<std::string, std::uint32_t> order_by_text;
    std::map<std::uint32_t, std::string> text_by_id;
    for (const Shape& shape : slide.shapes) {
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (!text) continue;
        const std::string name = first_text(*text);
        if (!expected.contains(name)) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(text->animation.has_value());
        ASSERT_TRUE(text->source_id.has_value());
        const Expected& e = expected.at(name);
        const ShapeAnimation& a = *text->animation;
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.category, e.category);
        EXPECT_EQ(a.trigger, e.trigger);
        EXPECT_EQ(a.delay_ms, e.delay);
        EXPECT_EQ(a.duration_ms, e.duration);
        EXPECT_EQ(a.motion_path.has_value(), e.path);
        if (a.motion_path) {
            EXPECT_EQ(a.motion_path->points.size(), 2u) << a.motion_path->raw;
        }
        order_by_text[name] = a.order;
        text_by_id[*text->source_id] = name;
    }
    ASSERT_EQ(order_by_text.size(), expected.size());
    // The slide's effects name the same shapes, in the order of the boxes.
    ASSERT_EQ(slide.effects.size(), expected.size());
    const std::vector<std::string> in_order = {"Alfa", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    for (std::size_t i = 0; i < slide.effects.size(); ++i) {
        EXPECT_EQ(text_by_id[slide.effects[i].spid], in_order[i]) << i;
        EXPECT_EQ(order_by_text[in_order[i]], i);
        EXPECT_FALSE(slide.effects[i].interactive);
        EXPECT_TRUE(slide.effects[i].ctn_id.has_value());
    }
}

// (node type, preset class, preset id) of every effect LibreOffice's ODF export holds, in order.
std::vector<std::tuple<std::string, std::string, std::string>> odf_effects(const std::string& content) {
    std::vector<std::tuple<std::string, std::string, std::string>> effects;
    static const std::regex par(R"re(<anim:par [^>]*presentation:preset-id="[^"]*"[^>]*>)re");
    static const std::regex node(R"re(presentation:node-type="([^"]*)")re");
    static const std::regex preset_class(R"re(presentation:preset-class="([^"]*)")re");
    static const std::regex preset_id(R"re(presentation:preset-id="([^"]*)")re");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), par); it != std::sregex_iterator(); ++it) {
        const std::string tag = it->str();
        std::smatch n, c, i;
        std::regex_search(tag, n, node);
        std::regex_search(tag, c, preset_class);
        std::regex_search(tag, i, preset_id);
        effects.emplace_back(n.empty() ? "" : n[1].str(), c.empty() ? "" : c[1].str(), i.empty() ? "" : i[1].str());
    }
    return effects;
}

struct CatalogueEffect {
    K kind;
    C category;
    std::string odf_class;
    std::string odf_preset;
};

// What LibreOffice calls each effect the catalogue builds (its own names: "flash bulb" for the
// pulse, "turn and grow", the first S curve for the curved path).
const std::vector<CatalogueEffect>& catalogue_effects() {
    static const std::vector<CatalogueEffect> effects = {
        {K::Appear, C::Entrance, "entrance", "ooo-entrance-appear"},
        {K::Fade, C::Entrance, "entrance", "ooo-entrance-fade-in"},
        {K::Fly, C::Entrance, "entrance", "ooo-entrance-fly-in"},
        {K::Wipe, C::Entrance, "entrance", "ooo-entrance-wipe"},
        {K::Split, C::Entrance, "entrance", "ooo-entrance-split"},
        {K::Zoom, C::Entrance, "entrance", "ooo-entrance-zoom"},
        {K::FadedZoom, C::Entrance, "entrance", "ooo-entrance-fade-in-and-zoom"},
        {K::GrowTurn, C::Entrance, "entrance", "ooo-entrance-turn-and-grow"},
        {K::Float, C::Entrance, "entrance", "ooo-entrance-ascend"},
        {K::Shape, C::Entrance, "entrance", "ooo-entrance-circle"},
        {K::Wheel, C::Entrance, "entrance", "ooo-entrance-wheel"},
        {K::Bounce, C::Entrance, "entrance", "ooo-entrance-bounce"},
        {K::RandomBars, C::Entrance, "entrance", "ooo-entrance-random-bars"},
        {K::Blinds, C::Entrance, "entrance", "ooo-entrance-venetian-blinds"},
        {K::Checkerboard, C::Entrance, "entrance", "ooo-entrance-checkerboard"},
        {K::Dissolve, C::Entrance, "entrance", "ooo-entrance-dissolve-in"},
        {K::Diamond, C::Entrance, "entrance", "ooo-entrance-diamond"},
        {K::Plus, C::Entrance, "entrance", "ooo-entrance-plus"},
        {K::Wedge, C::Entrance, "entrance", "ooo-entrance-wedge"},
        {K::Strips, C::Entrance, "entrance", "ooo-entrance-diagonal-squares"},
        {K::Expand, C::Entrance, "entrance", "ooo-entrance-expand"},
        {K::Swivel, C::Entrance, "entrance", "ooo-entrance-swivel"},
        {K::RiseUp, C::Entrance, "entrance", "ooo-entrance-rise-up"},
        {K::Appear, C::Exit, "exit", "ooo-exit-disappear"},
        {K::Fade, C::Exit, "exit", "ooo-exit-fade-out"},
        {K::Fly, C::Exit, "exit", "ooo-exit-fly-out"},
        {K::Wipe, C::Exit, "exit", "ooo-exit-wipe"},
        {K::Split, C::Exit, "exit", "ooo-exit-split"},
        {K::Zoom, C::Exit, "exit", "ooo-exit-zoom"},
        {K::FadedZoom, C::Exit, "exit", "ooo-exit-fade-out-and-zoom"},
        {K::Shape, C::Exit, "exit", "ooo-exit-circle"},
        {K::Wheel, C::Exit, "exit", "ooo-exit-wheel"},
        {K::Bounce, C::Exit, "exit", "ooo-exit-bounce"},
        {K::Float, C::Exit, "exit", "ooo-exit-descend"},
        {K::GrowTurn, C::Exit, "exit", "ooo-exit-turn-and-grow"},
        {K::Pulse, C::Emphasis, "emphasis", "ooo-emphasis-flash-bulb"},
        {K::Spin, C::Emphasis, "emphasis", "ooo-emphasis-spin"},
        {K::Grow, C::Emphasis, "emphasis", "ooo-emphasis-grow-and-shrink"},
        {K::Shrink, C::Emphasis, "emphasis", "ooo-emphasis-grow-and-shrink"},
        {K::Transparency, C::Emphasis, "emphasis", "ooo-emphasis-transparency"},
        {K::FillColor, C::Emphasis, "emphasis", "ooo-emphasis-fill-color"},
        {K::FontColor, C::Emphasis, "emphasis", "ooo-emphasis-font-color"},
        {K::Teeter, C::Emphasis, "emphasis", "ooo-emphasis-teeter"},
        {K::LineColor, C::Emphasis, "emphasis", "ooo-emphasis-line-color"},
        {K::MotionPath, C::MotionPath, "motion-path", "ooo-motionpath-right"},
        {K::PathArc, C::MotionPath, "motion-path", "ooo-motionpath-arc-down"},
        {K::PathCurve, C::MotionPath, "motion-path", "ooo-motionpath-s-curve-1"},
        {K::PathCustom, C::MotionPath, "motion-path", ""},  // a path of the user's own has no preset name
        {K::RandomBars, C::Exit, "exit", "ooo-exit-random-bars"},
        {K::Blinds, C::Exit, "exit", "ooo-exit-venetian-blinds"},
        {K::Checkerboard, C::Exit, "exit", "ooo-exit-checkerboard"},
        {K::Dissolve, C::Exit, "exit", "ooo-exit-dissolve"},
        {K::Diamond, C::Exit, "exit", "ooo-exit-diamond"},
        {K::Plus, C::Exit, "exit", "ooo-exit-plus"},
        {K::Wedge, C::Exit, "exit", "ooo-exit-wedge"},
        {K::Strips, C::Exit, "exit", "ooo-exit-diagonal-squares"},
    };
    return effects;
}

TEST(AnimationInterop, EveryCatalogueEffectAndTransitionReachesLibreOffice) {
    // Every pair the catalogue builds, each on its own text box, one click each.
    std::size_t templates = 0;
    for (int k = 0; k <= static_cast<int>(K::PathCustom); ++k) {
        for (int c = 0; c <= static_cast<int>(C::Media); ++c) {
            if (preset_effect_template(static_cast<K>(k), static_cast<C>(c))) ++templates;
        }
    }
    ASSERT_EQ(catalogue_effects().size(), templates);

    Presentation presentation;
    Slide animated;
    for (std::size_t i = 0; i < catalogue_effects().size(); ++i) {
        const CatalogueEffect& effect = catalogue_effects()[i];
        Shape box = test::text_box({"efeito " + std::to_string(i)},
                                   test::box(static_cast<std::int64_t>(i % 8) * 1100000, static_cast<std::int64_t>(i / 8) * 900000,
                                             1000000, 500000));
        ShapeAnimation animation{.kind = effect.kind, .category = effect.category, .delay_ms = 0, .duration_ms = 700,
                                 .trigger = T::OnClick, .order = static_cast<std::uint32_t>(i), .motion_path = std::nullopt};
        if (effect.kind == K::PathCustom) animation.motion_path = MotionPath{"M 0 0 L 0.1 0.2 L 0.3 0 E", {}};
        std::get<Shape::Text>(box.value).animation = animation;
        animated.shapes.push_back(std::move(box));
    }
    presentation.slides.push_back(std::move(animated));

    // A transition as another producer wrote it, unchanged in the model; and one changed.
    const std::string kept = R"(<p:transition spd="slow" advClick="0"><p:circle/></p:transition>)";
    Slide unchanged;
    unchanged.transition_xml = kept;
    unchanged.transition = transition_from_xml(kept);
    ASSERT_TRUE(unchanged.transition.has_value());
    presentation.slides.push_back(unchanged);
    Slide changed = unchanged;
    changed.transition->kind = TransitionKind{TransitionKind::Wipe{"l"}};
    changed.transition->duration_ms = 1500;
    presentation.slides.push_back(std::move(changed));

    testing::TempDir dir;
    const std::string bytes = test::write_deck(presentation, {});
    test::write_text(dir / "catalogo.pptx", bytes);
    const test::UnpackedPackage package = test::unpack(bytes);
    for (const std::string name : {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml", "ppt/slides/slide3.xml"}) {
        test::write_text(dir / "part.xml", package.part(name));
        const auto lint = test::run("xmllint --noout " + (dir / "part.xml").string());
        EXPECT_EQ(lint.status, 0) << name << lint.output;
    }
    const std::string& second = package.part("ppt/slides/slide2.xml");
    EXPECT_NE(second.find("</p:clrMapOvr>" + kept), std::string::npos) << second;

    const auto converted = test::soffice_convert(dir.path(), "catalogo.pptx", "odp");
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "catalogo.odp")) << converted.output;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(test::file_bytes(dir / "out" / "catalogo.odp")));
    ASSERT_TRUE(archive.has_value());
    const std::string content = test::entry_text(*archive, "content.xml");

    const auto effects = odf_effects(content);
    ASSERT_EQ(effects.size(), catalogue_effects().size()) << content.substr(0, 2000);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const CatalogueEffect& expected = catalogue_effects()[i];
        EXPECT_EQ(effects[i], std::make_tuple(std::string("on-click"), expected.odf_class, expected.odf_preset))
            << "effect " << i << " kind " << static_cast<int>(expected.kind);
    }
    // The pages' transitions: the kept circle and the regenerated wipe.
    EXPECT_NE(content.find(R"(smil:type="ellipseWipe")"), std::string::npos);
    EXPECT_NE(content.find(R"(smil:type="barWipe")"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

// The transition type LibreOffice gives each page: from the page's drawing-page style, "" when
// the page has none.
std::vector<std::string> page_transition_types(const std::string& content) {
    std::map<std::string, std::string> type_by_style;
    static const std::regex style(
        R"re(<style:style style:name="([^"]*)" style:family="drawing-page">(?:(?!</style:style>).)*?smil:type="([^"]*)")re");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), style); it != std::sregex_iterator(); ++it) {
        type_by_style[(*it)[1].str()] = (*it)[2].str();
    }
    std::vector<std::string> types;
    static const std::regex page(R"re(<draw:page ([^>]*)>)re");
    static const std::regex style_name(R"re(draw:style-name="([^"]*)")re");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), page); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1].str();
        std::smatch name;
        types.push_back(std::regex_search(attributes, name, style_name) ? type_by_style[name[1].str()] : "");
    }
    return types;
}

TEST(AnimationInterop, EveryTransitionKindIsWellFormedAndReadByLibreOffice) {
    using Kind = TransitionKind;
    struct Case {
        Kind kind;
        std::optional<std::uint32_t> duration;
        std::string odf_type;  // LibreOffice's reading (morph and flash as their fade fallback)
    };
    const std::vector<Case> cases = {
        {Kind{Kind::None{}}, std::nullopt, ""},
        {Kind{Kind::Fade{}}, std::nullopt, "fade"},
        {Kind{Kind::Push{"u"}}, 600, "pushWipe"},
        {Kind{Kind::Wipe{"l"}}, std::nullopt, "barWipe"},
        {Kind{Kind::Cut{}}, std::nullopt, ""},  // a cut is no animated transition there
        {Kind{Kind::Cover{"rd"}}, 900, "slideWipe"},
        {Kind{Kind::Reveal{"l"}}, std::nullopt, "slideWipe"},
        {Kind{Kind::Split{}}, std::nullopt, "barnDoorWipe"},
        {Kind{Kind::Morph{"byWord"}}, 2000, "fade"},
        {Kind{Kind::Dissolve{}}, std::nullopt, "dissolve"},
        {Kind{Kind::Circle{}}, std::nullopt, "ellipseWipe"},
        {Kind{Kind::Diamond{}}, std::nullopt, "irisWipe"},
        {Kind{Kind::Plus{}}, std::nullopt, "fourBoxWipe"},
        {Kind{Kind::Wedge{}}, std::nullopt, "fanWipe"},
        {Kind{Kind::Newsflash{}}, std::nullopt, "zoom"},
        {Kind{Kind::RandomBar{"vert"}}, std::nullopt, "randomBarWipe"},
        {Kind{Kind::Blinds{"horz"}}, 400, "blindsWipe"},
        {Kind{Kind::Checker{"vert"}}, std::nullopt, "checkerBoardWipe"},
        {Kind{Kind::Comb{"horz"}}, std::nullopt, "pushWipe"},
        {Kind{Kind::Strips{"ld"}}, std::nullopt, "slideWipe"},
        {Kind{Kind::Zoom{"in"}}, std::nullopt, "zoom"},
        {Kind{Kind::Wheel{4}}, std::nullopt, "pinWheelWipe"},
        {Kind{Kind::Flash{}}, 1000, "fade"},
        {Kind{Kind::Unknown{"random"}}, std::nullopt, "random"},
    };
    Presentation presentation;
    for (const Case& c : cases) {
        Slide slide;
        slide.transition = SlideTransition{};
        slide.transition->kind = c.kind;
        slide.transition->duration_ms = c.duration;
        presentation.slides.push_back(std::move(slide));
    }
    testing::TempDir dir;
    const std::string bytes = test::write_deck(presentation, {});
    test::write_text(dir / "transicoes.pptx", bytes);
    const test::UnpackedPackage package = test::unpack(bytes);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "ppt/slides/slide" + std::to_string(i + 1) + ".xml";
        test::write_text(dir / "part.xml", package.part(name));
        const auto lint = test::run("xmllint --noout " + (dir / "part.xml").string());
        EXPECT_EQ(lint.status, 0) << name << lint.output;
    }
    const auto converted = test::soffice_convert(dir.path(), "transicoes.pptx", "odp");
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "transicoes.odp")) << converted.output;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(test::file_bytes(dir / "out" / "transicoes.odp")));
    ASSERT_TRUE(archive.has_value());
    const auto types = page_transition_types(test::entry_text(*archive, "content.xml"));
    ASSERT_EQ(types.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(types[i], cases[i].odf_type) << "slide " << i + 1;
}

}  // namespace
}  // namespace ondrel::slides

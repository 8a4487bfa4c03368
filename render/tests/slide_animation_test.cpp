// A slide at one moment of its animation: progress and easing of a track, what each effect does
// to its shape, tracks combined per shape, the animated transform and the fading of what a shape
// has drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/slide/animation.hpp"
#include "render/slide/slide_renderer.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

using test::box_shape;
using test::slide_of;
using test::solid_fill;

ShapeTrack track_of(AnimationEffect effect, double start = 0, double duration = 1000, Easing easing = Easing::Linear,
                    std::uint64_t shape = 0) {
    return ShapeTrack{shape, start, duration, easing, std::move(effect)};
}

AnimationEffect entrance(EffectStyle s) { return AnimationEffect{std::in_place_index<effect_entrance>, s}; }
AnimationEffect exit_of(EffectStyle s) { return AnimationEffect{std::in_place_index<effect_exit>, s}; }
AnimationEffect emphasis() { return AnimationEffect{std::in_place_index<2>}; }
AnimationEffect motion(std::vector<std::pair<double, double>> points) { return MotionPath{std::move(points)}; }

TEST(AnimationTrack, ProgressFollowsStartAndDuration) {
    struct Case {
        double start, duration, time, progress;
    };
    const Case cases[] = {
        {1000, 500, 900, 0},   {1000, 500, 1250, 0.5}, {1000, 500, 2000, 1},
        {1000, 0, 999, 0},     {1000, 0, 1000, 1},     {1000, -5, 1200, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(track_progress(track_of(emphasis(), c.start, c.duration), c.time), c.progress)
            << c.start << " " << c.duration << " at " << c.time;
    }
}

TEST(AnimationTrack, EasingCurves) {
    struct Case {
        Easing easing;
        double e, eased;
    };
    const Case cases[] = {
        {Easing::Linear, 0.3, 0.3},     {Easing::EaseIn, 0.5, 0.125},     {Easing::EaseOut, 0.5, 0.875},
        {Easing::EaseInOut, 0.5, 0.5},  {Easing::EaseInOut, 0.25, 0.0625}, {Easing::EaseInOut, 1, 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ease(c.easing, c.e), c.eased) << static_cast<int>(c.easing) << " " << c.e;
}

TEST(AnimationTrack, EachEffectAtItsProgress) {
    struct Case {
        const char* name;
        AnimationEffect effect;
        double time;  // ms into a linear track of one second
        TrackState expected;
    };
    const Case cases[] = {
        {"zoom in at start", entrance(EffectStyle::Zoom), 0, {0, 0, 0, 0.3, 0}},
        {"zoom in at end", entrance(EffectStyle::Zoom), 1000, {1, 0, 0, 1, 0}},
        {"fade in half way", entrance(EffectStyle::Fade), 500, {0.5, 0, 0, 1, 0}},
        {"fly in rises", entrance(EffectStyle::Fly), 250, {0.25, 0, 30, 1, 0}},
        {"fly out sinks", exit_of(EffectStyle::Fly), 250, {0.75, 0, 10, 1, 0}},
        {"spin in", entrance(EffectStyle::Spin), 250, {0.25, 0, 0, 1, -135}},
        {"spin out", exit_of(EffectStyle::Spin), 250, {0.75, 0, 0, 1, -45}},
        {"zoom out", exit_of(EffectStyle::Zoom), 1000, {0, 0, 0, 0.3, 0}},
        {"pulse at start", emphasis(), 0, {1, 0, 0, 1, 0}},
        {"pulse at peak", emphasis(), 500, {1, 0, 0, 1.2, 0}},
        {"pulse at end", emphasis(), 1000, {1, 0, 0, 1, 0}},
        {"motion along a corner", motion({{0, 0}, {1, 0}, {1, 1}}), 750, {1, 100, 25, 1, 0}},
        {"motion on one repeated point", motion({{0.2, 0.3}, {0.2, 0.3}}), 600, {1, 20, 15, 1, 0}},
        {"motion on one point", motion({{0.5, 0.5}}), 600, {1, 50, 25, 1, 0}},
        {"motion without points", motion({}), 600, {1, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const TrackState s = evaluate_track(track_of(c.effect), c.time, 100, 50);
        EXPECT_NEAR(s.opacity, c.expected.opacity, 1e-12) << c.name;
        EXPECT_NEAR(s.dx, c.expected.dx, 1e-12) << c.name;
        EXPECT_NEAR(s.dy, c.expected.dy, 1e-12) << c.name;
        EXPECT_NEAR(s.scale, c.expected.scale, 1e-12) << c.name;
        EXPECT_NEAR(s.rotation, c.expected.rotation, 1e-12) << c.name;
    }
    // The pulse's factor is the double difference 1.2 - 1.0, not 0.2.
    EXPECT_EQ(evaluate_track(track_of(emphasis()), 500, 1, 1).scale, 1 + 0.19999999999999996);
}

TEST(AnimationTrack, PointAlongPathEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Points = std::vector<std::pair<double, double>>;
    EXPECT_EQ(point_along_path(Points{{0, 0}, {2, 0}}, 0.5), (std::pair<double, double>{1, 0}));
    EXPECT_EQ(point_along_path(Points{{0, 0}, {2, 0}}, 7), (std::pair<double, double>{2, 0}));
    EXPECT_EQ(point_along_path(Points{{0, 0}, {2, 0}}, -1), (std::pair<double, double>{0, 0}));
    // A path of no length stays at its first point; NaN points give no length either.
    EXPECT_EQ(point_along_path(Points{{3, 4}, {3, 4}, {3, 4}}, 0.5), (std::pair<double, double>{3, 4}));
    EXPECT_EQ(point_along_path(Points{{3, 4}, {nan, 0}}, 0.5), (std::pair<double, double>{3, 4}));
    // A zero-length middle segment is stepped over.
    EXPECT_EQ(point_along_path(Points{{0, 0}, {1, 0}, {1, 0}, {1, 1}}, 0.75), (std::pair<double, double>{1, 0.5}));
}

TEST(AnimationCombination, TracksOfOneShapeCombine) {
    const std::vector<ShapeTrack> tracks = {
        track_of(entrance(EffectStyle::Fade), 0, 1000),
        track_of(emphasis(), 0, 1000),
        track_of(motion({{0, 0}, {0.1, 0}}), 0, 500, Easing::Linear, 1),
        track_of(entrance(EffectStyle::Spin), 0, 1000, Easing::Linear, 9),
    };
    const auto first = combine_tracks(tracks, 0, 500, 960, 540);
    ASSERT_TRUE(first.has_value());
    EXPECT_DOUBLE_EQ(first->opacity, 0.5);
    EXPECT_NEAR(first->scale, 1.2, 1e-12);

    const auto moved = combine_tracks(tracks, 1, 500, 960, 540);
    ASSERT_TRUE(moved.has_value());
    EXPECT_DOUBLE_EQ(moved->dx, 96);
    EXPECT_DOUBLE_EQ(moved->opacity, 1);

    EXPECT_FALSE(combine_tracks(tracks, 2, 500, 960, 540).has_value());
}

TEST(AnimationMatrix, ScalesAndTurnsAboutTheGrownCentreAfterTheShapeMatrix) {
    const item::PushTransform identity{};
    TrackState state;
    state.scale = 2;
    state.dx = 10;
    const item::PushTransform m = animated_matrix(identity, state, 0, 0, 100, 50);
    // The centre (50, 25) stays in place and moves by the shift; the corner doubles away from it.
    EXPECT_DOUBLE_EQ(m.a * 50 + m.c * 25 + m.e, 60);
    EXPECT_DOUBLE_EQ(m.b * 50 + m.d * 25 + m.f, 25);
    EXPECT_DOUBLE_EQ(m.a * 0 + m.c * 0 + m.e, -40);

    // A quarter turn on a flipped shape: the flip comes first, then the turn about the centre.
    TrackState turn;
    turn.rotation = 90;
    const item::PushTransform flip = shape_matrix(0, 0, 100, 100, 0, true, false);
    const item::PushTransform t = animated_matrix(flip, turn, 0, 0, 100, 100);
    // (0, 0) flips to (100, 0), then turns clockwise about (50, 50) to (100, 100).
    EXPECT_NEAR(t.e, 100, 1e-9);
    EXPECT_NEAR(t.f, 100, 1e-9);
}

TEST(AnimationFade, AlphasRoundHalfAwayFromZero) {
    struct Case {
        std::uint8_t alpha;
        double opacity;
        std::uint8_t faded;
    };
    const Case cases[] = {{255, 0.5, 128}, {1, 0.5, 1}, {200, 0, 0}, {100, 0.25, 25}, {255, 2, 255}};
    for (const Case& c : cases) {
        std::vector<DisplayItem> items{item::Rect{paint::Solid{{1, 2, 3, c.alpha}}, std::nullopt}};
        ColorTable colors;
        fade_items(items, 0, c.opacity, colors);
        EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(items[0]).fill).color.a, c.faded)
            << int(c.alpha) << " x " << c.opacity;
    }
}

TEST(AnimationFade, EachItemKindFromTheShapesFirstItem) {
    ColorTable colors;
    const std::uint32_t red = colors.intern({255, 0, 0, 255});
    paint::Gradient gradient;
    gradient.stops = {{0, {0, 0, 0, 200}}, {1, {0, 0, 0, 100}}};
    std::vector<DisplayItem> items{
        item::Rect{paint::Solid{{9, 9, 9, 255}}, std::nullopt},  // another shape's item
        item::Path{"M 0 0", gradient, Paint{paint::Solid{{0, 0, 0, 100}}}, 1},
        item::Picture{0, 0, 1, 1, 0.8, 0},
        item::GlyphRun{{GlyphPlacement{0, 0, 7, red, 0}, GlyphPlacement{0, 0, 8, 99, 0}}},
        item::ShapeEffect{},
        item::Rect{paint::Reference{4}, Paint{paint::None{}}},
    };
    fade_items(items, 1, 0.5, colors);

    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(items[0]).fill).color.a, 255);
    const auto& path = std::get<item::Path>(items[1]);
    EXPECT_EQ(std::get<paint::Gradient>(*path.fill).stops[0].color.a, 100);
    EXPECT_EQ(std::get<paint::Gradient>(*path.fill).stops[1].color.a, 50);
    EXPECT_EQ(std::get<paint::Solid>(*path.stroke).color.a, 50);
    EXPECT_DOUBLE_EQ(std::get<item::Picture>(items[2]).opacity, 0.4);
    const auto& glyphs = std::get<item::GlyphRun>(items[3]).placements;
    // The faded colour is a new entry; the old one stays; an index outside the table is kept.
    ASSERT_EQ(colors.colors().size(), 2u);
    EXPECT_EQ(colors.colors()[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(glyphs[0].color, 1u);
    EXPECT_EQ(colors.colors()[1], (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(glyphs[0].glyph, 7u);
    EXPECT_EQ(glyphs[1].color, 99u);
    EXPECT_TRUE(std::holds_alternative<paint::Reference>(std::get<item::Rect>(items[5]).fill));

    std::vector<DisplayItem> untouched{item::Rect{paint::Solid{{0, 0, 0, 255}}, std::nullopt}};
    fade_items(untouched, 0, std::numeric_limits<double>::quiet_NaN(), colors);
    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(untouched[0]).fill).color.a, 255);
}

template <class T>
std::size_t count_of(const std::vector<DisplayItem>& items) {
    std::size_t n = 0;
    for (const DisplayItem& item : items) n += std::holds_alternative<T>(item);
    return n;
}

TEST(AnimatedSlide, ShapesDrawInTheirAnimatedState) {
    ShapeWithText faded = box_shape(100, 100, 200, 100);
    faded.base.style.fill = solid_fill(255, 0, 0);
    ShapeWithText plain = box_shape(0, 0, 10, 10);
    plain.base.style.fill = solid_fill(0, 0, 255);
    SlideLayoutInput slide = slide_of({faded, plain});
    slide.animation = {track_of(entrance(EffectStyle::Fade), 1000, 1000),
                       track_of(motion({{0, 0}, {0.1, 0}}), 0, 0, Easing::Linear, 0),
                       track_of(emphasis(), 0, 0, Easing::Linear, 7)};
    slide.time_ms = 1500;
    const RenderOutput out = render_slide(slide, test::carlito_fonts());
    const auto& items = out.pages.at(0).items;
    ASSERT_EQ(items.size(), 4u);
    const auto& push = std::get<item::PushTransform>(items[0]);
    EXPECT_DOUBLE_EQ(push.a, 1);
    EXPECT_DOUBLE_EQ(push.e, 96);  // a tenth of the 960 px page
    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(items[1]).fill).color.a, 128);
    EXPECT_TRUE(std::holds_alternative<item::PopTransform>(items[2]));
    // The shape without tracks keeps its plain, unbracketed drawing.
    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(items[3]).fill).color.a, 255);

    // Opacity exactly 1: the bracket but no fading; a fully shown shape still gets its transform.
    slide.time_ms = 5000;
    const RenderOutput done = render_slide(slide, test::carlito_fonts());
    EXPECT_EQ(count_of<item::PushTransform>(done.pages[0].items), 1u);
    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(done.pages[0].items[1]).fill).color.a, 255);
}

TEST(AnimatedSlide, AGroupTrackReachesEveryChildAboutItsOwnCentre) {
    ShapeWithText group = box_shape(0, 0, 400, 400);
    group.group = GroupBody{};
    ShapeWithText left = box_shape(0, 0, 100, 100), right = box_shape(200, 0, 100, 100);
    left.base.style.fill = right.base.style.fill = solid_fill(0, 0, 0);
    group.group->children = {left, right};
    SlideLayoutInput slide = slide_of({group});
    slide.animation = {track_of(exit_of(EffectStyle::Zoom), 0, 1000)};
    slide.time_ms = 1000;  // zoomed down to 0.3 and faded out
    const RenderOutput out = render_slide(slide, test::carlito_fonts());
    const auto& items = out.pages.at(0).items;
    ASSERT_EQ(count_of<item::PushTransform>(items), 2u);
    const auto& a = std::get<item::PushTransform>(items[0]);
    const auto& b = std::get<item::PushTransform>(items[3]);
    EXPECT_DOUBLE_EQ(a.a, 0.3);
    EXPECT_DOUBLE_EQ(b.a, 0.3);
    // Each centre is a fixed point of its own matrix.
    EXPECT_NEAR(a.a * 50 + a.c * 50 + a.e, 50, 1e-9);
    EXPECT_NEAR(b.a * 250 + b.c * 50 + b.e, 250, 1e-9);
    EXPECT_EQ(std::get<paint::Solid>(std::get<item::Rect>(items[1]).fill).color.a, 0);
}

}  // namespace
}  // namespace ondrel::render

// What the builders write, the reader reads back: every effect the catalogue can build, under
// every trigger and over short and long durations.
#include <gtest/gtest.h>

#include "slides/animation/effect_reader.hpp"
#include "slides/animation/motion_path.hpp"
#include "slides/animation/preset_catalogue.hpp"
#include "slides/animation/timing_builder.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

TEST(TimingRoundTrip, BuiltEffectsReadBackUnchanged) {
    std::vector<std::pair<AnimationKind, AnimationCategory>> supported;
    for (int k = 0; k <= static_cast<int>(AnimationKind::PathCustom); ++k) {
        for (int c = 0; c <= static_cast<int>(AnimationCategory::Media); ++c) {
            const auto kind = static_cast<AnimationKind>(k);
            const auto category = static_cast<AnimationCategory>(c);
            if (preset_effect_template(kind, category)) supported.emplace_back(kind, category);
        }
    }
    ASSERT_EQ(supported.size(), 46u + 1u + 1u + 8u);  // the catalogue, shrink, the custom path, eight filter exits

    for (const auto& [kind, category] : supported) {
        for (const auto trigger : {AnimationTrigger::OnClick, AnimationTrigger::AfterPrevious, AnimationTrigger::WithPrevious}) {
            for (const std::uint32_t duration : {1u, 500u, 1250u, 7000u}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << "/" << static_cast<int>(category) << "/"
                                                << static_cast<int>(trigger) << "/" << duration);
                // Two effects so that the second also lands in a later sub-group or click group.
                ShapeAnimation lead{.kind = AnimationKind::Appear, .category = AnimationCategory::Entrance, .delay_ms = 0,
                                    .duration_ms = 500, .trigger = AnimationTrigger::OnClick, .order = 0,
                                    .motion_path = std::nullopt};
                ShapeAnimation effect{.kind = kind, .category = category, .delay_ms = 250, .duration_ms = duration,
                                      .trigger = trigger, .order = 1, .motion_path = std::nullopt};
                if (category == AnimationCategory::MotionPath) {
                    const std::string raw = kind == AnimationKind::PathCustom ? "M 0 0 L 0.1 0.2 C 0.3 0.3 0.4 0.4 0.5 0.5 E"
                                                                              : *attr_string(*preset_effect_template(kind, category), "path");
                    effect.motion_path = MotionPath{raw, flatten_motion_path(raw)};
                }
                const auto timing = build_timing_xml({{11, &lead}, {12, &effect}});
                ASSERT_TRUE(timing);
                const auto read = read_shape_animations(*timing);
                ASSERT_EQ(read.size(), 2u);
                EXPECT_EQ(read[0].first, 11u);
                EXPECT_EQ(read[0].second, lead);
                EXPECT_EQ(read[1].first, 12u);
                EXPECT_EQ(read[1].second, effect);
            }
        }
    }
}

}  // namespace
}  // namespace ondrel::slides

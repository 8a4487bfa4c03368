// Animation tracks of a slide render request, read from JSON.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "render/input/animation_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

std::string tracks_read(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<std::vector<ShapeTrack>>(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

TEST(AnimationJson, ReadsEveryEffectInBothForms) {
    auto json = serde::parse_json(
        R"([{"shape_index":18446744073709551615,"start_ms":0,"duration_ms":500.5,"easing":"easeInOut","effect":{"effect":"entrance","value":"fly"},"x":1},
            [1,2,3,"linear",["exit",{"spin":null}]],
            [2,0,0,"easeIn",{"effect":"emphasis"}],
            [3,0,0,"easeOut",{"effect":"emphasis","value":null}],
            [4,0,0,"linear",["motion",{"points":[[0,0],[0.5,1e0]]}]],
            [5,0,0,"linear",{"value":[[]],"effect":"motion"}]])");
    ASSERT_TRUE(json.has_value());
    auto tracks = serde::from_json<std::vector<ShapeTrack>>(*json);
    ASSERT_TRUE(tracks.has_value()) << tracks.error().message();
    const std::vector<ShapeTrack> want = {
        {18446744073709551615ULL, 0, 500.5, Easing::EaseInOut, AnimationEffect(std::in_place_index<effect_entrance>, EffectStyle::Fly)},
        {1, 2, 3, Easing::Linear, AnimationEffect(std::in_place_index<effect_exit>, EffectStyle::Spin)},
        {2, 0, 0, Easing::EaseIn, AnimationEffect(std::in_place_index<2>)},
        {3, 0, 0, Easing::EaseOut, AnimationEffect(std::in_place_index<2>)},
        {4, 0, 0, Easing::Linear, MotionPath{{{0, 0}, {0.5, 1}}}},
        {5, 0, 0, Easing::Linear, MotionPath{}},
    };
    EXPECT_EQ(*tracks, want);
}

TEST(AnimationJson, FailsWithTheFirstError) {
    const struct {
        const char* input;
        const char* want;
    } cases[] = {
        {"null", "invalid type: null, expected a sequence"},
        {"[7]", "invalid type: integer `7`, expected struct ShapeTrack"},
        {R"([[-1,0,0,"linear",{"effect":"emphasis"}]])", "invalid value: integer `-1`, expected u64"},
        {R"([[1.0,0,0,"linear",{"effect":"emphasis"}]])", "invalid type: floating point `1.0`, expected u64"},
        {R"([[0,null,0,"linear",{"effect":"emphasis"}]])", "invalid type: null, expected f64"},
        {R"([[0,0,0,"ease_in",{"effect":"emphasis"}]])",
         "unknown variant `ease_in`, expected one of `linear`, `easeIn`, `easeOut`, `easeInOut`"},
        {R"([[0,0,0,"linear"]])", "invalid length 4, expected struct ShapeTrack with 5 elements"},
        {R"([{"shape_index":0,"start_ms":0,"duration_ms":0,"easing":"linear"}])", "missing field `effect`"},
        {R"([[0,0,0,"linear",null]])", "invalid type: null, expected adjacently tagged enum Effect"},
        {R"([[0,0,0,"linear",{"effect":"wipe"}]])", "unknown variant `wipe`, expected one of `entrance`, `exit`, `emphasis`, `motion`"},
        {R"([[0,0,0,"linear",{"effect":"entrance"}]])", "missing field `value`"},
        {R"([[0,0,0,"linear",{"effect":"entrance","value":null}]])", "invalid type: null, expected string or map"},
        {R"([[0,0,0,"linear",{"effect":"entrance","value":"slide"}]])",
         "unknown variant `slide`, expected one of `fade`, `fly`, `zoom`, `spin`"},
        {R"([[0,0,0,"linear",{"effect":"motion","value":{}}]])", "missing field `points`"},
        {R"([[0,0,0,"linear",{"effect":"motion","value":{"points":[[0,0,0]]}}]])", "invalid length 3, expected fewer elements in array"},
        {R"([[0,0,0,"linear",{"effect":"motion","value":{"points":[[0]]}}]])", "invalid length 1, expected a tuple of size 2"},
        {R"([[0,0,0,"linear",{"effect":"motion","value":{"points":[{"x":0,"y":0}]}}]])", "invalid type: map, expected a tuple of size 2"},
        {R"([[0,0,0,"linear",{"effect":"motion","value":{"points":[[0,"1"]]}}]])", R"(invalid type: string "1", expected f64)"},
        // "duration_ms" sorts before "easing": its error is the one reported.
        {R"([{"easing":"x","duration_ms":null}])", "invalid type: null, expected f64"},
    };
    for (const auto& c : cases) EXPECT_EQ(tracks_read(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace ondrel::render

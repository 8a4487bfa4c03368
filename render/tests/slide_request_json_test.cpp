// The slide render request read from JSON: shape entries with their bodies, frames, presets and
// effects, and the slide list around them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <string_view>

#include "render/input/shape_serde.hpp"
#include "render/input/slide_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

constexpr std::string_view theme_json =
    R"({"dk1":[0,0,0],"lt1":[255,255,255],"dk2":[1,1,1],"lt2":[2,2,2],"accent1":[3,3,3],"accent2":[4,4,4],"accent3":[5,5,5],"accent4":[6,6,6],"accent5":[7,7,7],"accent6":[8,8,8],"hlink":[9,9,9],"fol_hlink":[10,10,10]})";

constexpr std::string_view frame_json =
    R"("xfrm":{"off_x_emu":1,"off_y_emu":2,"ext_cx_emu":3,"ext_cy_emu":4,"rot_60k":5,"flip_h":true,"flip_v":false})";

// A shape entry: a frame, a "none" style and the given further members.
std::string shape(std::string_view more) {
    std::string out = "{" + std::string(frame_json) + R"(,"style":{"fill":{"kind":"none"}})";
    if (!more.empty()) out += "," + std::string(more);
    return out + "}";
}

// The 78 preset names as an unknown-variant error lists them.
std::string all_preset_names() {
    std::string out;
    for (const std::string_view name : shape_preset_names) {
        if (!out.empty()) out += ", ";
        out += "`" + std::string(name) + "`";
    }
    return out;
}

std::string shape_read(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<ShapeWithText>(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

std::string request_read(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = read_slides_engine_input(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

TEST(ShapeEntryJson, ReadsBaseAndBodiesIntoTheRecord) {
    auto json = serde::parse_json(shape(
        R"("preset":{"roundRect":{"radius_frac":0.25,"adj":"x"}},"effects":[{"kind":3,"color":{"base":["srgb",1,2,3]}},{"kind":"blur","radius_emu":12700},{"kind":"reflection","start_alpha":1}],"sp3d_xml":"<a:sp3d/>","group":{"children":[)" +
        shape(R"("preset":"star8","cust_geom":[1,2])") + "]}"));
    ASSERT_TRUE(json.has_value());
    auto entry = serde::from_json<ShapeWithText>(*json);
    ASSERT_TRUE(entry.has_value()) << entry.error().message();

    const Xfrm frame{1, 2, 3, 4, 5, true, false};
    ShapeWithText child;
    child.base = ShapeBase{.xfrm = frame, .style = {}, .preset = {ShapePreset::Star8, 0}, .effects = {}};
    child.cust_geom = CustGeom{.ext_w_emu = 1, .ext_h_emu = 2};
    ShapeWithText want;
    want.base = ShapeBase{.xfrm = frame,
                          .style = {},
                          .preset = {ShapePreset::RoundRect, 0.25},
                          .effects = {effect::Glow{0, ColorSpec{color_base::Srgb{1, 2, 3}, {}}},
                                      effect::Blur{12700, true}, effect::Reflection{0, 0, 0, 1.0, 0.0}}};
    want.sp3d_xml = "<a:sp3d/>";
    want.group = GroupBody{.children = {child}};
    EXPECT_EQ(*entry, want);
}

TEST(ShapeEntryJson, EdgeCasesReadOrFailWithTheFirstError) {
    const struct {
        std::string input;
        std::string want;  // a part of the entry written back, or the exact error
    } cases[] = {
        {shape(""), R"("preset":"rect","effects":[])"},
        {shape(R"("preset":{"ellipse":null})"), R"("preset":"ellipse")"},
        {shape(R"("preset":{"ellipse":{}})"), R"("preset":"ellipse")"},
        {shape(R"("preset":["donut",0.5])"), "invalid type: sequence, expected string or map"},
        {shape(R"("preset":{"donut":[0.5]})"), R"("preset":{"donut":{"adj":0.5}})"},
        {shape(R"("preset":"donut")"), "invalid type: unit variant, expected struct variant"},
        {shape(R"("preset":"Rect")"), "unknown variant `Rect`, expected one of " + all_preset_names()},
        {shape(R"("preset":3)"), "invalid type: integer `3`, expected string or map"},
        {shape(R"("preset":null)"), "invalid type: null, expected string or map"},
        {shape(R"("preset":{"rect":null,"ellipse":null})"), "invalid value: map, expected map with a single key"},
        {shape(R"("preset":{"frame":{"adj":"1"}})"), R"(invalid type: string "1", expected f64)"},
        {shape(R"("preset":{"frame":{}})"), "missing field `adj`"},
        {shape(R"("effects":null)"), "invalid type: null, expected a sequence"},
        {shape(R"("effects":[{"kind":"OuterShadow"}])"),
         "unknown variant `OuterShadow`, expected one of `outerShadow`, `innerShadow`, `presetShadow`, `glow`, `softEdge`, `blur`, `reflection`, `unsupported`"},
        {shape(R"("effects":[{"kind":8}])"), "invalid value: integer `8`, expected variant index 0 <= i < 8"},
        {shape(R"("effects":[{"kind":"glow"}])"), "missing field `color`"},
        {shape(R"("effects":[{"kind":"unsupported"}])"), "missing field `name`"},
        {shape(R"("effects":[{"kind":"outerShadow","dist_emu":12700.0,"color":{"base":["srgb",0,0,0]}}])"),
         "invalid type: floating point `12700.0`, expected i64"},
        {shape(R"("effects":[{"kind":"blur","grow":1}])"), "invalid type: integer `1`, expected a boolean"},
        {shape(R"("effects":[{"kind":"softEdge","radius_emu":null}])"), "invalid type: null, expected i64"},
        {shape(R"("sp3d_xml":7)"), "invalid type: integer `7`, expected a string"},
        {shape(R"("text":null,"table":null,"group":null,"cust_geom":null)"), R"("text":null)"},
        {shape(R"("group":{"children":null})"), "invalid type: null, expected a sequence"},
        {shape(R"("group":[null,null,null,null,[7]])"), "invalid type: integer `7`, expected struct ShapeWithText"},
        {shape(R"("group":7)"), "invalid type: integer `7`, expected struct GroupBody"},
        {"[]", "invalid type: sequence, expected struct ShapeWithText"},
        {R"({"style":{"fill":{"kind":"none"}}})", "missing field `xfrm`"},
        {"{" + std::string(frame_json) + "}", "missing field `style`"},
        // A body's error is found in the key pass and wins over the missing frame.
        {R"({"text":7})", "invalid type: integer `7`, expected struct TextBody"},
        {R"({"Xfrm":{}})", "missing field `xfrm`"},
        {shape(R"("style":{"fill":{"kind":1,"color":{"base":["srgb",0,0,0]}}})"), R"("style":{"fill":{"kind":"solid")"},
        {"{" + std::string(frame_json) + R"(,"style":{"fill":{"kind":"none"},"line":null}})", R"("line":null)"},
        {"{" + std::string(frame_json) + R"(,"style":{"fill":{"kind":"none"},"line":[{"kind":0},1]}})",
         R"("line":{"fill":{"kind":"none"},"width_emu":1})"},
        {R"({"xfrm":{"off_x_emu":1,"off_y_emu":2,"ext_cx_emu":3,"ext_cy_emu":4,"rot_60k":5,"flip_h":true},"style":{"fill":{"kind":"none"}}})",
         "missing field `flip_v`"},
    };
    for (const auto& c : cases) {
        const std::string got = shape_read(c.input);
        const bool read = got.starts_with("{");
        if (read) {
            EXPECT_NE(got.find(c.want), std::string::npos) << c.input << "\n" << got;
        } else {
            EXPECT_EQ(got, c.want) << c.input;
        }
    }
}

TEST(SlideRequestJson, ReadsTheSlideListOrTheFirstError) {
    const std::string theme(theme_json);
    const std::string one_shape = shape("");
    const struct {
        std::string input;
        std::string want;  // a part of the request written back, or the exact error
    } cases[] = {
        {R"({"slides":[{"slide_w_emu":9144000,"slide_h_emu":6858000,"shapes":[],"theme":)" + theme + R"(,"dpi":96}]})",
         R"("dpi":96.0,"time_ms":0.0,"animation":[]}],"fonts":[]})"},
        {R"([[[9144000,6858000,[)" + one_shape + "]," + theme + R"(,72.5,1000,[[0,0,1,"linear",["emphasis",null]]]]],["Arial"]])",
         R"("time_ms":1000.0,"animation":[{"shape_index":0,"start_ms":0.0,"duration_ms":1.0,"easing":"linear","effect":{"effect":"emphasis"}}]}],"fonts":["Arial"]})"},
        {R"({"slides":[{"shapes":[],"slide_w_emu":9144000.0}]})", "invalid type: floating point `9144000.0`, expected i64"},
        {R"({"slides":[{"slide_w_emu":9223372036854775808}]})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"slides":[{"slide_w_emu":-9223372036854775808,"slide_h_emu":0,"shapes":[],"theme":)" + theme + R"(,"dpi":96,"foo":1}]})",
         R"({"slides":[{"slide_w_emu":-9223372036854775808,)"},
        {R"({"slides":[{"slide_w_emu":1,"slide_h_emu":1,"Shapes":[],"theme":)" + theme + R"(,"dpi":96}]})", "missing field `shapes`"},
        {R"({"slides":[{"slide_w_emu":1,"slide_h_emu":1,"shapes":[],"theme":)" + theme + R"(,"dpi":96,"time_ms":null}]})",
         "invalid type: null, expected f64"},
        {R"({"slides":[{"slide_w_emu":1,"slide_h_emu":1,"shapes":[],"theme":null,"dpi":96}]})",
         "invalid type: null, expected struct Theme"},
        // "animation" sorts before "dpi": its error is the one reported.
        {R"({"slides":[{"dpi":"x","animation":7}]})", "invalid type: integer `7`, expected a sequence"},
        {R"({"slides":[{"shapes":[]}]})", "missing field `slide_w_emu`"},
        {R"({"slides":[[1,2,[],)" + theme + "]]}", "invalid length 4, expected struct SlideLayoutInput with 7 elements"},
        {R"({"slides":[[1,2,[],)" + theme + ",96,0,[],1]]}", "invalid length 8, expected fewer elements in array"},
        {R"({"slides":[7]})", "invalid type: integer `7`, expected struct SlideLayoutInput"},
        {R"({"slides":{}})", "invalid type: map, expected a sequence"},
        {R"({"fonts":[]})", "missing field `slides`"},
        {R"({"slides":[],"fonts":[1]})", "invalid type: integer `1`, expected a string"},
        {"[]", "invalid length 0, expected struct SlidesEngineInput with 2 elements"},
        {"[[],[],1]", "invalid length 3, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct SlidesEngineInput"},
    };
    for (const auto& c : cases) {
        const std::string got = request_read(c.input);
        if (got.starts_with("{")) {
            EXPECT_NE(got.find(c.want), std::string::npos) << c.input << "\n" << got;
        } else {
            EXPECT_EQ(got, c.want) << c.input;
        }
    }
}

// Groups are the one way a request nests without bound in the records; the parser's depth limit
// bounds it, and the deepest request it lets through must read on an ordinary worker thread.
TEST(SlideRequestJson, DeepestGroupNestingReadsOnAWorkerThread) {
    std::string deepest;
    for (int levels = 1;; ++levels) {
        std::string entry = shape("");
        for (int i = 0; i < levels; ++i) entry = shape(R"("group":{"children":[)" + entry + "]}");
        const std::string request = R"({"slides":[{"slide_w_emu":1,"slide_h_emu":1,"theme":)" + std::string(theme_json) +
                                    R"(,"dpi":96,"shapes":[)" + entry + "]}]}";
        if (!serde::parse_json(request)) break;
        deepest = request;
    }
    ASSERT_FALSE(deepest.empty());
    std::string outcome;
    std::thread worker([&] {
        auto json = serde::parse_json(deepest);
        auto read = read_slides_engine_input(*json);
        outcome = read ? "lido" : read.error().message();
    });
    worker.join();
    EXPECT_EQ(outcome, "lido");
}

}  // namespace
}  // namespace ondrel::render

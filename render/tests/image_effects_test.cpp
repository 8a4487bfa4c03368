// Picture recolouring from a JSON effect list: the reader's messages for lists that do not read
// (and the pixels left alone then), and the pixel results of each effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effects/image_effects.hpp"

namespace ondrel::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The message without its " at line L column C" suffix.
std::string reader_error(std::string_view json) {
    Bytes pixels{10, 20, 30, 40};
    const auto result = apply_image_effects_json(pixels, json);
    if (result) return "";
    EXPECT_EQ(pixels, (Bytes{10, 20, 30, 40})) << json;
    const std::string& message = result.error();
    const std::size_t at = message.rfind(" at line ");
    EXPECT_NE(at, std::string::npos) << message;
    return message.substr(0, at);
}

std::string nested(int levels) {
    return "[{\"kind\":\"grayscale\",\"x\":" + std::string(static_cast<std::size_t>(levels - 2), '[') +
           std::string(static_cast<std::size_t>(levels - 2), ']') + "}]";
}

TEST(ImageEffectList, ReaderMessages) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value"},
        {"  \n", "EOF while parsing a value"},
        {"{}", "invalid type: map, expected a sequence"},
        {"[] x", "trailing characters"},
        {"[{\"kind\":\"grayscale\"},]", "trailing comma"},
        // A fault of kind before a syntax fault later in the text is the one reported.
        {"[1,]", "invalid type: integer `1`, expected internally tagged enum ImageEffect"},
        {"[{\"kind\":\"lum\"} x", "expected `,` or `]`"},
        {"[{\"kind\":\"lum\"", "EOF while parsing an object"},
        {"[1]", "invalid type: integer `1`, expected internally tagged enum ImageEffect"},
        {"[null]", "invalid type: unit value, expected internally tagged enum ImageEffect"},
        {"[{}]", "missing field `kind`"},
        {"[{\"kind\":\"grayscale\",\"kind\":\"lum\"}]", "duplicate field `kind`"},
        {"[{\"kind\":5}]", "invalid type: integer `5`, expected variant identifier"},
        {"[{\"kind\":\"Grayscale\"}]",
         "unknown variant `Grayscale`, expected one of `grayscale`, `bi_level`, `duotone`, `lum`, `hsl`, `clr_change`"},
        {"[{\"kind\":\"bi_level\"}]", "missing field `thresh`"},
        {"[{\"kind\":\"bi_level\",\"thresh\":\"x\"}]", "invalid type: string \"x\", expected f64"},
        {"[{\"kind\":\"lum\",\"bright\":1,\"bright\":2}]", "duplicate field `bright`"},
        {"[{\"kind\":\"clr_change\"}]", "missing field `from`"},
        {"[{\"kind\":\"clr_change\",\"from\":[1,2,3],\"to_alpha\":1}]", "missing field `to`"},
        {"[{\"kind\":\"duotone\",\"light\":[0,0,0]}]", "missing field `dark`"},
        {"[{\"kind\":\"duotone\",\"dark\":[0,0,256],\"light\":[0,0,0]}]",
         "invalid value: integer `256`, expected u8"},
        {"[{\"kind\":\"duotone\",\"dark\":[0,0,-1],\"light\":[0,0,0]}]",
         "invalid value: integer `-1`, expected u8"},
        {"[{\"kind\":\"duotone\",\"dark\":[0,0,12.0],\"light\":[0,0,0]}]",
         "invalid type: floating point `12.0`, expected u8"},
        {"[{\"kind\":\"duotone\",\"dark\":[0,0],\"light\":[0,0,0]}]",
         "invalid length 2, expected an array of length 3"},
        {"[{\"kind\":\"duotone\",\"dark\":[0,0,0,0],\"light\":[0,0,0]}]",
         "invalid length 4, expected 3 elements in sequence"},
        {"[{\"kind\":\"duotone\",\"dark\":\"red\",\"light\":[0,0,0]}]",
         "invalid type: string \"red\", expected an array of length 3"},
        {"[[]]", "missing field `kind`"},
        {"[[\"bi_level\"]]", "invalid length 0, expected struct variant ImageEffect::BiLevel with 1 element"},
        {"[[\"duotone\",[0,0,0]]]", "invalid length 1, expected struct variant ImageEffect::Duotone with 2 elements"},
        {"[[\"clr_change\",[0,0,0]]]",
         "invalid length 1, expected struct variant ImageEffect::ClrChange with 3 elements"},
        {"[[\"grayscale\",1]]", "invalid length 1, expected 0 elements in sequence"},
        {"[[\"bi_level\",0.5,1]]", "invalid length 2, expected 1 element in sequence"},
        {"[[\"lum\",0,0,0]]", "invalid length 3, expected 2 elements in sequence"},
        {"[{\"kind\":\"grayscale\"} {\"kind\":\"grayscale\"}]", "expected `,` or `]`"},
    };
    for (const Case& c : cases) EXPECT_EQ(reader_error(c.json), c.message) << c.json;

    // 127 levels read (the list is the first), a 128th does not, inside ignored members too.
    EXPECT_EQ(reader_error(nested(127)), "");
    EXPECT_EQ(reader_error(nested(128)), "recursion limit exceeded");
}

TEST(ImageEffectList, PositionAndAcceptedForms) {
    Bytes pixels{1, 2, 3, 4};
    const auto error = apply_image_effects_json(pixels, "[\n  {\"kind\": \"nope\"}]");
    ASSERT_FALSE(error.has_value());
    EXPECT_NE(error.error().find(" at line 2 column "), std::string::npos) << error.error();

    // "kind" last, other members of any value ignored, numbers in any JSON form.
    const char* same_effects[] = {
        R"([{"kind":"bi_level","thresh":0.5}])",
        R"([{"thresh":5e-1,"note":{"a":[1,{"b":null}]},"kind":"bi_level"}])",
        R"([["bi_level",0.5]])",
    };
    Bytes first{200, 10, 10, 255, 10, 200, 10, 255};
    ASSERT_TRUE(apply_image_effects_json(first, same_effects[0]).has_value());
    for (const char* json : same_effects) {
        Bytes p{200, 10, 10, 255, 10, 200, 10, 255};
        ASSERT_TRUE(apply_image_effects_json(p, json).has_value()) << json;
        EXPECT_EQ(p, first) << json;
    }
}

struct PixelCase {
    const char* name;
    const char* json;
    Bytes in, out;
};

TEST(ImageEffectPixels, EachEffect) {
    const PixelCase cases[] = {
        {"empty list", "[]", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"lum without values", R"([{"kind":"lum"}])", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"hsl in array form without values", R"([["hsl"]])", {7, 99, 201, 77}, {7, 99, 201, 77}},
        {"grayscale, a tail of two bytes kept", R"([{"kind":"grayscale"}])", {255, 0, 0, 200, 9, 9},
         {76, 76, 76, 200, 9, 9}},
        {"grayscale of green and blue", R"([{"kind":"grayscale"}])", {0, 255, 0, 255, 0, 0, 255, 255},
         {150, 150, 150, 255, 29, 29, 29, 255}},
        {"bi-level at the pixel's own luma is white", R"([{"kind":"bi_level","thresh":0.299}])",
         {255, 0, 0, 255}, {255, 255, 255, 255}},
        {"bi-level just above the luma is black", R"([{"kind":"bi_level","thresh":0.3}])", {255, 0, 0, 255},
         {0, 0, 0, 255}},
        {"bi-level at 0 whitens black", R"([{"kind":"bi_level","thresh":0}])", {0, 0, 0, 9}, {255, 255, 255, 9}},
        {"bi-level above 1 blackens white", R"([{"kind":"bi_level","thresh":1.01}])", {255, 255, 255, 9},
         {0, 0, 0, 9}},
        {"duotone maps luma between its colours", R"([{"kind":"duotone","dark":[0,0,100],"light":[200,255,100]}])",
         {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255}, {200, 255, 100, 255, 0, 0, 100, 255, 100, 128, 100, 255}},
        {"lum brightens", R"([{"kind":"lum","bright":0.2}])", {0, 128, 255, 1}, {51, 179, 255, 1}},
        {"lum contrast 1 floors at k 100", R"([{"kind":"lum","contrast":1}])", {100, 160, 0, 255},
         {0, 255, 0, 255}},
        {"lum contrast -1 gives mid grey plus brightness", R"([{"kind":"lum","contrast":-1,"bright":0.1}])",
         {0, 90, 255, 255}, {153, 153, 153, 255}},
        {"lum values clamp to 1", R"([{"kind":"lum","bright":5}])", {0, 0, 0, 0}, {255, 255, 255, 0}},
        {"hsl turns red into green", R"([{"kind":"hsl","hue":120}])", {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"hsl keeps grey without saturation", R"([{"kind":"hsl","hue":120}])", {128, 128, 128, 255},
         {128, 128, 128, 255}},
        {"hsl saturates grey with the given hue", R"([{"kind":"hsl","hue":240,"sat":1}])", {128, 128, 128, 255},
         {1, 1, 255, 255}},
        {"hsl wraps a negative hue", R"([{"kind":"hsl","hue":-120}])", {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"hsl darkens", R"([{"kind":"hsl","lum":-0.5}])", {255, 0, 0, 255}, {0, 0, 0, 255}},
        {"colour change within 1", R"([{"kind":"clr_change","from":[10,20,30],"to":[1,2,3],"to_alpha":0.5}])",
         {11, 19, 31, 255}, {1, 2, 3, 128}},
        {"colour change off by 2 keeps the pixel",
         R"([{"kind":"clr_change","from":[10,20,30],"to":[1,2,3],"to_alpha":0.5}])", {12, 20, 30, 255},
         {12, 20, 30, 255}},
        {"colour change alpha clamps", R"([{"kind":"clr_change","from":[0,0,0],"to":[9,9,9],"to_alpha":7}])",
         {0, 0, 0, 100}, {9, 9, 9, 100}},
        {"effects act in list order", R"([{"kind":"grayscale"},{"kind":"clr_change","from":[76,76,76],"to":[0,0,0],"to_alpha":0}])",
         {255, 0, 0, 255}, {0, 0, 0, 0}},
    };
    for (const PixelCase& c : cases) {
        Bytes pixels = c.in;
        const auto result = apply_image_effects_json(pixels, c.json);
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
        EXPECT_EQ(pixels, c.out) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::render

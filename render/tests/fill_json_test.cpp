// Fills, colours, stops and picture modes as the render request carries them.
#include <gtest/gtest.h>

#include <string>
#include <span>
#include <string_view>
#include <variant>

#include "render/input/color_serde.hpp"
#include "render/input/fill_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

// A shape's own style is read from a buffered copy of its members, like this wrapper's fill.
struct BufferedFill {
    Fill fill{};
};
struct BufferedFills {
    std::variant<BufferedFill> value;
};

const serde::Codec& serde_codec(const BufferedFill*) {
    static const auto codec = serde::dsl::record<BufferedFill>("Holder", "Shape").field("fill", &BufferedFill::fill, &fill_codec);
    return codec;
}
const serde::Codec& serde_codec(const BufferedFills*) {
    static const auto codec =
        serde::dsl::enum_of<BufferedFills>("Holder", serde::dsl::internally_tagged("type")).variant("shape");
    return codec;
}

// The fill written back as JSON, or the read error.
std::string fill_read_directly(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    Fill fill;
    if (auto r = serde::read_json_value(*json, fill_codec(), &fill); !r) return r.error().message();
    std::string out;
    serde::write_json_text(out, fill_codec(), &fill);
    return out;
}

std::string fill_read_buffered(std::string_view text) {
    auto json = serde::parse_json(R"({"type":"shape","fill":)" + std::string(text) + "}");
    if (!json) return "texto de teste inválido";
    auto holder = serde::from_json<BufferedFills>(*json);
    if (!holder) return holder.error().message();
    std::string out;
    serde::write_json_text(out, fill_codec(), &std::get<0>(holder->value).fill);
    return out;
}

struct FillCase {
    const char* input;
    const char* want;  // the fill written back, or the exact error
};

void expect_buffered(std::span<const FillCase> cases) {
    for (const FillCase& c : cases) EXPECT_EQ(fill_read_buffered(c.input), c.want) << c.input;
}

// A solid fill around one colour, for the colour cases.
std::string solid(std::string_view color) { return R"({"kind":"solid","color":)" + std::string(color) + "}"; }

TEST(FillJson, ReadsEveryKindInObjectAndArrayForm) {
    const FillCase cases[] = {
        {R"({"kind":"none","x":1})", R"({"kind":"none"})"},
        {R"(["none"])", R"({"kind":"none"})"},
        {R"({"kind":1,"color":{"base":{"base":"srgb","r":255,"g":0,"b":0}}})",
         R"({"kind":"solid","color":{"base":{"base":"srgb","r":255,"g":0,"b":0},"mods":[]}})"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"path_shape":"circle","fill_to_rect":[0.1],"stops":[[0.5,{"base":["scheme","folHlink"]}],{"pos":100000,"color":{"base":[1,"tx1"]},"offset":3}]})",
         R"({"kind":"gradient","angle_deg":90.0,"radial":false,"path_shape":"circle","fill_to_rect":{"l":0.1,"t":0.0,"r":0.0,"b":0.0},"stops":[{"pos":0.5,"color":{"base":{"base":"scheme","slot":"folHlink"},"mods":[]}},{"pos":100000.0,"color":{"base":{"base":"scheme","slot":"tx1"},"mods":[]}}]})"},
        {R"(["gradient",1,true,null,null,[]])",
         R"({"kind":"gradient","angle_deg":1.0,"radial":true,"path_shape":null,"fill_to_rect":null,"stops":[]})"},
        {R"({"kind":"ref","id":4294967295})", R"({"kind":"ref","id":4294967295})"},
        {R"(["ref",0])", R"({"kind":"ref","id":0})"},
        {R"(["pattern",{"base":["srgb",1,2,3]},{"base":["preset","red"]},"pct5"])",
         R"({"kind":"pattern","fg":{"base":{"base":"srgb","r":1,"g":2,"b":3},"mods":[]},"bg":{"base":{"base":"preset","name":"red"},"mods":[]},"preset":"pct5"})"},
        {R"({"kind":"blip"})",
         R"({"kind":"blip","image_id":"","mime_type":"","src_cx_emu":0,"src_cy_emu":0,"src_rect":null,"alpha_mod_fix":null,"alpha":null,"mode":{"kind":"stretch","fill_rect":{"l":0.0,"t":0.0,"r":0.0,"b":0.0}}})"},
        {R"({"kind":5,"image_id":"a","mime":"image/png","src_cx_emu":5,"src_cy_emu":-6,"src_rect":{},"alpha_mod_fix":null,"alpha":0,"mode":{"kind":1,"align":"br","sx":0.5}})",
         R"({"kind":"blip","image_id":"a","mime_type":"image/png","src_cx_emu":5,"src_cy_emu":-6,"src_rect":{"l":0.0,"t":0.0,"r":0.0,"b":0.0},"alpha_mod_fix":null,"alpha":0.0,"mode":{"kind":"tile","tx_emu":0,"ty_emu":0,"sx":0.5,"sy":1.0,"align":"br"}})"},
        {R"(["blip","a","image/png",1,2,null,7,null,["stretch",[0.1,0.2,0.3,-3]]])",
         R"({"kind":"blip","image_id":"a","mime_type":"image/png","src_cx_emu":1,"src_cy_emu":2,"src_rect":null,"alpha_mod_fix":7.0,"alpha":null,"mode":{"kind":"stretch","fill_rect":{"l":0.1,"t":0.2,"r":0.3,"b":-3.0}}})"},
        {R"({"kind":"blip","mode":["tile",-9223372036854775808,1,2,3,{"ctr":null}]})",
         R"({"kind":"blip","image_id":"","mime_type":"","src_cx_emu":0,"src_cy_emu":0,"src_rect":null,"alpha_mod_fix":null,"alpha":null,"mode":{"kind":"tile","tx_emu":-9223372036854775808,"ty_emu":1,"sx":2.0,"sy":3.0,"align":"ctr"}})"},
    };
    expect_buffered(cases);
}

TEST(FillJson, FailsWithTheFirstErrorOfTheFill) {
    const FillCase cases[] = {
        {"7", "invalid type: integer `7`, expected internally tagged enum Fill"},
        {"{}", "missing field `kind`"},
        {R"({"kind":6})", "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        {R"({"kind":"linear"})",
         "unknown variant `linear`, expected one of `none`, `solid`, `gradient`, `ref`, `pattern`, `blip`"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"stops":null})", "invalid type: null, expected a sequence"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"stops":[[0.5]]})",
         "invalid length 1, expected struct GradStop with 2 elements"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"stops":[{"pos":null}]})",
         "invalid type: null, expected f64"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"stops":[{"pos":1}]})", "missing field `color`"},
        {R"({"kind":"gradient","angle_deg":90,"radial":false,"stops":[],"path_shape":"ellipse"})",
         "unknown variant `ellipse`, expected one of `circle`, `shape`, `rect`"},
        {R"({"kind":"gradient","radial":false,"stops":[]})", "missing field `angle_deg`"},
        // "path_shape" sorts before "stops": its error is the one reported.
        {R"({"kind":"gradient","angle_deg":0,"radial":false,"stops":7,"path_shape":1})",
         "invalid type: integer `1`, expected string or map"},
        {R"(["gradient",1,true,null,[]])", "invalid length 4, expected struct variant Fill::Gradient with 5 elements"},
        {R"({"kind":"ref","id":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"kind":"ref","id":1.0})", "invalid type: floating point `1.0`, expected u32"},
        {R"(["ref"])", "invalid length 0, expected struct variant Fill::Ref with 1 element"},
        {R"({"kind":"pattern","fg":{"base":["srgb",1,2,3]},"bg":{"base":["srgb",1,2,3]}})", "missing field `preset`"},
        {R"({"kind":"blip","mode":{"kind":"tile","align":4}})", "invalid type: integer `4`, expected string or map"},
        {R"({"kind":"blip","mode":{"kind":"tile","tx_emu":1.0}})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"kind":"blip","mode":{"kind":"tile","sx":null}})", "invalid type: null, expected f64"},
        {R"({"kind":"blip","mode":{"kind":"stretch","fill_rect":null}})", "invalid type: null, expected struct RectFrac"},
        {R"({"kind":"blip","mode":{"kind":2}})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {R"({"kind":"blip","image_id":null})", "invalid type: null, expected a string"},
        {R"({"kind":"blip","src_rect":{"l":"0"}})", R"(invalid type: string "0", expected f64)"},
        {R"(["blip","a","b",1,2,null,null,null,{"kind":"stretch"},1])", "invalid length 9, expected 8 elements in sequence"},
    };
    expect_buffered(cases);
}

// Where the fill is read straight from the request (a table cell's style), its kind must be a name;
// inside a buffered copy the index is accepted too.
TEST(FillJson, KindIndexOnlyInsideABufferedCopy) {
    EXPECT_EQ(fill_read_directly(R"({"kind":1,"color":{"base":{"base":"srgb","r":255,"g":0,"b":0}}})"),
              "invalid type: integer `1`, expected variant identifier");
    EXPECT_EQ(fill_read_buffered(R"({"kind":1,"color":{"base":{"base":"srgb","r":255,"g":0,"b":0}}})"),
              fill_read_directly(R"({"kind":"solid","color":{"base":{"base":"srgb","r":255,"g":0,"b":0}}})"));
    // The colour inside is always buffered, so its base tag may be an index either way.
    EXPECT_EQ(fill_read_directly(R"({"kind":"solid","color":{"base":{"base":1,"slot":"tx1"}}})"),
              R"({"kind":"solid","color":{"base":{"base":"scheme","slot":"tx1"},"mods":[]}})");
}

TEST(ColorJson, ReadsBasesAndModifiersOrTheFirstError) {
    const FillCase cases[] = {
        {R"({"base":{"base":"srgb","r":255,"g":0,"b":0},"x":1})", R"({"base":{"base":"srgb","r":255,"g":0,"b":0},"mods":[]})"},
        {R"({"base":{"base":1,"slot":"folHlink","y":2},"mods":[]})", R"({"base":{"base":"scheme","slot":"folHlink"},"mods":[]})"},
        {R"({"base":{"base":"scheme","slot":{"bg2":{}}}})", R"({"base":{"base":"scheme","slot":"bg2"},"mods":[]})"},
        {R"({"base":{"base":"system","name":"window","last":null}})", R"({"base":{"base":"system","name":"window","last":null},"mods":[]})"},
        {R"([["system","window",[1,2,3]]])", R"({"base":{"base":"system","name":"window","last":[1,2,3]},"mods":[]})"},
        {R"([["system","window"]])", R"({"base":{"base":"system","name":"window","last":null},"mods":[]})"},
        {R"([["srgb",1,2,3],[["lumMod",0.75],{"kind":"gray"},{"kind":"comp","val":null},{"kind":"hueOff","val":90,"z":0}]])",
         R"({"base":{"base":"srgb","r":1,"g":2,"b":3},"mods":[{"kind":"lumMod","val":0.75},{"kind":"gray"},{"kind":"comp"},{"kind":"hueOff","val":90.0}]})"},
        {"7", "invalid type: integer `7`, expected struct ColorSpec"},
        {"[]", "invalid length 0, expected struct ColorSpec with 2 elements"},
        {R"([["srgb",1,2,3],[],1])", "invalid length 3, expected 2 elements in sequence"},
        {R"({"mods":[]})", "missing field `base`"},
        {R"({"base":["srgb",1,2,3],"mods":null})", "invalid type: null, expected a sequence"},
        {R"({"base":"srgb"})", R"(invalid type: string "srgb", expected internally tagged enum ColorBase)"},
        {R"({"base":{"r":1}})", "missing field `base`"},
        {R"({"base":{"base":"hsl"}})", "unknown variant `hsl`, expected one of `srgb`, `scheme`, `preset`, `system`"},
        {R"({"base":{"base":"srgb","r":255.0,"g":0,"b":0}})", "invalid type: floating point `255.0`, expected u8"},
        {R"({"base":{"base":"srgb","r":256,"g":0,"b":0}})", "invalid value: integer `256`, expected u8"},
        {R"({"base":{"base":"srgb","r":-1,"g":0,"b":0}})", "invalid value: integer `-1`, expected u8"},
        {R"({"base":{"base":"srgb","r":0,"b":0}})", "missing field `g`"},
        {R"({"base":["srgb",1,2]})", "invalid length 2, expected struct variant ColorBase::Srgb with 3 elements"},
        {R"({"base":["scheme"]})", "invalid length 0, expected struct variant ColorBase::Scheme with 1 element"},
        {R"({"base":["preset"]})", "invalid length 0, expected struct variant ColorBase::Preset with 1 element"},
        {R"({"base":["system"]})", "invalid length 0, expected struct variant ColorBase::System with 2 elements"},
        {R"({"base":{"base":"system","name":"w","last":[1,2]}})", "invalid length 2, expected tuple struct SrgbTriple with 3 elements"},
        {R"({"base":{"base":"scheme","slot":"fol_hlink"}})",
         "unknown variant `fol_hlink`, expected one of `dk1`, `lt1`, `dk2`, `lt2`, `accent1`, `accent2`, `accent3`, `accent4`, `accent5`, `accent6`, `hlink`, `folHlink`, `tx1`, `bg1`, `tx2`, `bg2`"},
        {R"({"base":{"base":"scheme","slot":3}})", "invalid type: integer `3`, expected string or map"},
        {R"({"base":{"base":"scheme","slot":{"dk1":null,"lt1":null}}})", "invalid value: map, expected map with a single key"},
        {R"({"base":["srgb",1,2,3],"mods":[7]})", "invalid type: integer `7`, expected adjacently tagged enum ColorMod"},
        {R"({"base":["srgb",1,2,3],"mods":[{"val":1}]})", "missing field `kind`"},
        {R"({"base":["srgb",1,2,3],"mods":[{"kind":"darken","val":1}]})",
         "unknown variant `darken`, expected one of `alpha`, `alphaMod`, `alphaOff`, `lumMod`, `lumOff`, `tint`, `shade`, `satMod`, `satOff`, `hueMod`, `hueOff`, `gray`, `comp`, `inv`"},
        {R"({"base":["srgb",1,2,3],"mods":[{"kind":"lumMod"}]})", "missing field `val`"},
        {R"({"base":["srgb",1,2,3],"mods":[{"kind":"tint","val":"0.5"}]})", R"(invalid type: string "0.5", expected f64)"},
        {R"({"base":["srgb",1,2,3],"mods":[{"kind":"gray","val":1}]})", "invalid type: integer `1`, expected unit variant ColorMod::gray"},
        {R"({"base":["srgb",1,2,3],"mods":[["gray"]]})", "invalid length 1, expected adjacently tagged enum ColorMod"},
    };
    for (const FillCase& c : cases) {
        const std::string got = fill_read_buffered(solid(c.input));
        const std::string prefix = R"({"kind":"solid","color":)";
        const bool read = got.starts_with(prefix);
        EXPECT_EQ(read ? got.substr(prefix.size(), got.size() - prefix.size() - 1) : got, c.want) << c.input;
    }
}

TEST(FillJson, AllFieldsSetReadIntoTheRecord) {
    auto json = serde::parse_json(
        R"({"type":"shape","fill":["pattern",{"base":{"base":3,"name":"window","last":[9,8,7]},"mods":[["alpha",0.5],["inv",null]]},{"base":["scheme","accent6"]},"dkDnDiag"]})");
    ASSERT_TRUE(json.has_value());
    auto holder = serde::from_json<BufferedFills>(*json);
    ASSERT_TRUE(holder.has_value()) << holder.error().message();
    const Fill want = fill::Pattern{
        .fg = ColorSpec{.base = color_base::System{.name = "window", .last = SrgbTriple{9, 8, 7}},
                        .mods = {{ColorModKind::Alpha, 0.5}, {ColorModKind::Inv, 0.0}}},
        .bg = ColorSpec{.base = color_base::Scheme{SchemeSlot::Accent6}, .mods = {}},
        .preset = "dkDnDiag",
    };
    EXPECT_EQ(std::get<0>(holder->value).fill, want);
}

// The theme is read straight from the request.
std::string theme_read(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto theme = serde::from_json<Theme>(*json);
    if (!theme) return theme.error().message();
    return serde::to_json(theme->clr_map) + " " + serde::to_json(theme->fol_hlink);
}

std::string twelve_colours(std::string_view last_key = "fol_hlink") {
    std::string out = "{";
    for (const char* key : {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink"}) {
        out += '"' + std::string(key) + R"(":[0,0,0],)";
    }
    return out + '"' + std::string(last_key) + R"(":[1,2,3])";
}

TEST(ThemeJson, ReadsColoursAndColourMapOrTheFirstError) {
    const std::string default_map =
        R"({"tx1":"dk1","bg1":"lt1","tx2":"dk2","bg2":"lt2","accent1":"accent1","accent2":"accent2","accent3":"accent3","accent4":"accent4","accent5":"accent5","accent6":"accent6","hlink":"hlink","fol_hlink":"folHlink"})";
    const struct {
        std::string input;
        std::string want;
    } cases[] = {
        {twelve_colours() + "}", default_map + " [1,2,3]"},
        {twelve_colours() + R"(,"clr_map":{}})", default_map + " [1,2,3]"},
        {twelve_colours() + R"(,"clr_map":[]})", default_map + " [1,2,3]"},
        {twelve_colours() + R"(,"clr_map":{"folHlink":"dk2","tx1":{"lt1":null},"Bg1":"dk1"}})",
         R"({"tx1":"lt1","bg1":"lt1","tx2":"dk2","bg2":"lt2","accent1":"accent1","accent2":"accent2","accent3":"accent3","accent4":"accent4","accent5":"accent5","accent6":"accent6","hlink":"hlink","fol_hlink":"dk2"} [1,2,3])"},
        {twelve_colours() + R"(,"clr_map":["lt1","dk1"]})",
         R"({"tx1":"lt1","bg1":"dk1","tx2":"dk2","bg2":"lt2","accent1":"accent1","accent2":"accent2","accent3":"accent3","accent4":"accent4","accent5":"accent5","accent6":"accent6","hlink":"hlink","fol_hlink":"folHlink"} [1,2,3])"},
        {twelve_colours("folHlink") + "}", "missing field `fol_hlink`"},
        {twelve_colours() + R"(,"clr_map":null})", "invalid type: null, expected struct ClrMap"},
        {twelve_colours() + R"(,"clr_map":{"tx1":null}})", "invalid type: null, expected string or map"},
        {twelve_colours() + R"(,"clr_map":{"tx1":0}})", "invalid type: integer `0`, expected string or map"},
        {twelve_colours() + R"(,"clr_map":["dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1","dk1"]})",
         "invalid length 13, expected fewer elements in array"},
        {twelve_colours() + R"(,"accent1":[0,0,256]})", "invalid value: integer `256`, expected u8"},
        {twelve_colours() + R"(,"hlink":{"r":0,"g":0,"b":0}})", "invalid type: map, expected tuple struct SrgbTriple"},
        {twelve_colours() + R"(,"hlink":[0,0,0,0]})", "invalid length 4, expected fewer elements in array"},
        {twelve_colours() + R"(,"hlink":null})", "invalid type: null, expected tuple struct SrgbTriple"},
        {"[]", "invalid length 0, expected struct Theme with 13 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(theme_read(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace ondrel::render

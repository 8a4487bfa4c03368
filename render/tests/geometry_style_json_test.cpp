// Custom geometry and shape styles as the render request carries them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "render/input/geometry_serde.hpp"
#include "render/input/shape_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

// The value read straight from the request and written back, or the read error.
template <class T>
std::string read_back(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<T>(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

struct JsonCase {
    const char* input;
    const char* want;  // the record written back, or the exact error
};

TEST(CustGeomJson, ReadsGuidesPathsAndCommandsOrTheFirstError) {
    const JsonCase cases[] = {
        {"{}", R"({"ext_w_emu":0.0,"ext_h_emu":0.0,"av_lst":[],"gd_lst":[],"path_lst":[]})"},
        {"[]", R"({"ext_w_emu":0.0,"ext_h_emu":0.0,"av_lst":[],"gd_lst":[],"path_lst":[]})"},
        {R"([100,200,[["adj","val 5000"]]])",
         R"({"ext_w_emu":100.0,"ext_h_emu":200.0,"av_lst":[{"name":"adj","fmla":"val 5000"}],"gd_lst":[],"path_lst":[]})"},
        {R"({"path_lst":[{"commands":[]},{"fill":"none","stroke":false,"w":21600,"h":1.5},{"fill":"None"},{"fill":null},[]]})",
         R"({"ext_w_emu":0.0,"ext_h_emu":0.0,"av_lst":[],"gd_lst":[],"path_lst":[{"w":0.0,"h":0.0,"fill":null,"stroke":true,"commands":[]},{"w":21600.0,"h":1.5,"fill":"none","stroke":false,"commands":[]},{"w":0.0,"h":0.0,"fill":"None","stroke":true,"commands":[]},{"w":0.0,"h":0.0,"fill":null,"stroke":true,"commands":[]},{"w":0.0,"h":0.0,"fill":null,"stroke":true,"commands":[]}]})"},
        {R"({"path_lst":[[1,2,null,true,[{"kind":"move_to","pt":{"x":0,"y":"h"}},["ln_to",["wd2",1]],{"kind":"cubic_bez_to","c1":[1,2],"c2":[3,4],"pt":[5,6]},["quad_bez_to",[1,1],[2,2]],{"kind":"arc_to","wr":"wd2","hr":"hd2","st_ang":0,"sw_ang":"cd4"},{"kind":"close","x":1},["close"]]]]})",
         R"({"ext_w_emu":0.0,"ext_h_emu":0.0,"av_lst":[],"gd_lst":[],"path_lst":[{"w":1.0,"h":2.0,"fill":null,"stroke":true,"commands":[{"kind":"move_to","pt":{"x":0.0,"y":"h"}},{"kind":"ln_to","pt":{"x":"wd2","y":1.0}},{"kind":"cubic_bez_to","c1":{"x":1.0,"y":2.0},"c2":{"x":3.0,"y":4.0},"pt":{"x":5.0,"y":6.0}},{"kind":"quad_bez_to","c":{"x":1.0,"y":1.0},"pt":{"x":2.0,"y":2.0}},{"kind":"arc_to","wr":"wd2","hr":"hd2","st_ang":0.0,"sw_ang":"cd4"},{"kind":"close"},{"kind":"close"}]}]})"},
        {"7", "invalid type: integer `7`, expected struct CustGeom"},
        {R"({"path_lst":null})", "invalid type: null, expected a sequence"},
        {R"({"gd_lst":{}})", "invalid type: map, expected a sequence"},
        {R"({"path_lst":[7]})", "invalid type: integer `7`, expected struct GeomPath"},
        {R"({"path_lst":[{"w":null}]})", "invalid type: null, expected f64"},
        {R"({"path_lst":[{"stroke":1}]})", "invalid type: integer `1`, expected a boolean"},
        {R"({"path_lst":[{"fill":false}]})", "invalid type: boolean `false`, expected a string"},
        {R"({"path_lst":[{"commands":null}]})", "invalid type: null, expected a sequence"},
        {R"({"path_lst":[[0,0,null,true,[],1]]})", "invalid length 6, expected fewer elements in array"},
        {R"({"av_lst":[7]})", "invalid type: integer `7`, expected struct Guide"},
        {R"({"av_lst":[{"name":"a"}]})", "missing field `fmla`"},
        {R"({"gd_lst":[{"fmla":"val 1"}]})", "missing field `name`"},
        {R"({"gd_lst":[{"name":1,"fmla":"val 1"}]})", "invalid type: integer `1`, expected a string"},
        {R"({"gd_lst":[["a"]]})", "invalid length 1, expected struct Guide with 2 elements"},
        {R"({"gd_lst":[["a","b","c"]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"path_lst":[{"commands":[{"pt":[0,0]}]}]})", "missing field `kind`"},
        {R"({"path_lst":[{"commands":[{"kind":0,"pt":[0,0]}]}]})", "invalid type: integer `0`, expected variant identifier"},
        {R"({"path_lst":[{"commands":[{"kind":"curve_to"}]}]})",
         "unknown variant `curve_to`, expected one of `move_to`, `ln_to`, `cubic_bez_to`, `quad_bez_to`, `arc_to`, `close`"},
        {R"({"path_lst":[{"commands":[7]}]})", "invalid type: integer `7`, expected internally tagged enum PathCommand"},
        {R"({"path_lst":[{"commands":[{"kind":"move_to","pt":{"x":null,"y":0}}]}]})",
         "data did not match any variant of untagged enum GeomValue"},
        {R"({"path_lst":[{"commands":[["arc_to",1,2,3]]}]})",
         "invalid length 3, expected struct variant PathCommand::ArcTo with 4 elements"},
        // "gd_lst" sorts before "path_lst": its error is the one reported.
        {R"({"path_lst":[7],"gd_lst":[7]})", "invalid type: integer `7`, expected struct Guide"},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(read_back<CustGeom>(c.input), c.want) << c.input;
}

TEST(ShapeStyleJson, ReadsFillAndLineOrTheFirstError) {
    const JsonCase cases[] = {
        {R"({"fill":{"kind":"none"}})", R"({"fill":{"kind":"none"},"line":null})"},
        {R"({"fill":{"kind":"none"},"line":null})", R"({"fill":{"kind":"none"},"line":null})"},
        {R"([{"kind":"none"}])", R"({"fill":{"kind":"none"},"line":null})"},
        {R"([{"kind":"none"},[{"kind":"none"},9525]])", R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"none"},"width_emu":9525}})"},
        {R"({"fill":["none"],"line":{"fill":{"kind":"ref","id":3},"width_emu":-1,"x":0}})",
         R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"ref","id":3},"width_emu":-1}})"},
        {R"({"line":{"fill":{"kind":"none"},"width_emu":12700}})", "missing field `fill`"},
        {"[]", "invalid length 0, expected struct ShapeStyle with 2 elements"},
        {R"([{"kind":"none"},null,1])", "invalid length 3, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct ShapeStyle"},
        {R"({"fill":{"kind":"none"},"line":7})", "invalid type: integer `7`, expected struct LineSpec"},
        {R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"none"},"width_emu":12700.5}})",
         "invalid type: floating point `12700.5`, expected i64"},
        {R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"none"},"width_emu":12700.0}})",
         "invalid type: floating point `12700.0`, expected i64"},
        {R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"none"},"width_emu":9223372036854775808}})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"fill":{"kind":"none"},"line":{"fill":{"kind":"none"}}})", "missing field `width_emu`"},
        {R"({"fill":{"kind":"none"},"line":[{"kind":"none"}]})", "invalid length 1, expected struct LineSpec with 2 elements"},
        // Straight from the request a fill's kind must be a name.
        {R"({"fill":{"kind":0}})", "invalid type: integer `0`, expected variant identifier"},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(read_back<ShapeStyle>(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace ondrel::render

// Text bodies and table bodies of a render request, read from JSON.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "render/input/shape_serde.hpp"
#include "render/input/text_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

template <class T>
std::string read_written_back(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<T>(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

struct BodyCase {
    const char* input;
    const char* want;  // the record written back, or the exact error
};

TEST(TextBodyJson, ReadsInsetsColumnsAndAutofitOrTheFirstError) {
    const BodyCase cases[] = {
        {R"({"paragraphs":[]})",
         R"({"paragraphs":[],"l_ins_emu":91440,"t_ins_emu":45720,"r_ins_emu":91440,"b_ins_emu":45720,"anchor":null,"autofit":null,"column_count":null,"column_spacing_emu":null,"vert":null,"wrap":null})"},
        {R"([[],-1,2,3,4,"middle",{"kind":"normal_autofit","font_scale_x1000":62500,"x":1},2,null,"vert270","none"])",
         R"({"paragraphs":[],"l_ins_emu":-1,"t_ins_emu":2,"r_ins_emu":3,"b_ins_emu":4,"anchor":"middle","autofit":{"kind":"normal_autofit","font_scale_x1000":62500.0,"line_spacing_reduction_x1000":null},"column_count":2,"column_spacing_emu":null,"vert":"vert270","wrap":"none"})"},
        {R"({"paragraphs":[],"autofit":{"kind":"shape_autofit","font_scale_x1000":"x"},"anchor":null})",
         R"({"paragraphs":[],"l_ins_emu":91440,"t_ins_emu":45720,"r_ins_emu":91440,"b_ins_emu":45720,"anchor":null,"autofit":{"kind":"shape_autofit"},"column_count":null,"column_spacing_emu":null,"vert":null,"wrap":null})"},
        {R"({"paragraphs":[],"autofit":["normal_autofit",50000,20000]})",
         R"({"paragraphs":[],"l_ins_emu":91440,"t_ins_emu":45720,"r_ins_emu":91440,"b_ins_emu":45720,"anchor":null,"autofit":{"kind":"normal_autofit","font_scale_x1000":50000.0,"line_spacing_reduction_x1000":20000.0},"column_count":null,"column_spacing_emu":null,"vert":null,"wrap":null})"},
        {"{}", "missing field `paragraphs`"},
        {"[]", "invalid length 0, expected struct TextBody with 11 elements"},
        {"[[],0,0,0,0,null,null,null,null,null,null,1]", "invalid length 12, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct TextBody"},
        {R"({"paragraphs":null})", "invalid type: null, expected a sequence"},
        {R"({"paragraphs":[],"l_ins_emu":1.0})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"paragraphs":[],"l_ins_emu":null})", "invalid type: null, expected i64"},
        {R"({"paragraphs":[],"l_ins_emu":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"paragraphs":[],"column_count":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"paragraphs":[],"anchor":"Top"})",
         "unknown variant `Top`, expected one of `top`, `middle`, `bottom`, `justify`, `distribute`"},
        {R"({"paragraphs":[],"wrap":"tight"})", "unknown variant `tight`, expected `square` or `none`"},
        {R"({"paragraphs":[],"autofit":"no_autofit"})", R"(invalid type: string "no_autofit", expected internally tagged enum Autofit)"},
        {R"({"paragraphs":[],"autofit":{}})", "missing field `kind`"},
        {R"({"paragraphs":[],"autofit":{"kind":1}})", "invalid type: integer `1`, expected variant identifier"},
        {R"({"paragraphs":[],"autofit":{"kind":"fit"}})",
         "unknown variant `fit`, expected one of `no_autofit`, `normal_autofit`, `shape_autofit`"},
        {R"({"paragraphs":[],"autofit":{"kind":"normal_autofit","font_scale_x1000":"1"}})", R"(invalid type: string "1", expected f64)"},
    };
    for (const BodyCase& c : cases) EXPECT_EQ(read_written_back<TextBody>(c.input), c.want) << c.input;
}

TEST(TableBodyJson, ReadsColumnsRowsAndCellsOrTheFirstError) {
    const BodyCase cases[] = {
        {R"({"columns":[{"width_emu":-5},[7]],"rows":[[10],{"height_emu":20,"cells":[{},[null,[{"kind":"none"}],2,null,true,false]]}]})",
         R"({"columns":[{"width_emu":-5},{"width_emu":7}],"rows":[{"height_emu":10,"cells":[]},{"height_emu":20,"cells":[{"text":null,"style":{"fill":{"kind":"none"},"line":null},"col_span":null,"row_span":null,"h_merge":false,"v_merge":false},{"text":null,"style":{"fill":{"kind":"none"},"line":null},"col_span":2,"row_span":null,"h_merge":true,"v_merge":false}]}]})"},
        {R"([[],[]])", R"({"columns":[],"rows":[]})"},
        {R"({"columns":[]})", "missing field `rows`"},
        {R"([[]])", "invalid length 1, expected struct TableBody with 2 elements"},
        {R"({"columns":null,"rows":[]})", "invalid type: null, expected a sequence"},
        {R"({"columns":[7],"rows":[]})", "invalid type: integer `7`, expected struct TableColumn"},
        {R"({"columns":[{}],"rows":[]})", "missing field `width_emu`"},
        {R"({"columns":[[]],"rows":[]})", "invalid length 0, expected struct TableColumn with 1 element"},
        {R"({"columns":[[1,2]],"rows":[]})", "invalid length 2, expected fewer elements in array"},
        {R"({"columns":[{"width_emu":1.5}],"rows":[]})", "invalid type: floating point `1.5`, expected i64"},
        {R"({"columns":[],"rows":[7]})", "invalid type: integer `7`, expected struct TableRow"},
        {R"({"columns":[],"rows":[{}]})", "missing field `height_emu`"},
        {R"({"columns":[],"rows":[[]]})", "invalid length 0, expected struct TableRow with 2 elements"},
        {R"({"columns":[],"rows":[[1,[],2]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"columns":[],"rows":[{"height_emu":1,"cells":null}]})", "invalid type: null, expected a sequence"},
        {R"({"columns":[],"rows":[[1,[7]]]})", "invalid type: integer `7`, expected struct TableCell"},
        {R"({"columns":[],"rows":[[1,[[null,null]]]]})", "invalid type: null, expected struct ShapeStyle"},
        {R"({"columns":[],"rows":[[1,[[null,[{"kind":"none"}],null,null,false,false,1]]]]})",
         "invalid length 7, expected fewer elements in array"},
        {R"({"columns":[],"rows":[[1,[{"col_span":-1}]]]})", "invalid value: integer `-1`, expected u32"},
        {R"({"columns":[],"rows":[[1,[{"h_merge":null}]]]})", "invalid type: null, expected a boolean"},
        {R"({"columns":[],"rows":[[1,[{"text":{}}]]]})", "missing field `paragraphs`"},
        // "columns" sorts before "rows": its error is the one reported.
        {R"({"rows":7,"columns":7})", "invalid type: integer `7`, expected a sequence"},
    };
    for (const BodyCase& c : cases) EXPECT_EQ(read_written_back<TableBody>(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace ondrel::render

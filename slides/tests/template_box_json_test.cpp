// The box of a template edit operation read from JSON, inside a tagged operation as it travels.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "serde/dsl.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/template_box.hpp"

namespace ondrel::slides {
namespace {

struct MoveShape {
    Caixa caixa{};
};
struct TemplateOps {
    std::variant<MoveShape> value;
};

const serde::Codec& serde_codec(const MoveShape*) {
    static const auto codec = serde::dsl::record<MoveShape>("TemplateEdit", "MoveShape").field("caixa", &MoveShape::caixa);
    return codec;
}
const serde::Codec& serde_codec(const TemplateOps*) {
    static const auto codec =
        serde::dsl::enum_of<TemplateOps>("TemplateEdit", serde::dsl::internally_tagged("op")).variant("move_shape");
    return codec;
}

std::string box_read(std::string_view box) {
    auto json = serde::parse_json(R"({"op":"move_shape","caixa":)" + std::string(box) + "}");
    if (!json) return "texto de teste inválido";
    auto op = serde::from_json<TemplateOps>(*json);
    if (!op) return op.error().message();
    return serde::to_json(std::get<0>(op->value).caixa);
}

TEST(TemplateBoxJson, ReadsTheBoxOrTheFirstError) {
    const struct {
        const char* input;
        const char* want;  // the box written back, or the exact error
    } cases[] = {
        {R"({"x":0,"y":0,"cx":914400,"cy":457200,"z":"skipped"})", R"({"x":0,"y":0,"cx":914400,"cy":457200})"},
        {"[0,0,914400,457200]", R"({"x":0,"y":0,"cx":914400,"cy":457200})"},
        {R"({"x":-9223372036854775808,"y":-1,"cx":0,"cy":0})", R"({"x":-9223372036854775808,"y":-1,"cx":0,"cy":0})"},
        {"[0,0,914400]", "invalid length 3, expected struct Caixa with 4 elements"},
        {"[0,0,914400,457200,1]", "invalid length 5, expected 4 elements in sequence"},
        {R"({"x":0,"y":0})", "missing field `cx`"},
        {R"({"x":0,"y":0,"cx":914400.5,"cy":0})", "invalid type: floating point `914400.5`, expected i64"},
        {R"({"x":0,"y":0,"cx":10.0,"cy":0})", "invalid type: floating point `10.0`, expected i64"},
        {R"({"x":9223372036854775808,"y":0,"cx":0,"cy":0})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"x":null,"y":0,"cx":0,"cy":0})", "invalid type: null, expected i64"},
        {R"("0 0 1 1")", R"(invalid type: string "0 0 1 1", expected struct Caixa)"},
    };
    for (const auto& c : cases) EXPECT_EQ(box_read(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace ondrel::slides

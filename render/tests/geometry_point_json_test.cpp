// Path points of the render request, read as they stand inside a path command's tagged object.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "render/input/geometry_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

struct PointCommand {
    GeomPoint pt{};
};
struct PointCommands {
    std::variant<PointCommand> value;
};

const serde::Codec& serde_codec(const PointCommand*) {
    static const auto codec = serde::dsl::record<PointCommand>("PointCommands", "MoveTo").field("pt", &PointCommand::pt);
    return codec;
}
const serde::Codec& serde_codec(const PointCommands*) {
    static const auto codec =
        serde::dsl::enum_of<PointCommands>("PointCommands", serde::dsl::internally_tagged("type")).variant("move_to");
    return codec;
}

// The point read from {"type":"move_to","pt":...}, written back, or the error.
std::string read_in_command(std::string_view point) {
    auto json = serde::parse_json(R"({"type":"move_to","pt":)" + std::string(point) + "}");
    if (!json) return "texto de teste inválido";
    auto command = serde::from_json<PointCommands>(*json);
    if (!command) return command.error().message();
    const GeomPoint& pt = std::get<0>(command->value).pt;
    return serde::to_json(pt);
}

TEST(GeomPointJson, ReadsNumbersAndTextsInsideACommand) {
    struct Case {
        const char* input;
        const char* want;
    };
    const Case cases[] = {
        {R"({"x":0,"y":"h"})", R"({"x":0.0,"y":"h"})"},
        {R"({"y":-3,"x":2.5,"z":[1]})", R"({"x":2.5,"y":-3.0})"},
        {R"({"x":"21600","y":18446744073709551615})", R"({"x":"21600","y":1.8446744073709552e+19})"},
        {R"(["wd2",1e3])", R"({"x":"wd2","y":1000.0})"},
        {R"({"x":null,"y":1})", "data did not match any variant of untagged enum GeomValue"},
        {R"({"x":true,"y":1})", "data did not match any variant of untagged enum GeomValue"},
        {R"({"x":1,"y":{}})", "data did not match any variant of untagged enum GeomValue"},
        {R"({"y":1})", "missing field `x`"},
        {"{}", "missing field `x`"},
        {R"({"x":1})", "missing field `y`"},
        {"[]", "invalid length 0, expected struct GeomPoint with 2 elements"},
        {"[1]", "invalid length 1, expected struct GeomPoint with 2 elements"},
        {"[1,2,3]", "invalid length 3, expected 2 elements in sequence"},
        {"1", "invalid type: integer `1`, expected struct GeomPoint"},
        {R"("a")", R"(invalid type: string "a", expected struct GeomPoint)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_in_command(c.input), c.want);
    }
}

}  // namespace
}  // namespace ondrel::render

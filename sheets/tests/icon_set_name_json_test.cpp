// The icon-set name of a conditional-format rule, read as the rule's member "icon_set".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "sheets/model/conditional_format.hpp"

namespace ondrel::sheets {
namespace {

// The rule read from {"type":"icon_set","icon_set":<name>,"cfvos":[]}: the name it holds, or the
// error.
std::string icon_set_read(std::string_view name) {
    auto json = serde::parse_json(R"({"type":"icon_set","cfvos":[],"icon_set":)" + std::string(name) + "}");
    if (!json) return "texto de teste inválido";
    auto rule = serde::from_json<CfRuleKind>(*json);
    if (!rule) return rule.error().message();
    const auto* icon_set = std::get_if<CfIconSetRule>(&*rule);
    if (icon_set == nullptr) return "outra regra";
    return std::string(EnumNames<CfIconSet>::names[static_cast<std::size_t>(icon_set->icon_set)]);
}

TEST(IconSetNameJson, ReadsTheNineteenNamesOnly) {
    for (const std::string_view name : EnumNames<CfIconSet>::names) {
        EXPECT_EQ(icon_set_read("\"" + std::string(name) + "\""), name);
        EXPECT_EQ(icon_set_read(R"({")" + std::string(name) + R"(":null})"), name);
    }
    std::string listed;
    for (const std::string_view name : EnumNames<CfIconSet>::names) {
        listed += std::string(listed.empty() ? "" : ", ") + "`" + std::string(name) + "`";
    }
    const struct {
        std::string input;
        std::string want;
    } cases[] = {
        {R"("5Boxes")", "5Boxes"},
        {R"({"3Flags":{}})", "3Flags"},
        {"0", "invalid type: integer `0`, expected string or map"},
        {R"("0")", "unknown variant `0`, expected one of " + listed},
        {R"("3TrafficLights2")", "unknown variant `3TrafficLights2`, expected one of " + listed},
        {R"("3arrows")", "unknown variant `3arrows`, expected one of " + listed},
        {"null", "invalid type: null, expected string or map"},
        {R"(["3Arrows"])", "invalid type: sequence, expected string or map"},
        {"{}", "invalid value: map, expected map with a single key"},
        // The count is checked before any name, so it wins over an unknown one.
        {R"({"nope":null,"3Arrows":null})", "invalid value: map, expected map with a single key"},
        {R"({"nope":null})", "unknown variant `nope`, expected one of " + listed},
        {R"({"3Arrows":1})", "invalid type: integer `1`, expected unit"},
    };
    for (const auto& c : cases) EXPECT_EQ(icon_set_read(c.input), c.want) << c.input;
    auto json = serde::parse_json(R"({"type":"icon_set","cfvos":[]})");
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(serde::from_json<CfRuleKind>(*json).error().message(), "missing field `icon_set`");
}

}  // namespace
}  // namespace ondrel::sheets

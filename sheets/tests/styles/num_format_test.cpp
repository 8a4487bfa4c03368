#include "sheets/styles/num_format.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

TEST(NumFormat, BuiltInTableHasGaps) {
    const struct {
        std::uint32_t id;
        std::optional<std::string_view> code;
    } cases[] = {
        {0, "General"},   {14, "dd/mm/yyyy"}, {22, "m/d/yyyy h:mm"}, {23, std::nullopt}, {36, std::nullopt},
        {13, "# ??" "/??"},  {37, "#,##0_);(#,##0)"}, {44, R"(_("$"* #,##0.00_);_("$"* (#,##0.00);_("$"* "-"??_);_(@_))"},
        {49, "@"},        {50, std::nullopt},  {164, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(builtin_num_format(c.id), c.code) << c.id;
}

TEST(NumFormat, CustomFormatsWinAndIdZeroIsGeneralOnlyForDifferentialFormats) {
    const NumFormatMap custom{{164, "0.000"}, {14, "yyyy-mm-dd"}};
    EXPECT_EQ(xf_num_format(0, custom), std::nullopt);
    EXPECT_EQ(xf_num_format(14, custom), "yyyy-mm-dd");
    EXPECT_EQ(xf_num_format(14, {}), "dd/mm/yyyy");
    EXPECT_EQ(xf_num_format(164, custom), "0.000");
    EXPECT_EQ(xf_num_format(165, custom), std::nullopt);

    EXPECT_EQ(resolve_num_format_code(std::nullopt, 9u, custom), "0%");
    EXPECT_EQ(resolve_num_format_code(std::nullopt, 0u, custom), "General");
    EXPECT_EQ(resolve_num_format_code("0.0", 9u, custom), "0.0");
    EXPECT_EQ(resolve_num_format_code("", 9u, custom), "");
    EXPECT_EQ(resolve_num_format_code(std::nullopt, 164u, custom), "0.000");
    EXPECT_EQ(resolve_num_format_code(std::nullopt, 30u, custom), std::nullopt);
    EXPECT_EQ(resolve_num_format_code(std::nullopt, std::nullopt, custom), std::nullopt);
}

TEST(NumFormat, DateRecognition) {
    const struct {
        const char* code;
        bool date;
    } cases[] = {
        {"General", false},
        {"0.00", false},
        {"0.00E+00", false},
        {"#,##0", false},
        {"@", false},
        {"", false},
        {"dd/mm/yyyy", true},
        {"h:mm", true},
        {"mm:ss", true},
        {"[h]:mm:ss", true},
        {"mmss.0", true},
        {"mm", false},
        {"[mm]:ss", false},
        {"[$-416]dd/mm/yyyy", true},
        {"[Red]0.00", false},
        {"#,##0 \"dias\"", false},
        {"h:mm AM/PM", true},
        {"AM/PM", true},
        {"A/P", true},
        {"YYYY", true},
        {"\"[\"d", true},  // a bracket inside quotes opens no block
        {"[\"]d", true},   // a quote inside brackets opens no text
        {"0\"x\"s m", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_date_format(c.code), c.date) << c.code;
}

}  // namespace
}  // namespace ondrel::sheets::styles

#include "sheets/model/format.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ondrel::sheets {
namespace {

TEST(CellFormatIsDefault, OneSettingMakesAFormatNonDefault) {
    EXPECT_TRUE(cell_format_is_default(CellFormat{}));

    const struct {
        const char* what;
        std::function<void(CellFormat&)> set;
        bool is_default;
    } cases[] = {
        {"empty num_format", [](CellFormat& f) { f.num_format = ""; }, false},
        {"locked false", [](CellFormat& f) { f.locked = false; }, false},
        {"bold", [](CellFormat& f) { f.bold = true; }, false},
        {"quote_prefix", [](CellFormat& f) { f.quote_prefix = true; }, false},
        {"style_xf_id", [](CellFormat& f) { f.style_xf_id = 0; }, false},
        {"gradient", [](CellFormat& f) { f.gradient_fill_xml = "<gradientFill/>"; }, false},
        {"font_charset", [](CellFormat& f) { f.font_charset = 0; }, false},
        {"borders without edges, diagonal flag",
         [](CellFormat& f) {
             f.borders.emplace();
             f.borders->diagonal_up = true;
         },
         true},
        {"borders with a diagonal edge",
         [](CellFormat& f) {
             f.borders.emplace();
             f.borders->diagonal = BorderEdge{"thin", std::nullopt};
         },
         false},
    };
    for (const auto& c : cases) {
        CellFormat f;
        c.set(f);
        EXPECT_EQ(cell_format_is_default(f), c.is_default) << c.what;
    }
}

TEST(ParseUnderline, IgnoresAsciiCaseAndDefaultsToSingle) {
    const struct {
        const char* text;
        std::optional<UnderlineStyle> want;
    } cases[] = {
        {"none", std::nullopt},
        {"NONE", std::nullopt},
        {"DOUBLE", UnderlineStyle::double_},
        {"singleaccounting", UnderlineStyle::single_accounting},
        {"doubleAccounting", UnderlineStyle::double_accounting},
        {"Single", UnderlineStyle::single},
        {"", UnderlineStyle::single},
        {"dobule", UnderlineStyle::single},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_underline(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace ondrel::sheets

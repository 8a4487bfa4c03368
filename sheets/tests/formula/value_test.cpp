#include "formula_fixture.hpp"

#include "sheets/formula/arguments.hpp"
#include "sheets/formula/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

std::string number_or_error(const std::expected<double, ErrorValue>& r) {
    return r ? number_to_text(*r) : std::string(error_text(r.error()));
}

TEST(Values, ToNumber) {
    const struct {
        EvalValue in;
        const char* out;
    } cases[] = {
        {EvalValue::text("  12,5 %"), "0.125"},
        {EvalValue::text("-R$ 10"), "-10"},
        {EvalValue::text("R$1.234,56"), "1234.56"},
        {EvalValue::text("10 US$"), "10"},
        {EvalValue::text("+ € 3"), "3"},
        {EvalValue::text("1,234.5"), "1234.5"},
        {EvalValue::text("1,234,567"), "#VALUE!"},
        {EvalValue::text("1e3"), "1000"},
        {EvalValue::text("%"), "#VALUE!"},
        {EvalValue::text(""), "#VALUE!"},
        {EvalValue::text("R$"), "#VALUE!"},
        {EvalValue::text("abc"), "#VALUE!"},
        {EvalValue::text("1 2"), "#VALUE!"},
        {EvalValue::boolean(true), "1"},
        {EvalValue::empty(), "0"},
        {EvalValue::error(ErrorValue::Ref), "#REF!"},
        {EvalValue::array({{EvalValue::number(1)}}), "#SPILL!"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_or_error(to_number(c.in)), c.out) << testing::show(c.in);
}

TEST(Values, NumberToText) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double n;
        const char* text;
    } cases[] = {
        {3.0, "3"},       {-0.0, "0"},   {1e20, "100000000000000000000"}, {0.1 + 0.2, "0.30000000000000004"},
        {1.5, "1.5"},     {-2.25, "-2.25"}, {1e-7, "0.0000001"},          {inf, "inf"},
        {-inf, "-inf"},   {std::nan(""), "NaN"}, {123456789012.0, "123456789012"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_to_text(c.n), c.text);
}

TEST(Values, ErrorKindsAndTheirTexts) {
    const char* texts[] = {"#REF!", "#VALUE!", "#DIV/0!", "#NAME?", "#NUM!", "#N/A", "#CIRC!", "#SPILL!", "#CALC!"};
    const char* names[] = {"Ref", "Value", "DivZero", "Name", "Num", "NotAvailable", "Circular", "Spill", "Calc"};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(error_text(static_cast<ErrorValue>(k)), texts[k]);
        EXPECT_EQ(error_kind_name(static_cast<ErrorValue>(k)), names[k]);
    }
}

TEST(Values, StoredErrorTextsAndStoring) {
    const struct {
        const char* text;
        ErrorValue kind;
    } cases[] = {{"#N/A", ErrorValue::NotAvailable}, {"#REF!", ErrorValue::Ref},    {"#NUM!", ErrorValue::Num},
                 {"#NAME?", ErrorValue::Name},       {"#CIRC!", ErrorValue::Circular}, {"#VALUE!", ErrorValue::Value},
                 {"#DIV/0!", ErrorValue::DivZero},   {"#SPILL!", ErrorValue::Value}, {"#CALC!", ErrorValue::Value},
                 {"#N/D", ErrorValue::Value},        {"", ErrorValue::Value}};
    for (const auto& c : cases) EXPECT_EQ(error_from_text(c.text), c.kind) << c.text;

    EXPECT_EQ(value_to_cell_value(EvalValue::array({{EvalValue::number(1)}})), CellValue::error("#SPILL!"));
    EXPECT_EQ(value_to_cell_value(EvalValue::error(ErrorValue::Calc)), CellValue::error("#CALC!"));
    EXPECT_EQ(value_to_cell_value(EvalValue::text("x")), CellValue::string("x"));
    EXPECT_EQ(value_to_cell_value(EvalValue::empty()), CellValue::empty());
    const CellValue inf = value_to_cell_value(EvalValue::number(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(inf, CellValue::error("#NUM!"));
    EXPECT_EQ(value_to_cell_value(EvalValue::number(std::nan(""))), CellValue::error("#NUM!"));

    EXPECT_EQ(cell_value_to_text(CellValue::datetime("2024-01-15T12:00:00")).value(), "45306.5");
    EXPECT_EQ(cell_value_to_text(CellValue::datetime("ontem")).value(), "ontem");
    EXPECT_EQ(cell_value_to_text(CellValue::boolean(false)).value(), "FALSE");
    EXPECT_EQ(cell_value_to_text(CellValue::error("#N/A")).error(), ErrorValue::NotAvailable);
    const std::string error_message =
        EvalError{EvalError::Kind::SheetNotLoaded, "Plan2", 0}.message() + "|" +
        EvalError::invalid_token("caractere inesperado: €", 3).message() + "|" +
        EvalError{EvalError::Kind::FunctionNotFound, "XPTO", 0}.message() + "|" +
        EvalError{EvalError::Kind::SheetNotFound, "Plan9", 0}.message() + "|" +
        EvalError{EvalError::Kind::CircularReference, "A1 -> A1", 0}.message();
    EXPECT_EQ(error_message,
              "planilha ainda não carregada: Plan2|token inválido em pos 3: caractere inesperado: €|função "
              "desconhecida: XPTO|planilha desconhecida: Plan9|referência circular: A1 -> A1");
}

TEST(Values, NumberTexts) {
    const struct {
        const char* text;
        std::optional<double> plain;
        std::optional<double> evaluator;
    } cases[] = {
        {"1,5", std::nullopt, 1.5},         {"1.234,56", std::nullopt, 1234.56}, {"1,234.56", std::nullopt, 1234.56},
        {".5", 0.5, 0.5},                   {"5.", 5.0, 5.0},                     {"+1e3", 1000.0, 1000.0},
        {" 7 ", std::nullopt, 7.0},         {"1e", std::nullopt, std::nullopt},   {".", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt}, {"Infinity", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"1e400", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_plain_number(c.text), c.plain) << c.text;
        EXPECT_EQ(parse_number_text(c.text), c.evaluator) << c.text;
    }
    EXPECT_TRUE(std::isnan(*parse_plain_number("-NaN")));
}

}  // namespace
}  // namespace ondrel::sheets::formula

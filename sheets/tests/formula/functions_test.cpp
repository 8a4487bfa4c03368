#include "formula_fixture.hpp"

#include "sheets/formula/criterion.hpp"
#include "sheets/formula/dispatcher.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/names.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/wildcard.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

TEST(FunctionNames, PortugueseToEnglishAndBack) {
    const struct {
        const char* pt;
        const char* en;
    } cases[] = {
        {"SOMA", "SUM"},          {"MODO.UNICO", "MODE"},    {"MODO", "MODE"},         {"MUDAR", "SWITCH"},
        {"PARAMETRO", "SWITCH"},  {"PARÂMETRO", "SWITCH"},   {"CONT.VAZIO", "COUNTBLANK"},
        {"CONTAR.VAZIO", "COUNTBLANK"}, {"E", "AND"},         {"ND", "NA"},             {"CONSULTA", "SQLQUERY"},
        {"MÉDIA", "AVERAGE"},     {"CONT.NÚM", "COUNT"},     {"ÍNDICE", "INDEX"},      {"SUM", "SUM"},
        {"ABS", "ABS"},           {"soma", "soma"},          {"MINHAFUNÇÃO", "MINHAFUNCAO"},
        {"AÑO", "AÑO"},           {"NÃO", "NOT"},            {"MÊS", "MONTH"},
    };
    for (const auto& c : cases) EXPECT_EQ(pt_function_to_en(c.pt), c.en) << c.pt;

    const struct {
        const char* en;
        std::optional<std::string_view> pt;
    } back[] = {
        {"MODE", "MODO"},         {"SWITCH", "PARÂMETRO"}, {"COUNTBLANK", "CONTAR.VAZIO"}, {"COUNT", "CONT.NÚM"},
        {"VAR", "VAR.A"},         {"VAR.P", "VARP"},       {"AVERAGE", "MÉDIA"},           {"SUM", "SOMA"},
        {"CORREL", "CORREL"},     {"ABS", std::nullopt},   {"XLOOKUP", std::nullopt},
    };
    for (const auto& c : back) EXPECT_EQ(en_to_pt_name(c.en), c.pt) << c.en;
    EXPECT_EQ(en_to_pt_function_names().size(), 217u);
    EXPECT_EQ(fold_accents("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïòóôõöùúûüÅÆÑØÝß"),
              "AAAAACEEEEIIIIOOOOOUUUUaaaaaceeeeiiiiooooouuuuÅÆÑØÝß");
}

TEST(FunctionNames, EveryTableNameRoundTrips) {
    ASSERT_EQ(function_alias_table().size(), 220u);
    ASSERT_EQ(accented_alias_table().size(), 40u);
    for (const auto& [pt, en] : function_alias_table()) {
        EXPECT_EQ(pt_function_to_en(pt), en) << pt;
        // English back to the display name, which leads to the same English name again.
        const auto display = en_to_pt_name(en);
        ASSERT_TRUE(display) << en;
        EXPECT_EQ(pt_function_to_en(*display), en) << *display;
        EXPECT_NE(find_catalogue_entry(en), nullptr) << en << " is not a catalogued function";
    }
    for (const auto& [en, pt] : accented_alias_table()) {
        EXPECT_EQ(pt_function_to_en(pt), en) << pt;
        EXPECT_EQ(en_to_pt_name(en), pt);
    }
}

TEST(Dispatcher, CatalogueAndRegistryAgree) {
    std::size_t first = 0;
    std::size_t second = 0;
    std::set<std::string_view> names;
    for (const auto& e : function_catalogue()) {
        (e.second_table ? second : first)++;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " catalogued twice";
    }
    EXPECT_EQ(first, 217u);
    EXPECT_EQ(second, 54u);
    std::set<std::string_view> registered;
    for (auto group : functions::all_groups()) {
        for (const auto& entry : group()) {
            EXPECT_NE(find_catalogue_entry(entry.name), nullptr) << entry.name << " is not in the catalogue";
            EXPECT_TRUE(registered.insert(entry.name).second) << entry.name << " registered twice";
            EXPECT_NE(entry.impl, nullptr) << entry.name;
        }
    }
}

TEST(Dispatcher, ResolvesNamesInBothLanguages) {
    const Workbook wb = testing::workbook({{"Plan1", {{"1", "2"}}}});
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"SOMA(1;2)", "3"},
        {"soma(1;2)", "3"},
        {"_xlfn.SUM(1;2)", "3"},
        {"_XLFN.SOMA(A1:B1)", "3"},
        {"NOSUCHFUNCTION(1)", "#NAME?"},
        {"NOSUCHFUNCTION(Sumiu!A1)", "#NAME?"},
        {"MINHAFUNÇÃO(1)", "#NAME?"},
        {"LET(x;1)", "#VALUE!"},
        {"lambda(x;x)", "#CALC!"},
        {"CONT.SE(A1:B1;\">1\")", "1"},
        {"_xlfn.COUNTIFS(A1:B1;\">0\")", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula)), c.result) << c.formula;
}

TEST(Criteria, ParseAndMatch) {
    auto text = [](const char* s) { return EvalValue::text(s); };
    const CellValue s5 = CellValue::string("5");
    const struct {
        EvalValue criterion;
        CellValue cell;
        bool match;
    } cases[] = {
        {text(""), CellValue::string(""), true},
        {text("  "), CellValue::empty(), true},
        {text(""), CellValue::number(0), false},
        {text("="), CellValue::empty(), true},
        {text("="), CellValue::number(0), false},
        {EvalValue::empty(), CellValue::empty(), true},
        {EvalValue::empty(), CellValue::string(""), false},
        {text("<>"), CellValue::empty(), false},
        {text("<>"), CellValue::number(3), true},
        {text("<>"), CellValue::string(""), false},
        {text("=5"), CellValue::number(5), true},
        {text("=5"), CellValue::string("5"), true},
        {text("=5"), CellValue::string("=5"), false},
        {text("=x"), CellValue::string("X"), true},
        {text("<>x"), CellValue::string("X"), false},
        {text("<>x"), CellValue::empty(), true},
        {text("=TRUE"), CellValue::boolean(true), true},
        {text("false"), CellValue::boolean(false), true},
        {text("=a*"), CellValue::string("abc"), false},
        {text(" 5 "), CellValue::number(5), true},
        {text("5"), CellValue::string(" 5"), true},
        {text("5"), CellValue::string("5.0"), true},
        {text("5"), CellValue::string("5e0"), true},
        {text("5"), CellValue::boolean(true), false},
        {text(">apple"), CellValue::string("B"), true},
        {text(">apple"), CellValue::string("APPLE"), false},
        {text(">=apple"), CellValue::string("APPLE"), true},
        {text("<b"), CellValue::string("Abc"), true},
        {text("<b"), CellValue::empty(), false},
        {text("<b"), CellValue::number(1), false},
        {text(">apple"), CellValue::string("zebra"), true},
        {text(">=10"), CellValue::number(10), true},
        {text(">=10"), CellValue::string("12"), false},
        {text(">=10"), CellValue::boolean(true), false},
        {text(">0"), CellValue::boolean(true), true},
        {text(">"), CellValue::string("a"), true},
        {text(">"), CellValue::string(""), false},
        {text("<>a*"), CellValue::string("A*"), false},
        {text("<>a*"), CellValue::string("abc"), true},
        {text("ab*"), CellValue::string("AB"), true},
        {text("ab*"), CellValue::string("ABcd"), true},
        {text("a?c"), CellValue::string("abc"), true},
        {text("a?c"), CellValue::string("ac"), false},
        {text("*"), CellValue::string(""), true},
        {text("*"), CellValue::number(1), false},
        {text("ÁGUA"), CellValue::string("água"), false},
        {text("ÁGUA*"), CellValue::string("água"), true},
        {text("~*"), CellValue::string("~x"), false},
        {text("~*"), CellValue::string("*"), true},
        {text("a~?"), CellValue::string("a?"), true},
        {text("a~?"), CellValue::string("ab"), false},
        {text("a~~*"), CellValue::string("a~xyz"), true},
        {text("a~b"), CellValue::string("a~b"), true},
        {text("1,5"), CellValue::string("1,5"), true},
        {text("1,5"), CellValue::number(1.5), false},
        {text(">nan"), CellValue::number(1), false},
        {text("<>5"), CellValue::error("#N/A"), true},
        {text("5"), CellValue::datetime("2024-01-01"), false},
        {text("<>5"), CellValue::datetime("2024-01-01"), true},
        {EvalValue::number(2), CellValue::string("2"), true},
        {EvalValue::boolean(false), CellValue::number(0), false},
        {EvalValue::error(ErrorValue::NotAvailable), CellValue::error("#N/A"), false},
        {EvalValue::array({{EvalValue::number(1)}}), CellValue::number(1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(criterion_matches(c.cell, parse_criterion(c.criterion)), c.match)
            << show(c.criterion) << " vs " << show(cell_to_value(c.cell));
    }
}

TEST(Wildcards, LinearTimeOnHostilePatterns) {
    const std::string text(10000, 'a');
    std::string pattern;
    for (int i = 0; i < 200; ++i) pattern += "*a";
    EXPECT_FALSE(wildcard_match(pattern + "b", text));
    EXPECT_TRUE(wildcard_match(pattern, text));
    const auto items = compile_pattern(pattern + "~*b");
    EXPECT_FALSE(pattern_prefix_match(lower_chars(text), items));
    EXPECT_TRUE(pattern_prefix_match(lower_chars("abc"), compile_pattern("a?")));
    EXPECT_FALSE(pattern_prefix_match(lower_chars("abc"), compile_pattern("b")));
    EXPECT_TRUE(pattern_prefix_match(lower_chars(""), compile_pattern("*")));
    EXPECT_FALSE(pattern_prefix_match(lower_chars(""), compile_pattern("?")));
    EXPECT_EQ(compile_pattern("ab~").size(), 2u);
}

TEST(CountIf, CountsOverRangesAndValues) {
    set_whole_column_references_for_testing(true);
    // A: 1, 2, 3, "x", empty, 5   B: 1, 1   C3: 7
    const Workbook wb = testing::workbook({
        {"Plan1", {{"1", "1"}, {"2", "1"}, {"3", "", "7"}, {"'x"}, {""}, {"5"}}},
        {"Outra", {{"10"}, {"@2024-03-01"}}},
    });
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"COUNTIF(A1:A6;\">1\")", "3"},
        {"COUNTIF(A1:A6;\"\")", "1"},
        {"COUNTIF(A1:A6;C9)", "1"},       // an empty criterion cell counts empty cells
        {"COUNTIF(A1:A10;C9)", "5"},      // positions beyond the stored rows are empty
        {"COUNTIF(A1:A6;\"<>\")", "5"},
        {"COUNTIF(A1:A6;\"x\")", "1"},
        {"COUNTIF(A:A;\">0\")", "4"},
        // A whole column reaches the last row of the grid.
        {"COUNTIF(A:A;\"\")", "1048571"},
        {"COUNTBLANK(A:A)", "1048571"},
        {"COUNTBLANK(B:C)", "2097149"},
        {"COUNTIF(A1:XFD1048576;\">0\")", "7"},
        {"COUNTIF(A1:XFD1048576;\"<>1\")", "17179869181"},
        {"COUNTIF(B2:A1;1)", "3"},
        {"COUNTIF(5;5)", "1"},
        {"COUNTIF({1,2,3};\">0\")", "0"},  // an array is one error cell "#SPILL!"
        {"COUNTIF(A1:A3)", "#VALUE!"},
        {"COUNTIF(A1:A3;1;2)", "#VALUE!"},
        {"COUNTIF(A1:A3;#N/A)", "#N/A"},
        {"COUNTIF(A1:A3;1/0)", "#DIV/0!"},
        {"COUNTIF(Sumiu!A1:A3;1)", "#REF!"},
        {"COUNTIF(Outra!A1:A2;\">45000\")", "1"},
        {"COUNTIF(D1:D0;\"\")", "#REF!"},
        {"COUNTIFS(A1:A3;\">0\";B1:B2;1)", "#VALUE!"},  // ranges of different shapes
        {"COUNTIFS(A1:A6;\">1\")", "3"},
        {"COUNTIFS(A1:A3;\">0\")", "3"},
        {"COUNTIFS(A1:A3;\">0\";B1:B3;\"\")", "1"},
        {"COUNTIFS(A1:A3;\">0\";B1:B3;C9)", "1"},
        {"COUNTIFS(A1:B3;\">0\";A1:A6;\">0\")", "#VALUE!"},
        {"COUNTIFS(A1:A3;\">0\";B1:B2)", "#VALUE!"},
        {"COUNTIFS()", "#VALUE!"},
        {"COUNTIFS(A1:A3;\">0\";Sumiu!A1:A3;1)", "#REF!"},
        {"COUNTIFS(A1:A1048576;C9;B1:B1048576;C9)", "1048571"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula)), c.result) << c.formula;
    set_whole_column_references_for_testing(std::nullopt);
}

TEST(Sum, AddsNumbersOfEveryArgumentForm) {
    const Workbook wb = testing::workbook({{"Plan1", {{"'3", "4"}, {"TRUE", "#DIV/0!"}}}, {"Plan2", {{"10"}}}});
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"SUM(\"3\";4)", "7"},    {"SUM(A1;4)", "4"},        {"SUM(A1:B1)", "4"},   {"SUM(TRUE;1)", "2"},
        {"SUM(A2)", "0"},         {"SUM({1,TRUE,\"2\"})", "1"}, {"SUM(\"1,5\")", "#VALUE!"},
        {"SUM(A1:B2)", "#DIV/0!"}, {"SUM()", "0"},            {"SUM(Plan1:Plan2!B1)", "4"},
        {"SUM(Nada)", "#NAME?"},  {"SUM(Sumiu!A1:A2)", "#REF!"}, {"SOMA(A1:XFD1048576;-4)", "#DIV/0!"},
        {"SUM(B1:XFD1)", "4"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula)), c.result) << c.formula;
}

}  // namespace
}  // namespace ondrel::sheets::formula

#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(Statistical, ModeRankLargeSmallMedian) {
    // A: 1 3 3 5, B: texts only, C: 4 blank 2.
    const Workbook wb = testing::workbook({{"Plan1", {{"1", "'a", "4"}, {"3", "'b", ""}, {"3", "", "2"}, {"5"}}}});
    const FunctionCase cases[] = {
        {"MODE(1, 2, 2, 3, 3)", "2"},
        {"MODE(1, 3, 3, 2, 2, 2)", "2"},
        {"MODE(1, 2, 3)", "#N/A"},
        {"MODE(B1:B3)", "#N/A"},
        {"MODE(A1:A4)", "3"},
        {"MODE(0.1 + 0.2, 0.3)", "0.30000000000000004"},
        {"MODE(1, \"x\")", "#VALUE!"},
        {"MODE.SNGL(7, 7)", "7"},
        {"MODO(4, 4)", "4"},
        {"RANK(3, {1, 3, 3, 5})", "2"},
        {"RANK(3, {1, 3, 3, 5}, 1)", "2"},
        {"RANK(5, A1:A4)", "1"},
        {"RANK(5, A1:A4, 0.5)", "1"},
        {"RANK(5, A1:A4, 1)", "4"},
        {"RANK(4, {1, 3, 5})", "#N/A"},
        {"RANK(1, B1:B3)", "#NUM!"},
        {"RANK(1, B1:B3, \"x\")", "#NUM!"},
        {"RANK(1, A1:A4, \"x\")", "#VALUE!"},
        {"RANK(\"x\", A1:A4)", "#VALUE!"},
        {"RANK(1)", "#VALUE!"},
        {"RANK.EQ(1, A1:A4)", "4"},
        {"ORDEM(3, A1:A4)", "2"},
        {"LARGE({3, 1, 2}, 1)", "3"},
        {"SMALL({3, 1, 2}, 3)", "3"},
        {"SMALL(A1:A4, 2)", "3"},
        {"LARGE(A1:A4, 2)", "3"},
        {"LARGE({3, 1, 2}, 4)", "#NUM!"},
        {"LARGE({3, 1, 2}, 0.5)", "#NUM!"},
        {"LARGE({3, 1, 2}, \"nan\")", "#NUM!"},
        {"LARGE(B1:B3, \"x\")", "#NUM!"},
        {"SMALL(C1:C3, 1.9)", "2"},
        {"MAIOR({1, 9}, 1)", "9"},
        {"MENOR({1, 9}, 1)", "1"},
        {"MEDIAN(1, 2, 3, 4)", "2.5"},
        {"MEDIAN(5)", "5"},
        {"MEDIAN(A1:A4, 9)", "3"},
        {"MEDIAN(B1:B3)", "#NUM!"},
        {"MEDIAN(1, #N/A)", "#N/A"},
        {"MED(3, 1, 2)", "2"},
    };
    check_cases(wb, cases);
}

TEST(Statistical, SpreadAndCorrelation) {
    // A: 1 2 3, B: 2 4 6, C: 5 5 5, D: 1 blank 3 with E: 2 4 6 (the blank shifts the pairing).
    const Workbook wb = testing::workbook(
        {{"Plan1", {{"1", "2", "5", "1", "2", "'t"}, {"2", "4", "5", "", "4", "'u"}, {"3", "6", "5", "3", "6", ""}}}});
    const FunctionCase cases[] = {
        {"VAR.P(1, 2, 3, 4)", "1.25"},
        {"STDEV.P(1, 2, 3, 4)", "~1.118033988749895"},
        {"VAR.P(F1:F3)", "#DIV/0!"},
        {"STDEV.P(F1:F3)", "#DIV/0!"},
        {"VAR.P(5)", "0"},
        {"VARP(A1:A3)", "~0.6666666666666666"},
        {"DESVPADP(2, 4)", "1"},
        {"CORREL({1, 2, 3}, {2, 4, 6})", "~1"},
        {"CORREL(A1:A3, B1:B3)", "~1"},
        {"CORREL(A1:A3, {6, 4, 2})", "~-1"},
        {"CORREL({1, 2, 3}, {5, 5, 5})", "#DIV/0!"},
        {"CORREL(A1:A3, {1, 2})", "#NUM!"},
        {"CORREL(F1:F3, 1/0)", "#NUM!"},
        {"CORREL(A1:A3, F1:F3)", "#NUM!"},
        {"CORREL(D1:D3, E1:E3)", "#NUM!"},
        {"CORREL(D1:D3, E1:E2)", "~1"},
        {"PEARSON(A1:A3, {1, 2, 4})", "~0.9819805060619659"},
        {"CORREL(A1:A3)", "#VALUE!"},
    };
    check_cases(wb, cases);
}

TEST(Statistical, Counta) {
    Workbook wb = testing::workbook({{"Plan1", {{"1", "'"}, {""}, {"#DIV/0!"}}}, {"Plan2", {{"x"}}}, {"Plan3", {{""}}}});
    NamedRange name;
    name.name = "Bloco";
    name.range = "Plan1!$A$1:$A$3";
    wb.named_ranges = make_named_ranges({name});
    const FunctionCase cases[] = {
        {"COUNTA(A1:A3)", "2"},
        {"COUNTA(A1:B3)", "3"},
        {"COUNTA(\"\", 1/0)", "2"},
        {"COUNTA(A2)", "0"},
        {"COUNTA(B1)", "1"},
        {"COUNTA(A:A)", "1"},
        {"COUNTA({1, 2, 3})", "1"},
        {"COUNTA(Bloco)", "2"},
        {"COUNTA(NaoDefinido)", "#NAME?"},
        {"COUNTA(Plan1:Plan3!A1)", "2"},
        {"COUNTA(Plan1:Nada!A1)", "#REF!"},
        {"COUNTA(Nada!A1:A3)", "#REF!"},
        {"COUNTA(A1:XFD1048576)", "3"},
        {"COUNTA()", "0"},
        {"CONT.VALORES(A1:A3, 7)", "3"},
    };
    check_cases(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula

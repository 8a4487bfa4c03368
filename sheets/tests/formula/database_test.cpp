#include "function_table.hpp"

#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/criteria_range.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

void put(Sheet& sheet, std::string_view a1, std::string_view written) {
    const auto [row, col] = *parse_cell_ref(a1);
    auto& rows = sheet.rows.make_mut();
    if (rows.size() <= row) rows.resize(row + 1);
    auto& cells = rows[row].cells;
    if (cells.size() <= col) cells.resize(col + 1);
    cells[col] = Cell(testing::cell(written));
}

// A1:D6, a list:            A10:B15, a second list:
//   " Price " Item      2024 PREÇO        N    K
//   10        apple     1    1            1    1
//   20        Apricot   2    "2"          "2"  1
//   30        banana    3    TRUE         TRUE 1
//   -5        apple pie 4    x            x    1
//   -7        cherry    5    (blank)      .    1
// Criteria ranges from column F on, one per column (I:J is two columns wide).
const Workbook& database_workbook() {
    static const Workbook wb = [] {
        Workbook w = testing::workbook({{"Plan1", {}}});
        Sheet& s = w.sheets[0];
        const std::pair<const char*, const char*> cells[] = {
            {"A1", "' Price "}, {"B1", "Item"},      {"C1", "2024"},     {"D1", "PREÇO"},
            {"A2", "10"},       {"B2", "apple"},     {"C2", "1"},        {"D2", "1"},
            {"A3", "20"},       {"B3", "Apricot"},   {"C3", "2"},        {"D3", "'2"},
            {"A4", "30"},       {"B4", "banana"},    {"C4", "3"},        {"D4", "TRUE"},
            {"A5", "-5"},       {"B5", "apple pie"}, {"C5", "4"},        {"D5", "x"},
            {"A6", "-7"},       {"B6", "cherry"},    {"C6", "5"},
            {"A10", "N"},       {"B10", "K"},        {"A11", "1"},       {"B11", "1"},
            {"A12", "'2"},      {"B12", "1"},        {"A13", "TRUE"},    {"B13", "1"},
            {"A14", "x"},       {"B14", "1"},        {"B15", "1"},
            {"F1", "Item"},     {"F2", "ap"},         // a plain text: every item beginning with it
            {"G1", "item"},     {"G2", "=apple"},     // exactly apple
            {"H1", "Price"},    {"H2", ">15"},        {"H3", "<0"},  // either row
            {"I1", "Item"},     {"J1", "price"},      {"I2", "a*"},  {"J2", ">0"},  // both
            {"K1", "Price"},                          // headers only
            {"L1", "Nope"},     {"L2", "1"},          // names no column
            {"M1", "Item"},     {"M2", "'="},         // the empty text only
            {"N1", "2024"},     {"N2", ">2"},         // a number header
            {"O1", "Price"},                          // a blank alternative selects all
            {"P1", "Price"},    {"P2", "<0"},
            {"Q1", "K"},        {"Q2", "1"},
            {"R1", "Price"},    {"R2", "20"},         // a number criterion
            {"S1", "PREÇO"},    {"S2", "#N/A"},       // an error cell matches empty cells
            {"T1", "PREÇO"},    {"T2", "TRUE"},
            {"U1", "TRUE"},     {"U2", "1"},          // a boolean header
            {"V1", "Price"},    {"V2", "'=20"},
            {"W1", "Item"},     {"W2", "'<>apple"},
        };
        for (const auto& [where, written] : cells) put(s, where, written);
        return w;
    }();
    return wb;
}

TEST(Database, AggregatesOverCriteriaRanges) {
    const FunctionCase cases[] = {
        {"DSUM(A1:D6, \"price\", F1:F2)", "25"},
        {"DSUM(A1:D6, \" PRICE \", G1:G2)", "10"},
        {"DSUM(A1:D6, 1, H1:H3)", "38"},
        {"DSUM(A1:D6, 1, I1:J2)", "30"},
        {"DSUM(A1:D6, 1, K1:K1)", "48"},
        {"DSUM(A1:D6, 1, O1:O2)", "48"},
        {"DSUM(A1:D6, \"2024\", N1:N2)", "12"},
        {"DSUM(A1:D6, 1, R1:R2)", "20"},
        {"DSUM(A1:D6, 1, V1:V2)", "20"},
        {"DSUM(A1:D6, 1, S1:S2)", "-7"},
        {"DSUM(A1:D6, 1, T1:T2)", "30"},
        {"DSUM(A1:D6, 1, W1:W2)", "38"},
        {"DSUM(A1:D6, \"PREÇO\", K1:K1)", "4"},
        {"DSUM(A1:D6, 3.9, K1:K1)", "15"},
        {"DSUM(A:D, 1, F1:F2)", "25"},
        {"DAVERAGE(A1:D6, 1, F1:F2)", "~8.333333333333334"},
        {"DAVERAGE(A1:D6, 1, M1:M2)", "#DIV/0!"},
        {"DCOUNT(A10:B15, \"N\", K1:K1)", "3"},
        {"DCOUNTA(A10:B15, \"N\", K1:K1)", "4"},
        {"DCOUNTA(A1:D6, 2, M1:M2)", "0"},
        {"DMAX(A1:D6, 1, P1:P2)", "-5"},
        {"DMIN(A1:D6, 1, P1:P2)", "-7"},
        {"DMAX(A1:D6, 1, M1:M2)", "0"},
        {"DMIN(A1:D6, 1, M1:M2)", "0"},
        {"DPRODUCT(A1:D6, 1, F1:F2)", "-1000"},
        {"DPRODUCT(A1:D6, 1, M1:M2)", "0"},
        {"DVAR(A1:D6, 1, F1:F2)", "~158.33333333333334"},
        {"DSTDEV(A1:D6, 1, F1:F2)", "~12.583057392117917"},
        {"DVAR(A1:D6, 1, G1:G2)", "#DIV/0!"},
        {"DSTDEV(A1:D6, 1, G1:G2)", "#DIV/0!"},
        {"DGET(A1:D6, \"Item\", G1:G2)", "\"apple\""},
        {"DGET(A1:D6, 4, S1:S2)", "<empty>"},
        {"DGET(A1:D6, 2, F1:F2)", "#NUM!"},
        {"DGET(A10:B15, \"K\", Q1:Q2)", "#NUM!"},
        {"DGET(A1:D6, 2, M1:M2)", "#VALUE!"},
        {"BDSOMA(A1:D6, 1, F1:F2)", "25"},
        {"BDEXTRAIR(A1:D6, 1, G1:G2)", "10"},
    };
    check_cases(database_workbook(), cases);
}

TEST(Database, FieldsArgumentsAndCriteriaFailures) {
    const FunctionCase cases[] = {
        {"DSUM(A1:D6, \"preço\", K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, \"nope\", K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, 0, K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, -1, K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, 5, K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, TRUE, K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, #N/A, K1:K1)", "#N/A"},
        {"DSUM(A1:D6, 1, L1:L2)", "#VALUE!"},
        {"DSUM(A1:D6, 1, U1:U2)", "#VALUE!"},
        {"DSUM(A1, 1, K1:K1)", "#VALUE!"},
        {"DSUM({1,2}, 1, K1:K1)", "#VALUE!"},
        {"DSUM(A1:D6, 1, {1})", "#VALUE!"},
        {"DSUM(Missing!A1:D6, 1, K1:K1)", "#REF!"},
        {"DSUM(A1:D6, 1, F1:F2, 1)", "#VALUE!"},
        {"DSUM(A1:D6, 1)", "#VALUE!"},
        // A list of headers only has no row to test the criteria on.
        {"DSUM(A1:D1, 1, L1:L2)", "0"},
        {"DCOUNT(A1:D1, 1, K1:K1)", "0"},
        {"DAVERAGE(A1:D1, 1, K1:K1)", "#DIV/0!"},
        {"DGET(A1:D1, 1, K1:K1)", "#VALUE!"},
    };
    check_cases(database_workbook(), cases);
}

// The advanced filter's entry: data-row indexes counted from the row after the header.
TEST(Database, RowsMatchingCriteriaRange) {
    const auto block = [](std::vector<std::vector<std::string>> rows) {
        CellRows cells;
        for (const auto& row : rows) {
            auto& out = cells.emplace_back();
            for (const auto& written : row) out.push_back(testing::cell(written));
        }
        return CellBlock::of_rows(std::move(cells));
    };
    const CellBlock list = block({{"Item", "Qty"}, {"a", "1"}, {"b", "2"}, {"ab", "3"}, {"B", ""}});
    struct Case {
        std::vector<std::vector<std::string>> criteria;
        std::vector<std::uint64_t> rows;
    };
    const Case cases[] = {
        {{{"item"}, {"a"}}, {0, 2}},
        {{{"Item"}, {"b"}, {"a"}}, {0, 1, 2, 3}},
        {{{"Item", "Qty"}, {"a", ">1"}}, {2}},
        {{{"Qty"}, {"<>"}}, {0, 1, 2}},
        {{{"Qty"}, {"'="}}, {3}},
        {{{"Qty"}, {"#N/A"}}, {3}},
        {{{"", "Qty"}, {"zzz", "2"}}, {1}},
        {{{"Item"}}, {0, 1, 2, 3}},
        {{}, {0, 1, 2, 3}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto rows = rows_matching_criteria_range(list, block(cases[i].criteria));
        ASSERT_TRUE(rows.has_value()) << "case " << i;
        EXPECT_EQ(*rows, cases[i].rows) << "case " << i;
    }
    EXPECT_EQ(rows_matching_criteria_range(list, block({{"Price"}, {"1"}})).error(), ErrorValue::Value);
    EXPECT_EQ(rows_matching_criteria_range(list, block({{"TRUE"}, {"1"}})).error(), ErrorValue::Value);
    EXPECT_EQ(rows_matching_criteria_range(block({{"Item"}}), block({{"Price"}, {"1"}})), std::vector<std::uint64_t>{});
}

}  // namespace
}  // namespace ondrel::sheets::formula

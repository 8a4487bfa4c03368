#pragma once
// Workbooks with formula cells built in code, and readable renderings of keys and values, for the
// dependency and recalculation tests.
#include "sheets/formula/dependency/graph_types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula::dependency::testing {

// Cells as in the formula tests, except that "=..." is a formula cell (formula text after the
// first "=", stored value empty) and "=...|v" a formula cell whose stored value is v.
struct BookSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    bool loaded = true;
};
Workbook book(const std::vector<BookSheet>& sheets);

CellKey at(std::string sheet, std::string_view a1);
// "Plan1!B2" etc. in the given order, or sorted.
std::vector<std::string> names(const std::vector<CellKey>& keys);
std::vector<std::string> sorted_names(const std::vector<CellKey>& keys);
std::vector<std::string> sorted_names(const KeySet& keys);
std::vector<std::string> sorted_names(const PrecedentSet* keys);

// The stored value of a cell: "3", "\"x\"", "#CIRC!", "TRUE", "<empty>".
std::string shown(const Workbook& wb, std::string_view sheet, std::string_view a1);
std::string shown(const CellValue& v);

// Sets a cell's array range (creating nothing).
void set_array_range(Workbook& wb, std::string_view sheet, std::string_view a1, std::string range);

}  // namespace ondrel::sheets::formula::dependency::testing

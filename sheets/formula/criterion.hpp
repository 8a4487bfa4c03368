#pragma once
// Criteria: the condition argument of COUNTIF, SUMIF and their kin, and the cells of criteria
// ranges. A criterion is parsed once per argument and then tested against each candidate cell;
// neither step fails (a criterion that can match nothing is still a criterion).
//
// A criterion text may begin with an operator ("=", "<>", "<", "<=", ">", ">="). A number after
// it compares with number cells (and booleans as 1 and 0); any other text compares with text
// cells, ignoring case. A text without an operator that holds "*" or "?" is a pattern, "~"
// making the next wildcard (or "~") literal. The empty criterion, and "=" alone, match blank
// cells and empty texts; "<>" alone matches every other cell.
#include "sheets/formula/value.hpp"

#include <string>
#include <vector>

namespace ondrel::sheets::formula {

struct Criterion {
    enum class Kind : std::uint8_t { Eq, Ne, Gt, Gte, Lt, Lte, Pattern };
    Kind kind = Kind::Eq;
    EvalValue operand;                // Eq, Ne
    double threshold = 0.0;           // Gt, Gte, Lt, Lte against a number
    std::optional<std::string> text;  // Gt, Gte, Lt, Lte against a text, lower-cased
    std::string pattern;              // Pattern, as written
    std::vector<char32_t> items;      // Pattern, lower-cased and compiled once

    bool matches_empty() const;
};

Criterion parse_criterion(const EvalValue& value);
bool criterion_matches(const CellValue& cell, const Criterion& criterion);
bool criterion_value_equals(const CellValue& cell, const EvalValue& operand);

}  // namespace ondrel::sheets::formula

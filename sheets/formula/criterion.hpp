#pragma once
// Criteria: the condition argument of COUNTIF, SUMIF and their kin, and the cells of criteria
// ranges. A criterion is parsed once per argument and then tested against each candidate cell;
// neither step fails (a criterion that can match nothing is still a criterion).
#include "sheets/formula/value.hpp"

#include <string>
#include <vector>

namespace ondrel::sheets::formula {

struct Criterion {
    enum class Kind : std::uint8_t { Eq, Ne, Gt, Gte, Lt, Lte, Pattern };
    Kind kind = Kind::Eq;
    EvalValue operand;                // Eq, Ne
    double threshold = 0.0;           // Gt, Gte, Lt, Lte
    std::string pattern;              // Pattern, as written
    std::vector<char32_t> items;      // Pattern, lower-cased and compiled once

    bool matches_empty() const;
};

Criterion parse_criterion(const EvalValue& value);
bool criterion_matches(const CellValue& cell, const Criterion& criterion);
bool criterion_value_equals(const CellValue& cell, const EvalValue& operand);

}  // namespace ondrel::sheets::formula

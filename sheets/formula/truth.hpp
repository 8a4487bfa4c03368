#pragma once
// The truth of a value as the logical functions read it (AND, OR, NOT, XOR, IFS and TEXTJOIN's
// ignore-empty flag). It differs from the coercion of a value to a boolean (to_bool): any text
// other than the empty text and "false" is true here, and a number is true unless it is zero.
#include "sheets/formula/value.hpp"

#include <cstddef>
#include <expected>

namespace ondrel::sheets::formula {

// Number: true unless ±0 (NaN is true). Text: false when empty or "false" in any ASCII case
// (exactly five characters, no trimming). Bool: itself. Empty and Array: false. Error: the error.
std::expected<bool, ErrorValue> logical_truth(const EvalValue& value);

struct TruthCounts {
    std::size_t true_count = 0;
    std::size_t false_count = 0;
};
// How many true and false values a value holds for AND, OR and XOR: a single value by
// logical_truth; an array's numbers and logicals each count, its texts and empty elements are
// passed over, and its first error is the answer.
std::expected<TruthCounts, ErrorValue> truth_counts(const EvalValue& value);

}  // namespace ondrel::sheets::formula

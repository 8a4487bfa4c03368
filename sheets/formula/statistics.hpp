#pragma once
// Order statistics and members shared by several functions: the ascending sorted copy of a list
// of numbers (percentiles, QUARTILE, SMALL, MEDIAN, AGGREGATE), the inclusive percentile, and
// the computations that SUBTOTAL shares with AVERAGE, COUNT and COUNTA.
#include "sheets/formula/context.hpp"

#include <expected>
#include <span>
#include <vector>

namespace ondrel::sheets::formula {

// Ascending, stable, by the numeric less-than; NaNs (which that test cannot place) go last in
// their original order. The input is not changed.
std::vector<double> sorted_numbers(std::span<const double> numbers);

// The sum of the numbers, added in order from 0, over their count (NaN for none).
double mean(std::span<const double> numbers);

// Linear interpolation between the two ranks around p·(n − 1); p outside [0, 1], NaN, or no
// numbers is #NUM!.
std::expected<double, ErrorValue> percentile_inclusive(std::span<const double> numbers, double p);
// Linear interpolation between the two ranks around p·(n + 1), counted from 1; p outside
// (0, 1), NaN, no numbers, or a rank outside [1, n] is #NUM!.
std::expected<double, ErrorValue> percentile_exclusive(std::span<const double> numbers, double p);

struct PairedLists {
    std::vector<double> xs;
    std::vector<double> ys;
};
// The numbers of arguments 0 and 1, paired by position after collection (a blank in one range
// shifts the pairing rather than dropping a pair): an error met is returned; no numbers in the
// first is #NUM! before the second is read; no numbers in the second, or lengths that differ,
// are #NUM!. The covariances and CORREL read their data this way.
std::expected<PairedLists, ErrorValue> paired_lists(std::span<const Expr> args, const EvalContext& ctx);

// The mean of the numbers of the arguments (strict collection; none is #DIV/0!): AVERAGE.
EvalResult average_of_arguments(std::span<const Expr> args, const EvalContext& ctx);
// How many numbers the arguments hold: the number cells of references, the elements of arrays
// that are numbers, and the values given directly that read as numbers; errors are passed
// over (COUNT).
EvalResult count_of_numbers(std::span<const Expr> args, const EvalContext& ctx);
// How many arguments, or cells of referenced blocks, are not empty: COUNTA.
EvalResult count_of_values(std::span<const Expr> args, const EvalContext& ctx);

}  // namespace ondrel::sheets::formula

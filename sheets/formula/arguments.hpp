#pragma once
// Argument readers of the built-in functions: how a value of each kind becomes a number, a text,
// a truth value or a whole number, which values a list of arguments contributes to numeric
// aggregates, and how a lookup value compares with a stored cell. Readers take the unevaluated
// argument nodes and return the converted value or a failure value, the error the calling
// function returns unchanged (an EvalError met while evaluating an argument becomes #VALUE!).
#include "sheets/formula/context.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ondrel::sheets::formula {

std::expected<double, ErrorValue> arg_number(std::span<const Expr> args, std::size_t index, const EvalContext& ctx);
std::expected<std::string, ErrorValue> arg_text_at(std::span<const Expr> args, std::size_t index,
                                                   const EvalContext& ctx);
std::expected<std::string, ErrorValue> expr_text(const Expr& node, const EvalContext& ctx);
// As arg_text_at, but an array is #VALUE!: codes (units, based digits, CELL's info type) are one
// text, never a spilled list.
std::expected<std::string, ErrorValue> argument_code_text(std::span<const Expr> args, std::size_t index,
                                                          const EvalContext& ctx);
// Finite and not below zero, truncated and saturated to 64 bits; anything else #VALUE!.
std::expected<std::uint64_t, ErrorValue> arg_whole_number(std::span<const Expr> args, std::size_t index,
                                                          const EvalContext& ctx);

std::expected<std::string, ErrorValue> to_text(const EvalValue& value);
bool to_bool(const EvalValue& value);

// Receives the numbers of an argument list one by one, in argument order.
class NumberSink {
public:
    virtual void add(double n) = 0;
    // Whether error elements of an array are passed over instead of ending the collection
    // (COUNT(1/(A1:A10-3)) counts the quotients that are numbers).
    virtual bool skips_array_errors() const { return false; }

protected:
    ~NumberSink() = default;
};

// The numbers that aggregates take from their arguments: ranges contribute their number cells
// (stored cells only are visited; an error cell ends the collection), direct values are coerced,
// and a text that is not a number is #VALUE! unless `skip_bad_text`.
std::optional<ErrorValue> visit_numbers(std::span<const Expr> args, const EvalContext& ctx, bool skip_bad_text,
                                        NumberSink& sink);
std::expected<std::vector<double>, ErrorValue> collect_numbers(std::span<const Expr> args, const EvalContext& ctx,
                                                               bool skip_bad_text);
// The numbers of the first argument; none is #NUM!.
std::expected<std::vector<double>, ErrorValue> first_arg_numbers(std::span<const Expr> args, const EvalContext& ctx);

// Comparisons of a lookup value with stored cells.
bool value_equals_cell(const EvalValue& value, const CellValue& cell);
bool value_matches_cell(const EvalValue& value, const CellValue& cell);
// less, equivalent (equal), greater, or unordered (incomparable).
std::partial_ordering compare_value_with_cell(const EvalValue& value, const CellValue& cell);
std::partial_ordering compare_cells(const CellValue& a, const CellValue& b);

}  // namespace ondrel::sheets::formula

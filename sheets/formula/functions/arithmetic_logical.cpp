// Arithmetic and logical functions.
// Names of this group:
// ABS, AND, EVEN, GCD, IFS, INT, LCM, LOG, MAX, MIN, MOD, NOT, ODD, SUM, XOR.
// Implemented so far: SUM. The dispatcher answers #NAME? for the others until their entries are
// added here.
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {
namespace {

class Summer final : public NumberSink {
public:
    void add(double n) override { total += n; }
    double total = 0.0;
};

// SUM (SOMA): the numbers of all arguments added from left to right; none gives 0.
EvalResult sum(std::span<const Expr> args, const EvalContext& ctx) {
    Summer summer;
    if (const auto failure = visit_numbers(args, ctx, false, summer)) return EvalValue::error(*failure);
    return EvalValue::number(summer.total);
}

constexpr FunctionEntry kEntries[] = {{"SUM", sum}};

}  // namespace

std::span<const FunctionEntry> arithmetic_logical() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions

#pragma once
// The evaluation context and the binding frames of LET and LAMBDA.
//
// Evaluation only reads the workbook: the recalculation evaluates independent cells on several
// threads at once, each with its own context. Frames live on the stack of the evaluation that
// made them; inner contexts point at outer frames, never the reverse.
#include "sheets/formula/expr.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::time {
class Clock;
}

namespace ondrel::sheets::formula {

// Nested evaluation beyond this depth (names referring to names, LAMBDA recursion, deeply nested
// calls) yields Error(Calc) instead of exhausting the stack.
inline constexpr std::uint32_t kMaxEvalDepth = 1000;

// Bookkeeping of the depth limit for one evaluation, shared by every context derived from the
// one the evaluation started with. Once the limit is hit the rest of the evaluation unwinds
// with Error(Calc) at once: a recursion that calls itself twice per level would otherwise run
// into the limit again on every path, an exponential number of times.
struct EvalDepth {
    std::uint32_t depth = 0;
    std::uint64_t steps = 0;  // nodes evaluated since the outermost frame began
    bool exceeded = false;
};

// Nodes one evaluation may visit before it gives up with Error(Calc): a LAMBDA that calls itself
// twice per level never reaches the depth limit on any path, yet runs for an exponential time.
inline constexpr std::uint64_t kMaxEvalSteps = 10'000'000;

// A lambda: its parameters (normalised names) and its body, a node of the tree being evaluated
// (lambdas never outlive the evaluation of the formula that wrote them).
struct LambdaValue {
    std::vector<std::string> params;
    const Expr* body = nullptr;
};

// A reference bound by LET or passed to a LAMBDA parameter: a cell, range or whole-column node,
// kept as written so that the readers that take references read it as one.
struct ReferenceValue {
    Expr node;
};

using BoundValue = std::variant<EvalValue, LambdaValue, ReferenceValue>;

struct Binding {
    std::string name;
    BoundValue value;
};

struct Scope {
    std::vector<Binding> bindings;
    const Scope* parent = nullptr;
};

// Arguments a call has already evaluated: evaluating one of these nodes (by identity) gives the
// value held for it instead of evaluating it again. Element-wise calls use it to hand a
// function one element of an array argument at a time.
struct PreEvaluated {
    std::span<const Expr> args;
    std::span<const std::optional<EvalValue>> values;  // one per argument; empty: evaluate as usual
    const EvalValue* find(const Expr& node) const {
        if (args.empty() || &node < args.data() || &node >= args.data() + args.size()) return nullptr;
        const auto& v = values[static_cast<std::size_t>(&node - args.data())];
        return v ? &*v : nullptr;
    }
};

class LookupIndexCache;

struct EvalContext {
    std::optional<std::uint64_t> rand_seed;  // RAND and RANDBETWEEN seed from the clock when absent
    const ondrel::time::Clock* clock = nullptr;  // NOW and TODAY read the system clock when absent
    const Workbook* workbook = nullptr;
    const Sheet* sheet = nullptr;  // references without a sheet name resolve here
    const Scope* scope = nullptr;  // innermost LET/LAMBDA frame
    // The exact-lookup indexes of the current pass (lookup_index.hpp); lookups scan without one.
    LookupIndexCache* lookup_indexes = nullptr;
    // Current nesting of evaluation; bookkeeping for the depth limit, not part of the meaning.
    // A context made by with_scope shares the state of the context it came from.
    mutable EvalDepth own_depth;
    EvalDepth* shared_depth = nullptr;
    // The arguments of the function being called, when its caller evaluated them; never passed
    // into a new LET or LAMBDA frame (the same nodes mean other values there).
    const PreEvaluated* pre_evaluated = nullptr;

    EvalDepth& depth_state() const { return shared_depth != nullptr ? *shared_depth : own_depth; }
    EvalContext with_scope(const Scope* s) const {
        EvalContext c = *this;
        c.scope = s;
        c.shared_depth = &depth_state();
        c.pre_evaluated = nullptr;
        return c;
    }
    // Position of the context's sheet in the workbook, when it is one of its sheets.
    std::optional<std::size_t> sheet_index() const;
};

// Removes a leading "_xlfn." or "_xlpm." (ASCII case-insensitive) from a name longer than six
// bytes.
std::string_view strip_file_prefix(std::string_view name);
// The normalised form of a bound name: prefix removed, ASCII letters upper-cased.
std::string normalise_name(std::string_view name);

const BoundValue* lookup_binding(const Scope* scope, std::string_view normalised_name);

// Whether a called name is LAMBDA, written with or without its file prefix.
bool is_lambda_name(std::string_view name);

}  // namespace ondrel::sheets::formula

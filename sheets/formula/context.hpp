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
    bool exceeded = false;
};

// A lambda: its parameters (normalised names) and its body, a node of the tree being evaluated
// (lambdas never outlive the evaluation of the formula that wrote them).
struct LambdaValue {
    std::vector<std::string> params;
    const Expr* body = nullptr;
};

using BoundValue = std::variant<EvalValue, LambdaValue>;

struct Binding {
    std::string name;
    BoundValue value;
};

struct Scope {
    std::vector<Binding> bindings;
    const Scope* parent = nullptr;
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

    EvalDepth& depth_state() const { return shared_depth != nullptr ? *shared_depth : own_depth; }
    EvalContext with_scope(const Scope* s) const {
        EvalContext c = *this;
        c.scope = s;
        c.shared_depth = &depth_state();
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

}  // namespace ondrel::sheets::formula

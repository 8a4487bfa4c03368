#pragma once
// The function dispatcher: resolves a called name, English or Portuguese, to one built-in
// implementation and calls it with the unevaluated argument nodes and the context.
//
// Extension point. Built-in functions live in group files under sheets/formula/functions/, one
// file per group of the catalogue (logical and text, lookup and reference, financial, ...). Each
// group file defines its function in functions/groups.hpp, returning a table of
// {English name, implementation} entries:
//
//     EvalResult sum(std::span<const Expr> args, const EvalContext& ctx) { ... }
//     constexpr FunctionEntry kEntries[] = {{"SUM", sum}, {"MAX", max}};
//     std::span<const FunctionEntry> arithmetic_logical() { return kEntries; }
//
// The dispatcher gathers every group's table once, on first use. To add functions, fill in the
// table of the group file the catalogue names for them; nothing else changes. A name may be
// registered only once, and only a name of the catalogue (function_catalogue(); a test checks
// both). A catalogued name without an implementation evaluates to #NAME?, like an unknown name.
//
// Implementations read their own arguments (lazily: IF evaluates one branch) through the readers
// of arguments.hpp and references.hpp, check their own argument count (a count they do not
// accept is #VALUE! before anything is evaluated), and return a value; an EvalError only where
// their rules call for one.
#include "sheets/formula/context.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace ondrel::sheets::formula {

using FunctionImpl = EvalResult (*)(std::span<const Expr> args, const EvalContext& ctx);

struct FunctionEntry {
    std::string_view name;  // English, upper case
    FunctionImpl impl = nullptr;
};

struct CatalogueEntry {
    std::string_view name;  // English name as the dispatcher matches it
    std::string_view group;  // the group file that implements it ("arithmetic_logical", ...)
    bool second_table = false;
};

// Every accepted function name besides LET and LAMBDA: 217 of the first table, 54 of the second.
std::span<const CatalogueEntry> function_catalogue();
const CatalogueEntry* find_catalogue_entry(std::string_view english);

// The implementation registered for an English name, or null.
FunctionImpl find_function(std::string_view english);

// Runs a call: file prefix removed, a lambda bound by LET under the called name applied first,
// LET and LAMBDA handled, then the Portuguese name translated and the built-in called. A name no
// table holds (or not implemented) is #NAME?, its arguments not evaluated.
EvalResult call_function(std::string_view name, std::span<const Expr> args, const EvalContext& ctx);

}  // namespace ondrel::sheets::formula

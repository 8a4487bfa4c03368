#include "sheets/formula/reference_argument.hpp"

#include "sheets/formula/references.hpp"

namespace ondrel::sheets::formula {

std::optional<std::expected<RangeExpr, ErrorValue>> reference_argument(const Expr& node, const EvalContext& ctx) {
    if (const auto* range = node.as<RangeExpr>()) return *range;
    if (const auto* cell = node.as<CellRefToken>()) return RangeExpr{*cell, *cell};
    if (const auto* cols = node.as<ColRangeToken>()) {
        auto expanded = expand_column_range(*cols, ctx);
        if (!expanded) return std::unexpected(ErrorValue::Ref);
        return std::move(*expanded);
    }
    if (const auto* name = defined_name_node(node, ctx)) {
        const auto resolved = resolve_defined_name(name->name, ctx);
        if (!resolved) return std::unexpected(ErrorValue::Name);
        // Names of names are followed by resolve_defined_name; what is left is never a name.
        if (resolved->as<NameExpr>()) return std::nullopt;
        return reference_argument(*resolved, ctx);
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets::formula

#include "sheets/formula/common_dispatcher.hpp"

#include "sheets/formula/functions/groups.hpp"

#include <unordered_map>

namespace ondrel::sheets::formula {
namespace {

using Table = std::unordered_map<std::string_view, FunctionImpl>;

// Built once from the group tables, keeping only the names the catalogue puts in this table.
const Table& common_table() {
    static const Table table = [] {
        Table t;
        for (auto group : functions::all_groups()) {
            for (const FunctionEntry& entry : group()) {
                const CatalogueEntry* c = find_catalogue_entry(entry.name);
                if (c != nullptr && c->second_table) t.emplace(entry.name, entry.impl);
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

FunctionImpl find_common_function(std::string_view english) {
    const Table& t = common_table();
    const auto it = t.find(english);
    return it == t.end() ? nullptr : it->second;
}

std::optional<EvalResult> call_common_function(std::string_view english, std::span<const Expr> args,
                                               const EvalContext& ctx) {
    const FunctionImpl impl = find_common_function(english);
    if (impl == nullptr) return std::nullopt;
    return impl(args, ctx);
}

}  // namespace ondrel::sheets::formula

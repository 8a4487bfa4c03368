#pragma once
// Formula cells that keep their stored values because they read, directly, through other formulas
// or through INDIRECT texts, a sheet whose rows are not in memory.
#include "sheets/formula/dependency/graph_types.hpp"

#include <vector>

namespace ondrel::sheets::formula::dependency {

// A formula cell that calls INDIRECT with text literals, and those literals in walk order.
struct IndirectCell {
    std::string sheet;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    std::vector<std::string> literals;
    bool operator==(const IndirectCell&) const = default;
};

std::vector<IndirectCell> scan_indirect_literals(const std::vector<Sheet>& sheets);
// Appends the text literals inside the arguments of the INDIRECT calls of the subtree.
void collect_indirect_literals(const Expr& node, std::vector<std::string>& out);
// Appends every text literal of the subtree.
void collect_string_literals(const Expr& node, std::vector<std::string>& out);

KeySet compute_unloaded_taint(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                              const DependentsMap& dependents);
KeySet taint_from_unloaded_sheets(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                                  const DependentsMap& dependents, const std::vector<IndirectCell>& indirect);

// Whether a literal names one of the sheets (given lower-cased as plain and quoted prefixes).
bool literal_names_sheet(std::string_view literal, const std::vector<std::string>& plain_prefixes,
                         const std::vector<std::string>& quoted_prefixes);

}  // namespace ondrel::sheets::formula::dependency

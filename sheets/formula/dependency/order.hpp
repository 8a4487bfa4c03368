#pragma once
// Answers every recalculation path needs from a graph: what a set of changed cells reaches,
// which cells lie on reference cycles, and an order in which each formula comes after what it
// reads. None of them recurses: chains of a million cells are walked with explicit stacks.
#include "sheets/formula/dependency/graph_types.hpp"

#include <expected>
#include <span>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// The seeds that are keys of the graph and every key reachable from a seed through the
// dependents. A seed without a formula reaches the range nodes whose rectangle holds it.
KeySet dependents_closure(const DependencyGraph& graph, const DependentsMap& dependents,
                          std::span<const CellKey> seeds);

// The seeds followed by the whole-column pseudo-nodes of their columns that the graph holds;
// the seeds alone while whole-column references are off or the graph has no such node.
std::vector<CellKey> add_whole_column_seeds(std::span<const CellKey> seeds, const DependencyGraph& graph);

// The keys found on a cycle by one depth-first search in the map's enumeration order.
KeySet find_cycle_cells(const GraphMap& graph);

// The keys outside `excluded`, each after every key it reads; a circular-reference error naming
// the keys left over when that cannot be done.
std::expected<std::vector<CellKey>, EvalError> topological_order(const GraphMap& graph, const KeySet& excluded);

// `graph` restricted to the keys of `cells`, each keeping only the members inside `cells`.
GraphMap restrict_graph(const GraphMap& graph, const KeySet& cells);

}  // namespace ondrel::sheets::formula::dependency

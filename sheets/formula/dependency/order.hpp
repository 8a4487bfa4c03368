#pragma once
// Answers every recalculation path needs from a graph: what a set of changed cells reaches,
// which cells lie on reference cycles, and an order in which each formula comes after what it
// reads. None of them recurses: chains of a million cells are walked with explicit stacks.
#include "sheets/formula/dependency/graph_types.hpp"

#include <cstdint>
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

// The keys of a graph numbered once in its enumeration order, with each key's precedents among the
// keys (flat lists), so that a caller running several of the algorithms on one large graph hashes
// its keys once.
struct NumberedGraph {
    std::vector<const CellKey*> keys;
    std::vector<std::uint32_t> first_read;  // node i reads reads[first_read[i] .. first_read[i + 1])
    std::vector<std::uint32_t> reads;
};
NumberedGraph number_graph(const GraphMap& graph);
// One mark per node: 1 when found on a cycle.
std::vector<std::uint8_t> find_cycle_nodes(const NumberedGraph& graph);
// The nodes not excluded, each after the nodes it reads; the nodes left over when that cannot be
// done (in ascending number) as the error.
std::expected<std::vector<std::uint32_t>, std::vector<std::uint32_t>> topological_nodes(
    const NumberedGraph& graph, const std::vector<std::uint8_t>& excluded);

// `graph` restricted to the keys of `cells`, each keeping only the members inside `cells`.
GraphMap restrict_graph(const GraphMap& graph, const KeySet& cells);

}  // namespace ondrel::sheets::formula::dependency

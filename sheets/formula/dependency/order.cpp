#include "sheets/formula/dependency/order.hpp"

#include "sheets/formula/reference.hpp"

#include <cstdint>
#include <algorithm>
#include <deque>
#include <fmt/format.h>

namespace ondrel::sheets::formula::dependency {
namespace {

// A name in double quotes, with quotes, backslashes and control characters escaped.
void append_quoted(std::string& out, std::string_view name) {
    out += '"';
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                else out += ch;
        }
    }
    out += '"';
}

}  // namespace

KeySet dependents_closure(const DependencyGraph& graph, const DependentsMap& dependents,
                          std::span<const CellKey> seeds) {
    KeySet result;
    std::deque<const CellKey*> queue;
    const auto reach = [&](const CellKey& k) {
        const auto [it, fresh] = result.insert(k);
        if (fresh) queue.push_back(&*it);
    };
    const auto reach_dependents = [&](const CellKey& k) {
        const auto it = dependents.find(k);
        if (it == dependents.end()) return;
        for (const CellKey& d : it->second) reach(d);
    };
    std::vector<CellKey> holders;
    for (const CellKey& seed : seeds) {
        if (graph.contains(seed)) reach(seed);
        if (!dependents.empty()) reach_dependents(seed);
        // A plain cell inside a large rectangle is read through the rectangle's range node. A cell
        // inside an array range is read through the range's anchor instead (a formula cell
        // reaches its range nodes through the dependents map).
        if (graph.ranges.empty() || is_pseudo_node(seed) || graph.contains(seed) || graph.in_array_range(seed)) continue;
        holders.clear();
        graph.ranges.find(seed.sheet, seed.row, seed.col, holders);
        for (const CellKey& r : holders) {
            if (graph.contains(r)) reach(r);
        }
    }
    while (!queue.empty()) {
        const CellKey* k = queue.front();
        queue.pop_front();
        reach_dependents(*k);
    }
    return result;
}

std::vector<CellKey> add_whole_column_seeds(std::span<const CellKey> seeds, const DependencyGraph& graph) {
    std::vector<CellKey> out(seeds.begin(), seeds.end());
    if (!whole_column_references_enabled() || !graph.has_whole_columns) return out;
    for (const CellKey& seed : seeds) {
        if (is_pseudo_node(seed)) continue;
        CellKey pseudo = whole_column_key(seed.sheet, seed.col);
        if (!graph.contains(pseudo)) continue;
        if (std::find(out.begin(), out.end(), pseudo) != out.end()) continue;
        out.push_back(std::move(pseudo));
    }
    return out;
}

NumberedGraph number_graph(const GraphMap& graph) {
    NumberedGraph n;
    n.keys.reserve(graph.size());
    std::unordered_map<CellKey, std::uint32_t, CellKeyHash> index;
    index.reserve(graph.size());
    for (const auto& [key, set] : graph) {
        index.emplace(key, static_cast<std::uint32_t>(n.keys.size()));
        n.keys.push_back(&key);
    }
    n.first_read.reserve(n.keys.size() + 1);
    // A second walk of the unchanged map enumerates the keys in the same order.
    for (const auto& [key, set] : graph) {
        n.first_read.push_back(static_cast<std::uint32_t>(n.reads.size()));
        for (const CellKey& p : set) {
            const auto it = index.find(p);
            if (it != index.end()) n.reads.push_back(it->second);
        }
    }
    n.first_read.push_back(static_cast<std::uint32_t>(n.reads.size()));
    return n;
}

std::vector<std::uint8_t> find_cycle_nodes(const NumberedGraph& g) {
    const std::size_t count = g.keys.size();
    std::vector<std::uint8_t> state(count, 0);
    std::vector<std::uint8_t> on_cycle(count, 0);
    std::vector<std::uint32_t> path;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;  // node, next edge position
    for (std::uint32_t i = 0; i < count; ++i) {
        if (state[i] != 0) continue;
        state[i] = 1;
        path.push_back(i);
        frames.emplace_back(i, g.first_read[i]);
        while (!frames.empty()) {
            auto& [v, e] = frames.back();
            if (e < g.first_read[v + 1]) {
                const std::uint32_t w = g.reads[e];
                ++e;
                if (state[w] == 0) {
                    state[w] = 1;
                    path.push_back(w);
                    frames.emplace_back(w, g.first_read[w]);
                } else if (state[w] == 1) {
                    // A back edge: everything on the path from w to here lies on a cycle.
                    for (std::size_t p = path.size(); p-- > 0;) {
                        on_cycle[path[p]] = 1;
                        if (path[p] == w) break;
                    }
                }
                continue;
            }
            state[v] = 2;
            frames.pop_back();
            path.pop_back();
        }
    }
    return on_cycle;
}

std::expected<std::vector<std::uint32_t>, std::vector<std::uint32_t>> topological_nodes(
    const NumberedGraph& g, const std::vector<std::uint8_t>& excluded) {
    const std::size_t count = g.keys.size();
    std::vector<std::uint32_t> in_degree(count, 0);
    std::vector<std::uint32_t> first_reader(count + 1, 0);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (excluded[k] != 0) continue;
        for (std::uint32_t e = g.first_read[k]; e < g.first_read[k + 1]; ++e) {
            if (excluded[g.reads[e]] != 0) continue;
            ++in_degree[k];
            ++first_reader[g.reads[e] + 1];
        }
    }
    for (std::size_t i = 0; i < count; ++i) first_reader[i + 1] += first_reader[i];
    std::vector<std::uint32_t> readers(first_reader[count]);
    std::vector<std::uint32_t> fill(first_reader.begin(), first_reader.end() - 1);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (excluded[k] != 0) continue;
        for (std::uint32_t e = g.first_read[k]; e < g.first_read[k + 1]; ++e) {
            if (excluded[g.reads[e]] == 0) readers[fill[g.reads[e]]++] = k;
        }
    }
    std::vector<std::uint32_t> order;  // doubles as the ready queue: emitted nodes in queue order
    std::size_t nodes = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (excluded[k] != 0) continue;
        ++nodes;
        if (in_degree[k] == 0) order.push_back(k);
    }
    for (std::size_t head = 0; head < order.size(); ++head) {
        const std::uint32_t u = order[head];
        for (std::uint32_t r = first_reader[u]; r < first_reader[u + 1]; ++r) {
            if (--in_degree[readers[r]] == 0) order.push_back(readers[r]);
        }
    }
    if (order.size() == nodes) return order;
    std::vector<std::uint32_t> left;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (excluded[k] == 0 && in_degree[k] > 0) left.push_back(k);
    }
    return std::unexpected(std::move(left));
}

KeySet find_cycle_cells(const GraphMap& graph) {
    const NumberedGraph g = number_graph(graph);
    const std::vector<std::uint8_t> marks = find_cycle_nodes(g);
    KeySet out;
    for (std::size_t v = 0; v < marks.size(); ++v) {
        if (marks[v] != 0) out.insert(*g.keys[v]);
    }
    return out;
}

std::expected<std::vector<CellKey>, EvalError> topological_order(const GraphMap& graph, const KeySet& excluded) {
    const NumberedGraph g = number_graph(graph);
    std::vector<std::uint8_t> out_mask(g.keys.size(), 0);
    if (!excluded.empty()) {
        for (std::size_t i = 0; i < g.keys.size(); ++i) out_mask[i] = excluded.contains(*g.keys[i]) ? 1 : 0;
    }
    auto nodes = topological_nodes(g, out_mask);
    if (nodes) {
        std::vector<CellKey> order;
        order.reserve(nodes->size());
        for (std::uint32_t v : *nodes) order.push_back(*g.keys[v]);
        return order;
    }
    std::string list = "[";
    for (std::size_t i = 0; i < nodes.error().size(); ++i) {
        if (i > 0) list += ", ";
        append_quoted(list, cell_display_name(*g.keys[nodes.error()[i]]));
    }
    list += "]";
    return std::unexpected(EvalError{EvalError::Kind::CircularReference, std::move(list), 0});
}

GraphMap restrict_graph(const GraphMap& graph, const KeySet& cells) {
    GraphMap out;
    out.reserve(cells.size());
    for (const CellKey& c : cells) {
        const auto it = graph.find(c);
        if (it == graph.end()) continue;
        PrecedentSet members;
        for (const CellKey& p : it->second) {
            if (cells.contains(p)) members.push_back(p);
        }
        out.emplace(c, std::move(members));
    }
    return out;
}

}  // namespace ondrel::sheets::formula::dependency

#include "sheets/formula/dependency/order.hpp"

#include "sheets/formula/reference.hpp"

#include <cstdint>
#include <algorithm>
#include <deque>
#include <fmt/format.h>

namespace ondrel::sheets::formula::dependency {
namespace {

// Node numbering of one call: keys in the map's enumeration order.
struct Numbering {
    std::vector<const CellKey*> keys;
    std::unordered_map<CellKey, std::uint32_t, CellKeyHash> index;
};

Numbering number_keys(const GraphMap& graph, const KeySet* excluded) {
    Numbering n;
    n.keys.reserve(graph.size());
    n.index.reserve(graph.size());
    for (const auto& [key, set] : graph) {
        if (excluded != nullptr && excluded->contains(key)) continue;
        n.index.emplace(key, static_cast<std::uint32_t>(n.keys.size()));
        n.keys.push_back(&key);
    }
    return n;
}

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

KeySet find_cycle_cells(const GraphMap& graph) {
    const Numbering n = number_keys(graph, nullptr);
    const std::size_t count = n.keys.size();
    std::vector<std::vector<std::uint32_t>> adjacency(count);
    for (std::uint32_t v = 0; v < count; ++v) {
        for (const CellKey& p : graph.at(*n.keys[v])) {
            const auto it = n.index.find(p);
            if (it != n.index.end()) adjacency[v].push_back(it->second);
        }
    }
    std::vector<std::uint8_t> state(count, 0);
    std::vector<std::uint8_t> on_cycle(count, 0);
    std::vector<std::uint32_t> path;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (state[i] != 0) continue;
        state[i] = 1;
        path.push_back(i);
        frames.emplace_back(i, 0);
        while (!frames.empty()) {
            auto& [v, e] = frames.back();
            if (e < adjacency[v].size()) {
                const std::uint32_t w = adjacency[v][e];
                ++e;
                if (state[w] == 0) {
                    state[w] = 1;
                    path.push_back(w);
                    frames.emplace_back(w, 0);
                } else if (state[w] == 1) {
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
    KeySet out;
    for (std::uint32_t v = 0; v < count; ++v) {
        if (on_cycle[v] != 0) out.insert(*n.keys[v]);
    }
    return out;
}

std::expected<std::vector<CellKey>, EvalError> topological_order(const GraphMap& graph, const KeySet& excluded) {
    const Numbering n = number_keys(graph, &excluded);
    const std::size_t count = n.keys.size();
    std::vector<std::uint32_t> in_degree(count, 0);
    std::vector<std::vector<std::uint32_t>> readers(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        for (const CellKey& p : graph.at(*n.keys[k])) {
            const auto it = n.index.find(p);
            if (it == n.index.end()) continue;
            ++in_degree[k];
            readers[it->second].push_back(k);
        }
    }
    std::deque<std::uint32_t> ready;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (in_degree[k] == 0) ready.push_back(k);
    }
    std::vector<CellKey> order;
    order.reserve(count);
    while (!ready.empty()) {
        const std::uint32_t u = ready.front();
        ready.pop_front();
        order.push_back(*n.keys[u]);
        for (std::uint32_t k : readers[u]) {
            if (--in_degree[k] == 0) ready.push_back(k);
        }
    }
    if (order.size() == count) return order;
    std::string list = "[";
    bool first = true;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (in_degree[k] == 0) continue;
        if (!first) list += ", ";
        first = false;
        append_quoted(list, cell_display_name(*n.keys[k]));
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

// Closures, cycles and evaluation order, against the spelled-out edge cases and against a naive
// cell-by-cell expansion of the same random workbooks.
#include "recalc_fixture.hpp"

#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/full_recalc.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/incremental_recalc.hpp"
#include "sheets/formula/dependency/order.hpp"
#include "sheets/formula/dependency/write_back.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/model/a1.hpp"

#include <gtest/gtest.h>

#include <random>

namespace ondrel::sheets::formula::dependency {
namespace {

using testing::at;
using testing::book;
using testing::sorted_names;

GraphMap graph_of(const std::vector<std::pair<CellKey, PrecedentSet>>& entries) {
    GraphMap g;
    for (const auto& [k, s] : entries) g.emplace(k, s);
    return g;
}

TEST(EvaluationOrder, CyclesAndOrderOfSmallGraphs) {
    EXPECT_TRUE(find_cycle_cells({}).empty());
    EXPECT_TRUE(topological_order({}, {})->empty());

    const CellKey a = at("S", "A1"), b = at("S", "B1"), c = at("S", "C1");
    const GraphMap two = graph_of({{a, {b}}, {b, {a}}, {c, {a}}});
    const KeySet cycles = find_cycle_cells(two);
    EXPECT_EQ(sorted_names(cycles), (std::vector<std::string>{"S!A1", "S!B1"}));
    EXPECT_EQ(testing::names(*topological_order(two, cycles)), std::vector<std::string>{"S!C1"});

    // Without exclusions the order fails and names every unordered cell in enumeration order.
    const auto failed = topological_order(two, {});
    ASSERT_FALSE(failed.has_value());
    std::string expected = "referência circular: [";
    bool first = true;
    for (const auto& [k, s] : two) {
        expected += (first ? "\"" : ", \"") + cell_display_name(k) + "\"";
        first = false;
    }
    EXPECT_EQ(failed.error().message(), expected + "]");

    EXPECT_EQ(sorted_names(find_cycle_cells(graph_of({{a, {a}}}))), std::vector<std::string>{"S!A1"});
    // A formula reading plain cells only has in-degree 0.
    EXPECT_EQ(testing::names(*topological_order(graph_of({{a, {at("S", "Z9")}}}), {})),
              std::vector<std::string>{"S!A1"});
}

TEST(EvaluationOrder, CircularErrorEscapesNames) {
    const CellKey q{"Pl\"a\\n\n", 0, 0};
    const auto failed = topological_order(graph_of({{q, {q}}}), {});
    EXPECT_EQ(failed.error().message(), "referência circular: [\"Pl\\\"a\\\\n\\n!A1\"]");
}

TEST(EvaluationOrder, MarkingFollowsTheSearchAndLeavesNoCycle) {
    // A reads B and C, B reads A, C reads B: whatever edge is followed first, what is left is acyclic.
    const CellKey a = at("S", "A1"), b = at("S", "B1"), c = at("S", "C1");
    const GraphMap g = graph_of({{a, {b, c}}, {b, {a}}, {c, {b}}});
    const KeySet cycles = find_cycle_cells(g);
    EXPECT_TRUE(cycles.contains(a));
    EXPECT_TRUE(cycles.contains(b));
    EXPECT_TRUE(topological_order(g, cycles).has_value());
}

TEST(EvaluationOrder, LongChainNeedsNoDeepStack) {
    GraphMap g;
    const std::uint64_t n = 200'000;
    for (std::uint64_t r = 0; r < n; ++r) {
        g.emplace(CellKey{"S", r, 0}, r == 0 ? PrecedentSet{CellKey{"S", n - 1, 0}} : PrecedentSet{CellKey{"S", r - 1, 0}});
    }
    EXPECT_EQ(find_cycle_cells(g).size(), n);
    g[CellKey{"S", 0, 0}].clear();
    EXPECT_TRUE(find_cycle_cells(g).empty());
    const auto order = topological_order(g, {});
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->front(), (CellKey{"S", 0, 0}));
    EXPECT_EQ(order->back(), (CellKey{"S", n - 1, 0}));
}

TEST(EvaluationOrder, ClosuresAndWholeColumnSeeds) {
    formula::set_whole_column_references_for_testing(true);
    Workbook wb = book({{"S", {{"1", "=A1*2", "=B1+1"}, {"=SUM(C:C)"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    const std::vector<CellKey> plain{at("S", "E9")};
    EXPECT_TRUE(dependents_closure(g, d, plain).empty());
    const std::vector<CellKey> formula{at("S", "C1")};
    EXPECT_EQ(sorted_names(dependents_closure(g, d, formula)),
              (std::vector<std::string>{"S!C1", "S!A2", "S!C:C"}));
    const std::vector<CellKey> value{at("S", "A1")};
    EXPECT_EQ(sorted_names(dependents_closure(g, d, value)),
              (std::vector<std::string>{"S!B1", "S!C1", "S!A2", "S!C:C"}));

    const std::vector<CellKey> seeds{CellKey{"S", 4, 2}, CellKey{"S", 9, 2}};
    EXPECT_EQ(testing::names(add_whole_column_seeds(seeds, g)),
              (std::vector<std::string>{"S!C5", "S!C10", "S!C:C"}));
    EXPECT_EQ(add_whole_column_seeds(seeds, DependencyGraph{}), seeds);
    EXPECT_FALSE(formula::whole_column_switch_from("  OFF "));
    formula::set_whole_column_references_for_testing(false);
    EXPECT_EQ(add_whole_column_seeds(seeds, g), seeds);
    formula::set_whole_column_references_for_testing(std::nullopt);
}

TEST(EvaluationOrder, DisplayNames) {
    EXPECT_EQ(cell_display_name(CellKey{"Plan 1", 0, 27}), "Plan 1!AB1");
    EXPECT_EQ(cell_display_name(CellKey{"S", 9, 701}), "S!ZZ10");
    EXPECT_EQ(cell_display_name(CellKey{"S", 0, 702}), "S!AAA1");
}

// Random workbooks of one sheet, formulas reading cells and rectangles (large ones become range
// nodes). Acyclic ones read only rows above their own.
Workbook random_book(std::mt19937& rng, bool acyclic) {
    constexpr int kRows = 40, kCols = 6;
    std::vector<std::vector<std::string>> rows(kRows, std::vector<std::string>(kCols));
    std::uniform_int_distribution<int> kind(0, 9);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const int k = kind(rng);
            if (k < 4) {
                rows[r][c] = std::to_string(r * 10 + c);
                continue;
            }
            if (k < 6 || (acyclic && r == 0)) continue;
            const int limit = acyclic ? r - 1 : kRows - 1;
            std::uniform_int_distribution<int> row(0, limit);
            std::uniform_int_distribution<int> col(0, kCols - 1);
            const auto ref = [&](int rr, int cc) { return column_letters(cc) + std::to_string(rr + 1); };
            const int r1 = row(rng), r2 = row(rng);
            const int c1 = col(rng), c2 = col(rng);
            rows[r][c] = "=" + ref(row(rng), col(rng)) + "+SUM(" + ref(r1, c1) + ":" + ref(r2, c2) + ")";
        }
    }
    return book({{"S", rows}});
}

// Formula cell -> every formula cell it reads, rectangles spelled out cell by cell.
std::map<CellKey, std::set<CellKey>> naive_graph(const DependencyGraph& g) {
    std::map<CellKey, std::set<CellKey>> out;
    for (const auto& [k, set] : g.precedents) {
        if (is_pseudo_node(k)) continue;
        auto& reads = out[k];
        for (const CellKey& p : set) {
            if (!is_range_node(p)) {
                reads.insert(p);
                continue;
            }
            const Rect r = range_node_rect(p);
            for (auto row = r.top; row <= r.bottom; ++row) {
                for (auto col = r.left; col <= r.right; ++col) reads.insert(CellKey{p.sheet, row, col});
            }
        }
    }
    return out;
}

std::set<CellKey> naive_closure(const std::map<CellKey, std::set<CellKey>>& g, const CellKey& seed) {
    std::set<CellKey> out;
    if (g.contains(seed)) out.insert(seed);
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [k, reads] : g) {
            if (out.contains(k)) continue;
            const bool hit = reads.contains(seed) ||
                             std::any_of(reads.begin(), reads.end(), [&](const CellKey& p) { return out.contains(p); });
            if (hit) grew = out.insert(k).second || grew;
        }
    }
    return out;
}

TEST(EvaluationOrder, RangeNodesBehaveLikeTheExpandedGraph) {
    std::mt19937 rng(20261217);
    for (int round = 0; round < 30; ++round) {
        const bool acyclic = round % 2 == 0;
        const Workbook wb = random_book(rng, acyclic);
        const DependencyGraph g = build_dependency_graph(wb);
        const DependentsMap d = build_dependents_map(g.precedents);
        const auto naive = naive_graph(g);

        // Closures of every cell, formula or not, without the pseudo-nodes.
        for (std::uint64_t r = 0; r < 40; r += 3) {
            for (std::uint64_t c = 0; c < 6; ++c) {
                const CellKey seed{"S", r, c};
                const std::vector<CellKey> seeds{seed};
                std::set<CellKey> got;
                for (const CellKey& k : dependents_closure(g, d, seeds)) {
                    if (!is_pseudo_node(k)) got.insert(k);
                }
                ASSERT_EQ(got, naive_closure(naive, seed)) << "round " << round << " seed " << cell_display_name(seed);
            }
        }

        // The order puts every formula after the formulas it reads, and what the marking leaves
        // holds no cycle of the expanded graph.
        const KeySet cycles = find_cycle_cells(g.precedents);
        const auto order = topological_order(g.precedents, cycles);
        ASSERT_TRUE(order.has_value());
        std::map<CellKey, std::size_t> place;
        for (std::size_t i = 0; i < order->size(); ++i) place[(*order)[i]] = i;
        for (const auto& [k, reads] : naive) {
            if (cycles.contains(k)) continue;
            for (const CellKey& p : reads) {
                if (naive.contains(p) && !cycles.contains(p)) {
                    ASSERT_LT(place.at(p), place.at(k)) << round;
                }
            }
        }
        if (acyclic) {
            EXPECT_TRUE(cycles.empty()) << round;
        }
    }
}

TEST(EvaluationOrder, RecalculationMatchesRowByRowEvaluationOfAcyclicBooks) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 10; ++round) {
        Workbook expected = random_book(rng, true);
        Workbook parallel = expected;
        // Formulas read rows above their own only, so row order is an evaluation order.
        const SheetPositions positions = build_sheet_positions(expected.sheets);
        for (const CellKey& k : list_formula_cells(expected)) {
            if (auto v = evaluate_formula_cell(expected, positions, k, false)) {
                write_back_result(expected.sheets, positions, k, *v);
            }
        }
        ASSERT_TRUE(recalc_all(parallel).has_value());
        EXPECT_EQ(parallel.sheets[0].rows.get(), expected.sheets[0].rows.get()) << round;

        // An edit of one value recomputes exactly the cells whose value moves.
        Workbook before = expected;
        Workbook edited = expected;
        const CellKey cell{"S", 3, 1};
        auto& target = edited.sheets[0].rows.make_mut()[3].cells[1];
        if (target.formula) continue;
        target.value = CellValue::number(1000 + round);
        Workbook reference = edited;
        ASSERT_TRUE(recalc_all(reference).has_value());
        const DependencyGraph g = build_dependency_graph(edited);
        const DependentsMap d = build_dependents_map(g.precedents);
        const std::vector<CellKey> seeds{cell};
        auto result = recalc_incremental(edited, seeds, seeds, g, d, {}, {});
        EXPECT_EQ(edited.sheets[0].rows.get(), reference.sheets[0].rows.get()) << round;
        std::vector<CellKey> moved;
        for (const CellKey& k : list_formula_cells(before)) {
            if (testing::shown(before, "S", cell_display_name(k).substr(2)) !=
                testing::shown(reference, "S", cell_display_name(k).substr(2))) {
                moved.push_back(k);
            }
        }
        sort_unique_keys(result.changed);
        EXPECT_EQ(result.changed, moved) << round;
    }
}

}  // namespace
}  // namespace ondrel::sheets::formula::dependency

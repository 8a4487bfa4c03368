// The recalculation paths: plans for data tables, the ordered pass with iteration, the full
// recalculation in levels, incremental waves, signatures, the cached graph after an edit and the
// cache refresh that follows.
#include "recalc_fixture.hpp"

#include "sheets/formula/dependency/cache_refresh.hpp"
#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/full_recalc.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/incremental_recalc.hpp"
#include "sheets/formula/dependency/ordered_recalc.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "sheets/formula/dependency/recalc_plan.hpp"
#include "sheets/formula/dependency/signature.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/model/a1.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace ondrel::sheets::formula::dependency {
namespace {

using testing::at;
using testing::book;
using testing::names;
using testing::shown;

void set_value(Workbook& wb, std::size_t sheet, std::string_view a1, CellValue v) {
    const CellKey k = at("", a1);
    wb.sheets[sheet].rows.make_mut().at(k.row).cells.at(k.col).value = std::move(v);
}
void set_formula(Workbook& wb, std::size_t sheet, std::string_view a1, std::string f) {
    const CellKey k = at("", a1);
    wb.sheets[sheet].rows.make_mut().at(k.row).cells.at(k.col).formula = std::move(f);
}

TEST(RecalcPlan, FormulasBetweenInputsAndTargets) {
    formula::set_whole_column_references_for_testing(true);
    Workbook wb = book({{"S", {{"", "1", "=B1*2", "=C1+1", "=C1*10", "=F1+1", "=E1"}}},
                        {"T", {{"", "=SUM(A:A)"}, {"", "=A2*2"}}},
                        {"T", {{"1"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    const auto order = [&](std::vector<CellKey> in, std::vector<CellKey> out) {
        return names(plan_partial_recalc(wb.sheets, g, d, in, out).order);
    };
    EXPECT_TRUE(order({}, {at("S", "D1")}).empty());
    EXPECT_EQ(order({at("S", "B1")}, {at("S", "D1")}), (std::vector<std::string>{"S!C1", "S!D1"}));
    EXPECT_EQ(order({at("S", "C1")}, {at("S", "D1")}), std::vector<std::string>{"S!D1"});
    EXPECT_TRUE(order({at("S", "D1")}, {at("S", "D1")}).empty());
    // E1 and F1 read each other: the cycle between input and targets is left out, the rest ordered.
    set_formula(wb, 0, "E1", "F1*10");
    const DependencyGraph gc = build_dependency_graph(wb);
    const DependentsMap dc = build_dependents_map(gc.precedents);
    EXPECT_EQ(names(plan_partial_recalc(wb.sheets, gc, dc, std::vector{at("S", "B1")},
                                        std::vector{at("S", "D1"), at("S", "G1")})
                        .order),
              (std::vector<std::string>{"S!C1", "S!D1"}));
    EXPECT_EQ(order({at("T", "A1")}, {at("T", "B1")}), (std::vector<std::string>{"T!A:A", "T!B1"}));
    EXPECT_EQ(plan_partial_recalc(wb.sheets, g, d, {}, {}).sheet_positions.at("T"), 2u);
    formula::set_whole_column_references_for_testing(std::nullopt);

    // recalc_cell_list re-runs a prepared plan after the caller changed the input.
    Workbook live = book({{"S", {{"1", "=A1*2", "=B1+1"}}}});
    const RecalcPlan plan = recalc_cells_with_fresh_graph(live, std::vector{at("S", "A1")}, std::vector{at("S", "C1")});
    set_value(live, 0, "A1", CellValue::number(5));
    recalc_cell_list(plan, live);
    EXPECT_EQ(shown(live, "S", "C1"), "11");
}

TEST(OrderedRecalc, IterationOfCycles) {
    struct Case {
        std::uint32_t passes;
        double tolerance;
        const char* a1;
    };
    // A1 = B1 + 1, B1 = A1 / 2 converges to A1 = 2: pass k gives A1 = 2 - 2^(1-k)... after the
    // first pass A1 = 1, then 1.5, 1.75, ...
    const std::vector<Case> cases = {{0, 0.001, "1"}, {1, 0.001, "1"}, {3, 0, "1.75"}, {100, 0.001, "1.9990234375"}};
    for (const Case& c : cases) {
        Workbook wb = book({{"S", {{"=B1+1|9", "=A1/2"}, {"=A1*10"}}}});
        const auto changed = recalc_dependents(wb, std::vector{at("S", "A1")}, {}, c.passes, c.tolerance);
        EXPECT_EQ(shown(wb, "S", "A1"), c.a1) << c.passes << " passes";
        EXPECT_EQ(names(changed), (std::vector<std::string>{"S!A1", "S!B1", "S!A2"}));
    }
    // No seeds and nothing volatile: nothing happens.
    Workbook wb = book({{"S", {{"=1|5"}}}});
    EXPECT_TRUE(recalc_dependents(wb, {}, {}, 10, 0.1).empty());
    EXPECT_EQ(shown(wb, "S", "A1"), "5");
    // A volatile formula is recomputed with any seed; a text cycle runs one pass; a forced
    // unparsable seed shows #NAME?, an unforced one keeps its value.
    Workbook more = book({{"S", {{"=\"a\"&B1|x", "=A1&\"b\"", "=1+|7", "=1+|7", "=ROWS(A1:A3)+0*RAND()|1"}}}});
    const auto changed = recalc_dependents(more, std::vector{at("S", "A1"), at("S", "C1"), at("S", "D1")},
                                           std::vector{at("S", "C1")}, 100, 0.001);
    EXPECT_EQ(shown(more, "S", "A1"), "\"a0\"");
    EXPECT_EQ(shown(more, "S", "B1"), "\"a0b\"");
    EXPECT_EQ(shown(more, "S", "C1"), "#NAME?");
    EXPECT_EQ(shown(more, "S", "D1"), "7");
    EXPECT_EQ(shown(more, "S", "E1"), "3");
    EXPECT_EQ(names(changed), (std::vector<std::string>{"S!A1", "S!B1", "S!C1", "S!E1"}));
    take_stale_cells();
}

TEST(FullRecalc, CyclesLevelsAndSpills) {
    Workbook wb = book({{"S",
                         {{"1", "=A1+1", "=B1*2", "=E1+1", "=D1+1", "=D1*3"},
                          {"=SEQUENCE(2)", "", "=SUM(A2:A3)", "=B9+1|keep"}},
                         },
                        {"Fria", {}, false},
                        {"T", {{"=Fria!A1|old", "=A1&\"!\"|x", "=E1+1|7"}}}});
    // D1 and E1 read each other; F1 reads the cycle.
    ASSERT_TRUE(recalc_all(wb, 1).has_value());
    EXPECT_EQ(shown(wb, "S", "B1"), "2");
    EXPECT_EQ(shown(wb, "S", "C1"), "4");
    EXPECT_EQ(shown(wb, "S", "D1"), "#CIRC!");
    EXPECT_EQ(shown(wb, "S", "E1"), "#CIRC!");
    EXPECT_EQ(shown(wb, "S", "F1"), "#CIRC!");
    EXPECT_EQ(*wb.sheets[0].rows.get()[0].cells[3].formula, "E1+1");
    EXPECT_EQ(shown(wb, "S", "A3"), "2");
    EXPECT_EQ(shown(wb, "S", "C2"), "3");
    EXPECT_EQ(shown(wb, "S", "D2"), "1");
    // Tainted cells keep their values.
    EXPECT_EQ(shown(wb, "T", "A1"), "\"old\"");
    EXPECT_EQ(shown(wb, "T", "B1"), "\"x\"");
    EXPECT_EQ(shown(wb, "T", "C1"), "1");
    Workbook empty = book({});
    EXPECT_TRUE(recalc_all(empty).has_value());
}

TEST(FullRecalc, WorkersGiveTheSameResultAsOneThread) {
    struct Case {
        std::size_t n, limit, workers;
    };
    for (const Case c : {Case{511, 8, 1}, Case{512, 2, 2}, Case{1000, 8, 3}, Case{100000, 0, 1}, Case{5000, 1, 1}}) {
        EXPECT_EQ(level_workers(c.n, c.limit), c.workers) << c.n;
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 3000; ++r) {
        const std::string n = std::to_string(r + 1);
        rows.push_back({n, "=A" + n + "*2", "=B" + n + "+SUM(A1:A3)", r % 500 == 0 ? "=SEQUENCE(1;2)" : ""});
    }
    Workbook one = book({{"S", rows}});
    Workbook many = one;
    ASSERT_TRUE(recalc_all(one, 1).has_value());
    ASSERT_TRUE(recalc_all(many, 8).has_value());
    EXPECT_EQ(one.sheets[0].rows.get(), many.sheets[0].rows.get());
    EXPECT_EQ(shown(many, "S", "C3000"), "6006");
    EXPECT_EQ(shown(many, "S", "E1"), "2");
}

TEST(RunTimeReferences, ReadCellsComputedLaterInTheOrder) {
    // B1 reads C3 through INDIRECT and D1 through OFFSET; the graph sees neither, yet both show
    // the values those cells get in the same recalculation, and so do their readers.
    Workbook wb = book({{"S",
                         {{"1", "=INDIRECT(\"C3\")*2", "=A1+1", "=OFFSET(C1;2;0)+B1", "=D1&\"!\""},
                          {"", "", "=C1+1"},
                          {"", "", "=C2+1"}}}});
    ASSERT_TRUE(recalc_all(wb).has_value());
    EXPECT_EQ(shown(wb, "S", "B1"), "8");
    EXPECT_EQ(shown(wb, "S", "D1"), "12");
    EXPECT_EQ(shown(wb, "S", "E1"), "\"12!\"");

    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    std::uint64_t scanned = 0;
    const auto volatile_cells = find_volatile_cells(wb.sheets, scanned);
    set_value(wb, 0, "A1", CellValue::number(10));
    const auto r = recalc_incremental(wb, std::vector{at("S", "A1")}, {}, g, d, volatile_cells, {});
    EXPECT_EQ(shown(wb, "S", "B1"), "26");
    EXPECT_EQ(shown(wb, "S", "D1"), "39");
    auto changed = r.changed;
    sort_unique_keys(changed);
    EXPECT_EQ(names(changed), (std::vector<std::string>{"S!B1", "S!C1", "S!D1", "S!E1", "S!C2", "S!C3"}));
}

TEST(FullRecalc, IterativeModeIterates) {
    Workbook wb = book({{"S", {{"=B1+1", "=A1/2"}}}});
    wb.calc.iterate = true;
    wb.calc.iterate_count = 100;
    wb.calc.iterate_delta = 0.001;
    ASSERT_TRUE(recalc_all(wb).has_value());
    EXPECT_EQ(shown(wb, "S", "A1"), "1.9990234375");
}

TEST(IncrementalRecalc, CyclesAndCounts) {
    Workbook wb = book({{"S", {{"=B1+1|#CIRC!", "=A1+1", "=A1*2", "5", "=D1+1"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    const std::vector<CellKey> seeds{at("S", "A1")};
    const auto r = recalc_incremental(wb, seeds, seeds, g, d, {}, {});
    EXPECT_EQ(shown(wb, "S", "B1"), "#CIRC!");
    EXPECT_EQ(shown(wb, "S", "C1"), "#CIRC!");
    EXPECT_EQ(r.evaluated, 3u);
    EXPECT_EQ(testing::sorted_names(r.changed), (std::vector<std::string>{"S!B1", "S!C1"}));
    // A plain seed is not evaluated itself; its dependents are. Empty seeds do nothing.
    const auto plain = recalc_incremental(wb, std::vector{at("S", "D1")}, {}, g, d, {}, {});
    EXPECT_EQ(names(plain.changed), std::vector<std::string>{"S!E1"});
    EXPECT_EQ(recalc_incremental(wb, {}, {}, g, d, {}, {}).evaluated, 0u);
    // Tainted cells are neither evaluated nor marked.
    const KeySet taint{at("S", "A1"), at("S", "B1")};
    set_value(wb, 0, "A1", CellValue::number(1));
    const auto tainted = recalc_incremental(wb, seeds, seeds, g, d, {}, taint);
    EXPECT_EQ(shown(wb, "S", "A1"), "1");
    EXPECT_EQ(tainted.evaluated, 1u);
}

TEST(IncrementalRecalc, SpillsStartFurtherWaves) {
    // A1 spills SEQUENCE(B1); C3 reads A3, which the spill reaches only once B1 grows to 3.
    Workbook wb = book({{"S", {{"=SEQUENCE(B1)", "2"}, {""}, {"", "", "=A3*10"}}}});
    ASSERT_TRUE(recalc_all(wb).has_value());
    EXPECT_EQ(shown(wb, "S", "C3"), "0");
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    set_value(wb, 0, "B1", CellValue::number(3));
    const auto r = recalc_incremental(wb, std::vector{at("S", "B1")}, std::vector{at("S", "B1")}, g, d, {}, {});
    EXPECT_EQ(shown(wb, "S", "A3"), "3");
    EXPECT_EQ(shown(wb, "S", "C3"), "30");
    EXPECT_EQ(r.touched_sheets, std::vector<std::uint64_t>{0});
    EXPECT_EQ(names(r.changed), (std::vector<std::string>{"S!A2", "S!A2", "S!A3", "S!A1", "S!C3"}));
}

TEST(IncrementalRecalc, WaveLimitLeavesLaterCellsStale) {
    // Each column spills four rows once row 4 of the column before holds something, else one;
    // row 4 lies outside the earlier spill, so every spill starts a new wave, and the ninth column
    // is past the limit.
    std::vector<std::vector<std::string>> rows(5, std::vector<std::string>(11));
    for (int c = 1; c <= 10; ++c) rows[0][c] = "=SEQUENCE(IF(" + column_letters(c - 1) + "4=\"\";1;4))";
    Workbook wb = book({{"S", rows}});
    ASSERT_TRUE(recalc_all(wb).has_value());
    EXPECT_EQ(shown(wb, "S", "K1"), "1");
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    set_value(wb, 0, "A4", CellValue::number(5));
    take_stale_cells();
    recalc_incremental(wb, std::vector{at("S", "A4")}, {}, g, d, {}, {});
    EXPECT_EQ(shown(wb, "S", "I4"), "4");
    EXPECT_EQ(shown(wb, "S", "J4"), "<empty>");
    EXPECT_EQ(names(take_stale_cells()), std::vector<std::string>{"S!J1"});
}

TEST(IncrementalRecalc, EditedCellsWithAndWithoutGraph) {
    Workbook wb = book({{"S", {{"1", "=A1+1", "=FUNCAONENHUMA(1)|3"}}}, {"Fria", {{"=1|9"}}, false}});
    set_value(wb, 0, "A1", CellValue::number(4));
    EXPECT_EQ(names(recalc_edited_cells(wb, std::vector{at("S", "A1")})), std::vector<std::string>{"S!B1"});
    EXPECT_EQ(names(evaluate_edited_cells(wb, std::vector{at("S", "C1"), at("Fria", "A1"), at("S", "C1")})),
              std::vector<std::string>{"S!C1"});
    EXPECT_EQ(shown(wb, "S", "C1"), "#NAME?");
    EXPECT_EQ(shown(wb, "Fria", "A1"), "9");
}

TEST(WorkbookSignature, WhatMovesIt) {
    const Workbook base = book({{"S", {{"1", "=A1+1"}, {"=SEQUENCE(2)"}}}, {"Vazia", {{"x"}}}});
    std::vector<std::pair<const char*, std::function<void(Workbook&)>>> same = {
        {"value edit", [](Workbook& w) { set_value(w, 0, "A1", CellValue::number(9)); }},
        {"names replaced by equal ones", [](Workbook& w) {
             auto n = *w.named_ranges;
             w.named_ranges = make_named_ranges(n);
         }},
    };
    std::vector<std::pair<const char*, std::function<void(Workbook&)>>> moved = {
        {"formula text", [](Workbook& w) { set_formula(w, 0, "B1", "A1+2"); }},
        {"formula position", [](Workbook& w) {
             auto& rows = w.sheets[0].rows.make_mut();
             rows[0].cells.emplace_back();
             rows[0].cells[2].formula = rows[0].cells[1].formula;
             rows[0].cells[1].formula.reset();
         }},
        {"array range", [](Workbook& w) { testing::set_array_range(w, "S", "A2", "A2:A4"); }},
        {"sheet name", [](Workbook& w) { w.sheets[1].name = "Outra"; }},
        {"new name", [](Workbook& w) { w.named_ranges = make_named_ranges({NamedRange{"X", "A1", {}, false, ""}}); }},
        {"local name", [](Workbook& w) {
             w.named_ranges = make_named_ranges({NamedRange{"X", "A1", std::uint32_t{0}, false, ""}});
         }},
    };
    const std::uint64_t s0 = compute_workbook_signature(base);
    for (auto& [what, change] : same) {
        Workbook w = base;
        change(w);
        EXPECT_EQ(compute_workbook_signature(w), s0) << what;
    }
    for (auto& [what, change] : moved) {
        Workbook w = base;
        change(w);
        EXPECT_NE(compute_workbook_signature(w), s0) << what;
    }
    Workbook hidden = base;
    hidden.named_ranges = make_named_ranges({NamedRange{"X", "A1", {}, false, ""}});
    Workbook shown_name = base;
    shown_name.named_ranges = make_named_ranges({NamedRange{"X", "A1", {}, true, "a=\"1\""}});
    EXPECT_EQ(compute_workbook_signature(hidden), compute_workbook_signature(shown_name));

    Workbook unloaded = base;
    unloaded.sheets[1].rows_loaded = false;
    EXPECT_EQ(compute_workbook_signature(unloaded), s0);
    EXPECT_NE(taint_key(unloaded.sheets), taint_key(base.sheets));
    EXPECT_NE(taint_key(base.sheets), 0u);
    std::uint64_t visited = 0;
    sheet_formula_signature(base.sheets[0].rows.get(), visited);
    EXPECT_EQ(visited, 3u);
    take_stale_cells();
    EXPECT_TRUE(take_stale_cells().empty());
}

TEST(RecalcAfterEdit, KeepsTheGraphAcrossValueEdits) {
    Workbook wb = book({{"S", {{"1", "=A1*2", "=B1+1", "=10"}}}, {"T", {{"=S!C1"}}}});
    DependencyGraphCache cache;
    const RecalcOptions options{{}, std::string("/tmp/livro.xlsx")};
    const auto first = recalc_after_edit(wb, std::nullopt, cache, options);
    EXPECT_TRUE(cache.graph_valid);
    EXPECT_GT(first.timings.graph_time.count(), 0);
    EXPECT_EQ(names(first.changed), (std::vector<std::string>{"S!B1", "S!C1", "S!D1", "T!A1"}));

    set_value(wb, 0, "A1", CellValue::number(5));
    const auto edit = recalc_after_edit(wb, std::vector{at("S", "A1")}, cache, {{"T"}, std::string("/tmp/livro.xlsx")});
    EXPECT_EQ(edit.timings.graph_time.count(), 0);
    EXPECT_TRUE(edit.timings.names_reused);
    EXPECT_EQ(edit.timings.evaluated, 3u);
    EXPECT_EQ(edit.timings.cells_scanned_signature, 4u);  // sheet T reused
    EXPECT_EQ(names(edit.changed), (std::vector<std::string>{"S!B1", "S!C1", "T!A1"}));
    EXPECT_EQ(shown(wb, "T", "A1"), "11");

    // Empty edit list, nothing volatile: nothing evaluated.
    const auto none = recalc_after_edit(wb, std::vector<CellKey>{}, cache, options);
    EXPECT_EQ(none.timings.evaluated, 0u);
    EXPECT_TRUE(none.changed.empty());

    // A formula edit rebuilds; a volatile formula is recomputed on every call.
    set_formula(wb, 0, "D1", "ROWS(A1:A2)+0*NOW()");
    const auto rebuilt = recalc_after_edit(wb, std::vector<CellKey>{}, cache, options);
    EXPECT_GT(rebuilt.timings.graph_time.count(), 0);
    EXPECT_EQ(cache.volatile_cells, std::vector{at("S", "D1")});
    EXPECT_EQ(shown(wb, "S", "D1"), "2");
    EXPECT_EQ(sum_phase_durations(rebuilt.timings), rebuilt.timings.volatile_scan_time +
                                                         rebuilt.timings.signature_time + rebuilt.timings.graph_time +
                                                         rebuilt.timings.evaluation_time);
}

TEST(RecalcAfterEdit, SignatureReuseNeedsTheSamePathAndAnUnchangedSheet) {
    Workbook wb = book({{"S", {{"1", "=A1"}}}, {"T", {{"2", "=A1"}}}});
    DependencyGraphCache cache;
    recalc_after_edit(wb, std::nullopt, cache, {{}, std::string("a.xlsx")});
    EXPECT_EQ(recalc_after_edit(wb, std::vector<CellKey>{}, cache, {{"T"}, std::string("b.xlsx")})
                  .timings.cells_scanned_signature,
              4u);
    EXPECT_EQ(recalc_after_edit(wb, std::vector<CellKey>{}, cache, {{"T"}, std::nullopt})
                  .timings.cells_scanned_signature,
              4u);
    // Sheets that swapped places are matched by position and key: both are hashed again.
    recalc_after_edit(wb, std::vector<CellKey>{}, cache, {{}, std::string("a.xlsx")});
    std::swap(wb.sheets[0], wb.sheets[1]);
    EXPECT_EQ(recalc_after_edit(wb, std::vector<CellKey>{}, cache, {{"S", "T"}, std::string("a.xlsx")})
                  .timings.cells_scanned_signature,
              4u);
}

TEST(RecalcAfterEdit, IterativeWorkbooksLeaveTheCacheAlone) {
    Workbook wb = book({{"S", {{"=B1+1", "=A1/2"}}}});
    wb.calc.iterate = true;
    DependencyGraphCache cache;
    const auto out = recalc_after_edit(wb, std::nullopt, cache, {});
    EXPECT_FALSE(cache.graph_valid);
    EXPECT_EQ(out.timings.graph_time.count(), 0);
    EXPECT_EQ(shown(wb, "S", "A1"), "1.9990234375");
    EXPECT_EQ(names(out.changed), (std::vector<std::string>{"S!A1", "S!B1"}));
}

TEST(CacheRefresh, ChangedCellsAndPresence) {
    const std::vector<CellKey> a{at("S", "A1"), at("S", "A1")};
    const std::vector<CellKey> b{at("S", "A1"), at("S", "B1"), at("S", "B1")};
    EXPECT_EQ(names(merge_changed_cells(a, b)), (std::vector<std::string>{"S!A1", "S!A1", "S!B1"}));
    Workbook wb = book({{"S", {{"1"}}}});
    EXPECT_TRUE(refresh_after_recalc(wb, a, b).empty());
    PivotTable in_app;
    in_app.created_in_app = true;
    wb.sheets[0].pivot_tables.push_back(in_app);
    EXPECT_TRUE(refresh_after_recalc(wb, a, b).empty());
}

}  // namespace
}  // namespace ondrel::sheets::formula::dependency

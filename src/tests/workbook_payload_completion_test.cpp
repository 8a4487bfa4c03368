// Completing a workbook that travelled with parts left out: every refusal text with what triggers
// it (and that a refusal leaves the held copies alone), names by generation, reverted rows, a
// renamed tab, two recalculations of one path sharing the donor, and the recompute answer.
#include <gtest/gtest.h>

#include <functional>

#include "serde/serde.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "src/commands/sheets/autosave.hpp"
#include "src/commands/sheets/payload_completion.hpp"
#include "src/commands/sheets/recompute.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::app::sheets_cache {
namespace {

using sheets::AbaParcial;
using sheets::CellValue;
using sheets::Row;
using sheets::Workbook;

constexpr const char* kPath = "/dados/livro.xlsx";

Row numbers_row(std::initializer_list<double> values) {
    Row row;
    for (double v : values) row.cells.emplace_back(CellValue::number(v));
    return row;
}

Row formula_row(const char* formula, double cached) {
    Row row;
    row.cells.emplace_back(CellValue::number(cached));
    row.cells.back().formula = formula;
    return row;
}

// "Dados" holds 1, 2, 3 in A1:A3; "Contas" doubles Dados!A1 and adds the name Taxa; a hidden
// filter name points into Dados.
Workbook held_workbook() {
    Workbook wb = sheets::default_workbook();
    sheets::Sheet dados = sheets::new_sheet("Dados");
    dados.rows = sheets::RowList({numbers_row({1}), numbers_row({2}), numbers_row({3})});
    dados.rows_loaded = true;
    dados.column_widths[0] = 21.5;
    sheets::Sheet contas = sheets::new_sheet("Contas");
    contas.rows = sheets::RowList({formula_row("Dados!A1*2", 2), formula_row("Dados!A2+Taxa", 12)});
    contas.rows_loaded = true;
    wb.sheets.push_back(std::move(dados));
    wb.sheets.push_back(std::move(contas));
    wb.named_ranges = sheets::make_named_ranges({
        {"Taxa", "10", std::nullopt, false, ""},
        {"_xlnm._FilterDatabase", "Dados!$A$1:$A$3", 0, true, ""},
    });
    return wb;
}

// The workbook as the front end sends it after an edit of Contas: Dados left out.
Workbook payload_without(std::initializer_list<const char*> omitted) {
    Workbook wb = held_workbook();
    wb.named_ranges = sheets::make_named_ranges({{"Taxa", "10", std::nullopt, false, ""}});
    for (const char* name : omitted) {
        for (auto& sheet : wb.sheets) {
            if (sheet.name != name) continue;
            sheet.rows = sheets::RowList();
            sheet.rows_loaded = false;
        }
    }
    return wb;
}

class PayloadCompletion : public ::testing::Test {
protected:
    PayloadCompletion() {
        Workbook wb = held_workbook();
        Workbook snapshot = sheets::opening_snapshot(wb);
        cache_.insert(CacheKind::hot, kPath, std::move(wb), std::move(snapshot));
    }

    std::expected<sheets::RecomputeResult, std::string> recompute(RecomputeRequest request) {
        return recompute_after_edit(std::move(request), cache_, graph_);
    }
    RecomputeRequest edit_of_contas() {
        RecomputeRequest r;
        r.workbook = payload_without({"Dados"});
        r.omitted_row_sheets = {"Dados"};
        r.edited = {{"Contas", 0, 0}};
        r.path = kPath;
        return r;
    }

    // What a refusal must leave as it was: the donor slots and the named-range slots.
    std::string held_state() {
        return cache_.with_inner([](CacheInner& inner) {
            std::string out;
            for (const auto& [path, slot] : inner.donors) {
                out += "donor " + path + (slot.donor ? " cheio " + serde::to_json(*slot.donor) : " vazio") + "\n";
            }
            for (const auto& [path, slot] : inner.named_ranges) {
                out += "nomes " + path + " g" + std::to_string(slot.generation) + " " +
                       std::to_string(slot.current ? slot.current->size() : 0) + "\n";
            }
            return out;
        });
    }

    WorkbookCache cache_;
    sheets::formula::dependency::SharedDependencyGraphCache graph_;
};

TEST_F(PayloadCompletion, EveryRefusalHasItsTextAndLeavesTheHeldCopiesAlone) {
    // A first recompute leaves a donor and a generation behind, so that refusals have held state
    // to disturb.
    RecomputeRequest first = edit_of_contas();
    first.named_ranges_generation = 3;
    ASSERT_TRUE(recompute(std::move(first)).has_value());

    const auto patch = [](const char* aba, std::uint64_t len, std::vector<std::pair<std::uint64_t, Row>> rows,
                          std::vector<std::uint64_t> reverted = {}) {
        return AbaParcial{aba, len, std::move(rows), std::move(reverted)};
    };
    const auto recompute_with = [&](std::function<void(RecomputeRequest&)> change) {
        return [this, change] {
            RecomputeRequest r = edit_of_contas();
            change(r);
            auto done = recompute(std::move(r));
            return done ? std::string("ok") : done.error();
        };
    };
    const auto autosave_with = [&](std::function<void(AutosavePayload&)> change) {
        return [this, change] {
            AutosavePayload p{kPath, payload_without({"Dados"}), false, false, {}};
            change(p);
            auto done = autosave_xlsx_payload(std::move(p), cache_);
            return done ? std::string("ok") : done.error();
        };
    };
    const struct {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    } cases[] = {
        {"E1 names omitted, no source", autosave_with([](AutosavePayload& p) { p.source_path.reset(); p.names_omitted = true; }),
         autosave_omitted_without_cache_message("(sem path)")},
        {"E1 widths omitted, source not cached",
         autosave_with([](AutosavePayload& p) { p.source_path = "/outro.xlsx"; p.column_widths_omitted = true; }),
         autosave_omitted_without_cache_message("/outro.xlsx")},
        {"E2 patch, no source",
         autosave_with([&](AutosavePayload& p) { p.source_path.reset(); p.patches = {patch("Dados", 3, {})}; }),
         autosave_patch_without_rows_message("(sem path)")},
        {"E2 patch of a sheet the cache lacks",
         autosave_with([&](AutosavePayload& p) { p.patches = {patch("Resumo", 1, {})}; }),
         autosave_patch_without_rows_message(kPath)},
        {"E3 autosave index equal to len",
         autosave_with([&](AutosavePayload& p) { p.patches = {patch("Dados", 3, {{3, numbers_row({9})}})}; }),
         patch_row_out_of_range_message("Dados", 3, 3)},
        {"E3 recompute index past len",
         recompute_with([&](RecomputeRequest& r) { r.patches = {patch("Contas", 2, {{0, numbers_row({1})}, {7, {}}})}; }),
         patch_row_out_of_range_message("Contas", 7, 2)},
        {"E4 patch over a sheet that carries its rows",
         autosave_with([&](AutosavePayload& p) { p.patches = {patch("Contas", 2, {})}; }),
         patch_over_loaded_rows_message("Contas")},
        {"E5 omitted rows, no path", recompute_with([](RecomputeRequest& r) { r.path.reset(); }),
         pristine_rows_missing_message("(sem path)")},
        {"E5 omitted sheet named nowhere",
         recompute_with([](RecomputeRequest& r) { r.omitted_row_sheets = {"Dados", "Resumo"}; }),
         pristine_rows_missing_message(kPath)},
        {"E5 omitted rows of a path never opened", recompute_with([](RecomputeRequest& r) { r.path = "/novo.xlsx"; }),
         pristine_rows_missing_message("/novo.xlsx")},
        {"E6 names omitted, no path",
         recompute_with([](RecomputeRequest& r) { r.path.reset(); r.omitted_row_sheets.clear(); r.names_omitted = true; }),
         names_omitted_without_cache_message("(sem path)")},
        {"E6 names omitted, path not cached",
         recompute_with([](RecomputeRequest& r) {
             r.path = "/novo.xlsx";
             r.omitted_row_sheets.clear();
             r.names_omitted = true;
         }),
         names_omitted_without_cache_message("/novo.xlsx")},
        {"E7 a generation the slot does not hold",
         recompute_with([](RecomputeRequest& r) { r.names_omitted = true; r.named_ranges_generation = 4; }),
         names_generation_missing_message(4, kPath)},
        {"E8 patch of a sheet not in the payload",
         recompute_with([&](RecomputeRequest& r) { r.patches = {patch("Resumo", 1, {})}; }),
         patch_without_rows_message("Resumo", kPath)},
        {"E8 patch over rows never filled in",
         recompute_with([&](RecomputeRequest& r) {
             r.omitted_row_sheets.clear();
             r.patches = {patch("Dados", 3, {{0, numbers_row({5})}})};
         }),
         patch_without_rows_message("Dados", kPath)},
        {"E8 reverted rows without a path",
         recompute_with([&](RecomputeRequest& r) {
             r.path.reset();
             r.omitted_row_sheets.clear();
             r.patches = {patch("Contas", 2, {}, {0})};
         }),
         patch_without_rows_message("Contas", "(sem path)")},
        {"a row count no sheet can hold",
         recompute_with([&](RecomputeRequest& r) { r.patches = {patch("Contas", 1'000'000'000'000, {})}; }),
         patch_too_long_message("Contas", 1'000'000'000'000, 1'048'576)},
        {"the same in an autosave",
         autosave_with([&](AutosavePayload& p) { p.patches = {patch("Dados", 2'000'000, {})}; }),
         patch_too_long_message("Dados", 2'000'000, 1'048'576)},
        {"a later patch refused after a good one",
         recompute_with([&](RecomputeRequest& r) {
             r.patches = {patch("Contas", 2, {{0, formula_row("Dados!A3*2", 0)}}), patch("Dados", 3, {{4, {}}})};
         }),
         patch_row_out_of_range_message("Dados", 4, 3)},
    };
    const std::string before = held_state();
    ASSERT_NE(before.find("cheio"), std::string::npos) << before;
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.name;
        EXPECT_EQ(held_state(), before) << c.name;
    }
    // Spot checks of the texts' own wording, which the front end matches.
    EXPECT_TRUE(names_generation_missing_message(8, "/a.xlsx").starts_with("BUG-503: a ida omitiu os `named_ranges` declarando a geração 8, mas o cache de `/a.xlsx` não tem"));
    EXPECT_TRUE(pristine_rows_missing_message("(sem path)").starts_with("ADR-069/BUG-448: a ida omitiu as linhas de abas pristinas, mas o WorkbookCache não tem as grades de `(sem path)` para"));
}

TEST_F(PayloadCompletion, NamesComeFromTheSlotOfTheDeclaredGenerationOnly) {
    const auto names_of = [](const Workbook& wb) {
        std::string out;
        for (const auto& n : *wb.named_ranges) out += n.name + (n.hidden ? "(oculto)" : "") + "=" + n.range + ";";
        return out;
    };
    // Sent in full with generation 7, with a name created since the open.
    Workbook full = payload_without({});
    full.named_ranges = sheets::make_named_ranges({{"Taxa", "10", std::nullopt, false, ""}, {"Novo", "Contas!$A$1", std::nullopt, false, ""}});
    ASSERT_TRUE(complete_named_ranges(full, std::string(kPath), false, 7, cache_).has_value());
    EXPECT_EQ(names_of(full), "Taxa=10;_xlnm._FilterDatabase(oculto)=Dados!$A$1:$A$3;Novo=Contas!$A$1;");

    const struct {
        const char* name;
        std::uint64_t generation;
        std::string expected;  // the names, or the refusal
    } cases[] = {
        {"same generation", 7, names_of(full)},
        {"another generation", 8, names_generation_missing_message(8, kPath)},
        {"no generation: the cached workbook's", 0, "Taxa=10;_xlnm._FilterDatabase(oculto)=Dados!$A$1:$A$3;"},
    };
    for (const auto& c : cases) {
        Workbook omitted = payload_without({});
        omitted.named_ranges = sheets::make_named_ranges();
        auto done = complete_named_ranges(omitted, std::string(kPath), true, c.generation, cache_);
        EXPECT_EQ(done ? names_of(omitted) : done.error(), c.expected) << c.name;
    }
}

TEST_F(PayloadCompletion, ARenamedTabPairsWithItsFormerSheetAndKeepsItsHiddenName) {
    Workbook renamed = payload_without({"Dados"});
    renamed.sheets[0].name = "Base";
    renamed.sheets[0].source_name = "Dados";
    ASSERT_TRUE(complete_named_ranges(renamed, std::string(kPath), false, 0, cache_).has_value());
    ASSERT_EQ(renamed.named_ranges->size(), 2u);
    EXPECT_EQ((*renamed.named_ranges)[1].range, "Base!$A$1:$A$3");

    auto lent = lend_pristine_rows(std::move(renamed), std::string(kPath), {"Base"}, cache_);
    ASSERT_TRUE(lent.has_value()) << lent.error();
    EXPECT_EQ(lent->workbook.sheets[0].rows->size(), 3u);
    EXPECT_TRUE(lent->workbook.sheets[0].rows_loaded);
    EXPECT_EQ(lent->lent, (std::vector<SheetPair>{{0, 0}}));

    // Without a held sheet of the former name, the current name pairs.
    std::vector<sheets::Sheet> held(1, sheets::new_sheet("Base"));
    std::vector<sheets::Sheet> payload(1, sheets::new_sheet("Base"));
    payload[0].source_name = "Sumiu";
    EXPECT_EQ(find_sheet_pair(payload, held, "Base", "x"), (SheetPair{0, 0}));
}

TEST_F(PayloadCompletion, RevertedRowsComeFromTheCacheAndEditedRowsWin) {
    const struct {
        const char* name;
        AbaParcial patch;
        std::vector<Row> expected;
    } cases[] = {
        {"reverted past len ignored", {"Dados", 2, {}, {5}}, {numbers_row({70}), numbers_row({71})}},
        {"reverted row back to the cached one", {"Dados", 3, {}, {1}}, {numbers_row({70}), numbers_row({2}), numbers_row({72})}},
        {"edited row wins over reverted", {"Dados", 3, {{1, numbers_row({9})}}, {1}}, {numbers_row({70}), numbers_row({9}), numbers_row({72})}},
        {"reverted past the cached rows is empty", {"Dados", 4, {}, {3}}, {numbers_row({70}), numbers_row({71}), numbers_row({72}), Row{}}},
        {"len 0 empties the sheet", {"Dados", 0, {}, {}}, {}},
        {"two edits of one row: the later", {"Dados", 1, {{0, numbers_row({1})}, {0, numbers_row({2})}}, {}}, {numbers_row({2})}},
    };
    auto cached = cache_.get(kPath);
    ASSERT_TRUE(cached.has_value());
    for (const auto& c : cases) {
        Workbook wb = held_workbook();
        wb.sheets[0].rows = sheets::RowList({numbers_row({70}), numbers_row({71}), numbers_row({72})});
        ASSERT_TRUE(apply_row_patches(wb, {c.patch}, cached->get(), kPath).has_value()) << c.name;
        EXPECT_EQ(*wb.sheets[0].rows, c.expected) << c.name;
    }
    EXPECT_EQ(*(*cached)->sheets[0].rows, (std::vector<Row>{numbers_row({1}), numbers_row({2}), numbers_row({3})}))
        << "the cached rows are never written through a patch";
}

TEST_F(PayloadCompletion, TwoRecomputesOfOnePathLeaveTheDonorAsTheFirstLeftIt) {
    ASSERT_TRUE(recompute(edit_of_contas()).has_value());  // leaves a donor behind
    auto first = lend_pristine_rows(payload_without({"Dados"}), std::string(kPath), {"Dados"}, cache_);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->from_held_donor);
    first->workbook.sheets[0].rows.make_mut()[0] = numbers_row({100});

    {
        auto second = lend_pristine_rows(payload_without({"Dados"}), std::string(kPath), {"Dados"}, cache_);
        ASSERT_TRUE(second.has_value());
        EXPECT_FALSE(second->base.has_value()) << "the donor is out: the cached rows are shared instead";
        EXPECT_EQ(*second->workbook.sheets[0].rows, (std::vector<Row>{numbers_row({1}), numbers_row({2}), numbers_row({3})}));
        second->workbook.sheets[0].rows.make_mut()[0] = numbers_row({200});
    }
    first->release();

    cache_.with_inner([](CacheInner& inner) {
        const auto& slot = inner.donors.at(kPath);
        ASSERT_TRUE(slot.donor.has_value());
        EXPECT_EQ((*slot.donor->sheets[0].rows)[0], numbers_row({100}));
        EXPECT_EQ((*inner.workbooks.at(kPath).workbook->sheets[0].rows)[0], numbers_row({1}));
    });
}

TEST_F(PayloadCompletion, AnEditSentWithoutItsPristineSheetRecalculatesAgainstTheHeldRows) {
    RecomputeRequest r = edit_of_contas();
    r.workbook.sheets[1].rows = sheets::RowList({formula_row("Dados!A3*2", 2), formula_row("Dados!A2+Taxa", 12)});
    r.names_omitted = true;
    auto result = recompute(std::move(r));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(serde::to_json(*result), R"({"changed":[{"sheet":"Contas","row":0,"col":0,"value":{"type":"number","value":6.0},"derrame":null}],"charts":[]})");
}

TEST_F(PayloadCompletion, EachRecomputeLeavesOneTimingEventWithEveryPhase) {
    storage::testing::LogCapture::instance();
    RecomputeRequest r = edit_of_contas();
    r.patches = {AbaParcial{"Contas", 2, {{0, formula_row("Dados!A3*2", 2)}}, {}}};
    r.epoch_us_entry = 1234;
    ASSERT_TRUE(recompute(std::move(r)).has_value());
    const std::string log = storage::testing::LogCapture::instance().text();
    const std::size_t at = log.rfind("BUG-452 fases do recompute_after_edit");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    std::size_t from = 0;
    for (const char* field :
         {"ms_repor_nomes=", "ms_repor_grades=", "us_remendo=", "abas_remendadas=1", "ms_motor=", "ms_motor_volateis=",
          "ms_motor_assinatura=", "us_motor_assinatura_nomes=", "nomes_reusados=", "nomes_no_livro=2", "ms_motor_grafo=",
          "ms_motor_avaliacao=", "ms_motor_resto=", "avaliadas=", "ms_taint=", "us_taint=", "celulas_varridas_assinatura=",
          "celulas_varridas_volateis=", "ms_downstream=", "ms_delta=", "ms_drop_payload=", "us_drop_payload=",
          "bytes_resposta=", "us_medir_resposta=", "graficos_na_resposta=0", "epoch_us_entrada=1234", "epoch_us_saida=",
          "abas_repostas=1", "alcance=editadas", "mudou=1"}) {
        const std::size_t found = line.find(field, from);
        ASSERT_NE(found, std::string::npos) << field << " in order in " << line;
        from = found;
    }
    EXPECT_EQ(line.find("celulas_repostas"), std::string::npos) << "the census is off unless asked for";
    // The answer's size is measured from the answer itself.
    const std::size_t bytes_at = line.find("bytes_resposta=") + std::string_view("bytes_resposta=").size();
    EXPECT_EQ(std::stoul(line.substr(bytes_at)),
              std::string(R"({"changed":[{"sheet":"Contas","row":0,"col":0,"value":{"type":"number","value":6.0},"derrame":null}],"charts":[]})").size());
}

TEST(RecomputeResult, SpillRangesAndStaleCells) {
    Workbook wb = sheets::default_workbook();
    sheets::Sheet s = sheets::new_sheet("S");
    Row row = formula_row("SEQUENCIA(3)", 1);
    row.cells[0].array_formula_mut() = sheets::ArrayFormula{"A1:A3"};
    row.cells.push_back(formula_row("A1+1", 2).cells[0]);
    row.cells.emplace_back(CellValue::number(5));
    s.rows = sheets::RowList({row});
    wb.sheets.push_back(std::move(s));

    sheets::formula::dependency::record_stale_cell({"S", 4, 4});
    const auto result = build_recompute_result(
        wb, {{"S", 0, 0}, {"S", 0, 1}, {"S", 0, 2}, {"S", 0, 9}, {"Sumiu", 0, 0}}, {{0, 0}, {3, 0}});
    EXPECT_EQ(serde::to_json(result),
              R"({"changed":[{"sheet":"S","row":0,"col":0,"value":{"type":"number","value":1.0},"derrame":"A1:A3"},)"
              R"({"sheet":"S","row":0,"col":1,"value":{"type":"number","value":2.0},"derrame":null},)"
              R"({"sheet":"S","row":0,"col":2,"value":{"type":"number","value":5.0}},)"
              R"({"sheet":"S","row":0,"col":9,"value":{"type":"empty"}},{"sheet":"Sumiu","row":0,"col":0,"value":{"type":"empty"}}],)"
              R"("charts":[],"desatualizadas":[{"sheet":"S","row":4,"col":4}]})");
    const auto again = build_recompute_result(wb, {}, {});
    EXPECT_EQ(serde::to_json(again), R"({"changed":[],"charts":[]})") << "the stale list was taken";
}

}  // namespace
}  // namespace ondrel::app::sheets_cache

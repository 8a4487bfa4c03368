#include "sheets/api/hidden_names.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

using xml_postprocess::RenameMap;

NamedRange named(std::string name, std::string range, std::optional<std::uint32_t> scope = std::nullopt,
                 bool hidden = false) {
    return NamedRange{std::move(name), std::move(range), scope, hidden, {}};
}

NamedRange hidden_name(std::string name, std::string range, std::optional<std::uint32_t> scope = std::nullopt) {
    return named(std::move(name), std::move(range), scope, true);
}

TEST(RenameSheetRefsInFormula, RewritesOnlyReferencesToRenamedSheets) {
    RenameMap map;
    xml_postprocess::record_sheet_rename(map, "Plan1", "Vendas 2024");
    xml_postprocess::record_sheet_rename(map, "Dados", "Base");
    xml_postprocess::record_sheet_rename(map, "O'Neil", "Clientes");
    struct Case {
        std::string formula;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"=Plan1!$A$1:$B$9", "='Vendas 2024'!$A$1:$B$9"},
        {"=PLAN1!A1+dados!B2", "='Vendas 2024'!A1+Base!B2"},
        {"='O''Neil'!C3", "=Clientes!C3"},
        {"=SUM(Dados:Outra!A1)", "=SUM(Base:Outra!A1)"},
        {"=\"Plan1!A1\"&Outra!A1", std::nullopt},
        {"=[1]Plan1!A1", std::nullopt},
        {"=Plan10!A1+Plan1A1", std::nullopt},
        {"=SUM(A1:B2)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml_postprocess::rename_sheet_refs_in_formula(c.formula, map), c.expected) << c.formula;
    }
    EXPECT_EQ(xml_postprocess::rename_sheet_refs_in_formula("=Plan1!A1", RenameMap{}), std::nullopt);
}

TEST(MergeHiddenNamedRanges, ReturnsTheCurrentListWhenNothingHiddenIsMissing) {
    const auto current = make_named_ranges({named("Total", "=Plan1!A1"), hidden_name("_xlnm._FilterDatabase", "=X", 0)});
    const std::vector<NamedRangeList> references = {
        make_named_ranges({named("Total", "=Plan1!A1"), named("Apagado", "=Plan1!B1")}),
        make_named_ranges({hidden_name("_xlnm._FilterDatabase", "=Plan1!A1:C9", 0)}),
    };
    for (const auto& reference : references) {
        EXPECT_EQ(merge_hidden_named_ranges(current, reference, {}).get(), current.get());
    }
}

TEST(MergeHiddenNamedRanges, PutsMissingHiddenNamesBackInReferenceOrder) {
    RenameMap renames;
    xml_postprocess::record_sheet_rename(renames, "Plan2", "Resumo");
    struct Case {
        std::string what;
        std::vector<NamedRange> current;
        std::vector<NamedRange> reference;
        std::vector<NamedRange> expected;
    };
    const std::vector<Case> cases = {
        {"filter name of a renamed sheet comes back in its place",
         {named("Total", "=Plan1!A1", std::nullopt), named("Novo", "=Plan1!C1")},
         {named("Total", "=Plan1!A9"), hidden_name("_xlnm._FilterDatabase", "=Plan2!$A$1:$C$9", 1),
          named("Apagado", "=Plan1!B1")},
         {named("Total", "=Plan1!A1"), hidden_name("_xlnm._FilterDatabase", "=Resumo!$A$1:$C$9", 1),
          named("Novo", "=Plan1!C1")}},
        {"a workbook-wide hidden name sits beside a sheet-level one of the same name",
         {named("Base", "=Plan1!A1", 0)},
         {hidden_name("Base", "=Plan1!B1")},
         {hidden_name("Base", "=Plan1!B1"), named("Base", "=Plan1!A1", 0)}},
        {"duplicate current entries keep only the first",
         {named("X", "=1"), named("X", "=2")},
         {hidden_name("Y", "=3")},
         {hidden_name("Y", "=3"), named("X", "=1")}},
        {"an empty current list takes exactly the hidden names",
         {},
         {hidden_name("A", "=Plan2!A1"), named("B", "=2"), hidden_name("C", "=3", 4)},
         {hidden_name("A", "=Resumo!A1"), hidden_name("C", "=3", 4)}},
    };
    for (const Case& c : cases) {
        const auto merged =
            merge_hidden_named_ranges(make_named_ranges(c.current), make_named_ranges(c.reference), renames);
        EXPECT_EQ(*merged, c.expected) << c.what;
    }
}

TEST(NextRemappedNamedRange, MovesScopesToCurrentPositionsAndDropsGoneSheets) {
    const std::vector<NamedRange> reference = {
        named("Livro", "=1"), named("Primeira", "=2", 0), named("Apagada", "=3", 1),
        named("Terceira", "=4", 2), named("Alem", "=5", 7),
    };
    // Reference sheets 0, 1, 2 are now at 1, gone, 0.
    const std::vector<std::optional<std::uint32_t>> positions = {1, std::nullopt, 0};
    RemappedNamedRanges walk{reference, positions};
    std::vector<NamedRange> out;
    while (auto next = next_remapped_named_range(walk)) out.push_back(std::move(*next));
    const std::vector<NamedRange> expected = {named("Livro", "=1"), named("Primeira", "=2", 1),
                                              named("Terceira", "=4", 0), named("Alem", "=5", 7)};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace ondrel::sheets

#include "formula_fixture.hpp"

#include "core/hash/siphash.hpp"
#include "sheets/formula/estruturadas.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

SheetsTable table(std::string name, std::string range, std::vector<std::string> columns, bool header = true,
                  bool totals = false) {
    SheetsTable t;
    t.name = std::move(name);
    t.range = std::move(range);
    t.columns = std::move(columns);
    t.has_header_row = header;
    t.has_totals_row = totals;
    return t;
}

// Plan1: Vendas at B1:D10 (header row; Produto, Preço, Qtd) and Totais at F1:G5 (header and
// totals rows). Outra: another Vendas (the earlier sheet wins) and Cabecas, a table that is only
// a header row. O'Neil: Nomes at A1:A3.
Workbook tables_workbook() {
    Workbook wb = testing::workbook({{"Plan1", {}}, {"Outra", {}}, {"O'Neil", {}}});
    wb.sheets[0].tables.push_back(table("Vendas", "$B$1:$D$10", {"Produto", "Preço", "Qtd"}));
    wb.sheets[0].tables.push_back(table("T2", "F1:G5", {"A", "B"}, true, true));
    wb.sheets[0].tables.back().display_name = "Totais";
    wb.sheets[1].tables.push_back(table("Vendas", "A1:A2", {"X"}));
    wb.sheets[1].tables.push_back(table("Cabecas", "C1:D1", {"P", "Q"}));
    wb.sheets[2].tables.push_back(table("Nomes", "A1:A3", {"Nome"}, false));
    return wb;
}

TEST(StructuredRefs, RewritesReferencesToTables) {
    const Workbook wb = tables_workbook();
    const struct {
        const char* formula;
        const char* sheet;
        std::uint64_t row;
        std::uint64_t col;
        std::optional<std::string> out;
    } cases[] = {
        {"Vendas[Preço]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$C$2:$C$10"},
        {"vendas[ preço ]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$C$2:$C$10"},
        {"Vendas[#Cabeçalhos]+Vendas[#Headers]", "Plan1", kNoCurrentCell, kNoCurrentCell,
         "'Plan1'!$B$1:$D$1+'Plan1'!$B$1:$D$1"},
        {"Vendas[#Tudo]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$B$1:$D$10"},
        {"SOMA(Vendas)", "Plan1", kNoCurrentCell, kNoCurrentCell, "SOMA('Plan1'!$B$2:$D$10)"},
        {"Vendas[[#Headers],[Produto]:[Qtd]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$B$1:$D$1"},
        {"Vendas[[#Cabeçalhos];[Produto]:[Qtd]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$B$1:$D$1"},
        {"Vendas[[Qtd]:[Produto]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$B$2:$D$10"},
        {"Vendas[[#Headers][#Data][Qtd]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$D$1:$D$10"},
        {"Vendas[#Totais]", "Plan1", kNoCurrentCell, kNoCurrentCell, "#REF!"},
        {"Vendas[Inexistente]", "Plan1", kNoCurrentCell, kNoCurrentCell, "#REF!"},
        {"[@Preço]", "Plan1", 4, 2, "'Plan1'!$C$5"},
        {"[@[Produto]:[Qtd]]*2", "plan1", 4, 2, "'Plan1'!$B$5:$D$5*2"},
        {"[@]", "Plan1", 4, 2, "'Plan1'!$B$5:$D$5"},
        {"[@Preço]", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},
        {"[@Preço]", "Plan1", 0, 2, "#VALUE!"},
        {"Vendas[@Preço]", "Plan1", kNoCurrentCell, kNoCurrentCell, "#VALUE!"},
        {"Vendas[@Preço]", "Plan1", 0, 2, "#VALUE!"},
        {"Totais[#Totals]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$F$5:$G$5"},
        {"Totais[[#Data],[#Totals],[B]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$G$2:$G$5"},
        {"Totais[[#Headers],[#Totals]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$F$1:$G$5"},
        {"Totais[[#Headers],[#Data]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$F$1:$G$4"},
        {"T2[A]", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},  // the display name is the name
        {"Cabecas", "Plan1", kNoCurrentCell, kNoCurrentCell, "#REF!"},
        {"Cabecas[[#Headers],[#Data]]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Outra'!$C$1:$D$1"},
        {"Nomes[#Headers]", "Plan1", kNoCurrentCell, kNoCurrentCell, "#REF!"},
        {"Nomes[Nome]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'O''Neil'!$A$1:$A$3"},
        {"VendasTotal+Vendas(1)+Vendas!A1+Plan1!Vendas", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},
        {"\"Vendas[Preço]\"&'Vendas'!A1", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},
        {"[1]Plan1!A1+[Livro.xlsx]Plan1!A1", "Plan1", 4, 2, std::nullopt},
        {"Vendas[Preço]+SOMA([Qtd]", "Plan1", 4, 2, "'Plan1'!$C$2:$C$10+SOMA('Plan1'!$D$2:$D$10"},
        {"Vendas[Preço]+A1[", "Plan1", 4, 2, std::nullopt},
        {"Vendas[#Nada]", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},
        {"Vendas[[Preço]:[Qtd]:]", "Plan1", kNoCurrentCell, kNoCurrentCell, "'Plan1'!$C$2:$D$10"},
        {"Vendas[[Preço] x]", "Plan1", kNoCurrentCell, kNoCurrentCell, std::nullopt},
        {"Vendas[It''s]", "Plan1", kNoCurrentCell, kNoCurrentCell, "#REF!"},
        {"1+2", "Plan1", 4, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_structured_refs(c.formula, wb, c.sheet, c.row, c.col), c.out) << c.formula;
    }
    EXPECT_EQ(resolve_structured_refs("Vendas[Preço]", testing::workbook({{"Plan1", {}}}), "Plan1", 0, 0),
              std::nullopt);
}

TEST(StructuredRefs, SpecialItemsAndUnescaping) {
    const struct {
        const char* text;
        const char* kind;
    } items[] = {
        {"#Cabeçalhos", "headers"}, {"#CABEÇALHOS", "headers"}, {"  #Headers ", "headers"}, {"#Esta Linha", "this_row"},
        {"#THIS ROW", "this_row"},  {"#thisrow", "none"},        {"#Tudo", "all"},         {"#dado", "none"},
        {"#Dados", "data"},         {"#totals", "totals"},       {"#Totais", "totals"},     {"Headers", "none"},
    };
    for (const auto& c : items) {
        const auto item = special_item_kind(c.text);
        std::string kind = "none";
        if (item) {
            kind = item->all ? "all" : item->headers ? "headers" : item->data ? "data" : item->totals ? "totals" : "this_row";
        }
        EXPECT_EQ(kind, c.kind) << c.text;
    }
    EXPECT_EQ(unescape_item_text("It''s"), "It's");
    EXPECT_EQ(unescape_item_text("a'#b"), "a#b");
    EXPECT_EQ(unescape_item_text("a']b'"), "a]b");
}

TEST(StructuredRefs, FingerprintFollowsTableDefinitionsOnly) {
    const Workbook base = tables_workbook();
    const std::uint64_t fp = workbook_fingerprint(base.sheets);
    auto changed = [&](auto edit) {
        Workbook wb = tables_workbook();
        edit(wb);
        return workbook_fingerprint(wb.sheets) != fp;
    };
    EXPECT_FALSE(changed([](Workbook& wb) { wb.sheets[0].rows.make_mut().push_back(Row{}); }));
    EXPECT_FALSE(changed([](Workbook& wb) { wb.sheets.push_back(new_sheet("Vazia")); }));
    EXPECT_FALSE(changed([](Workbook& wb) { wb.sheets[0].tables[1].name = "Outro"; }));  // its display name counts
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].tables[1].display_name = "Outro"; }));
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].tables[0].name = "Vendas2"; }));
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].name = "Plan9"; }));
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].tables[0].has_totals_row = true; }));
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].tables[0].range = "B1:D11"; }));
    EXPECT_TRUE(changed([](Workbook& wb) { wb.sheets[0].tables[0].columns[2] = "Quantidade"; }));
    // Moving a table to the next sheet changes the sheet name hashed before it.
    EXPECT_TRUE(changed([](Workbook& wb) {
        wb.sheets[1].tables.insert(wb.sheets[1].tables.begin(), wb.sheets[0].tables.back());
        wb.sheets[0].tables.pop_back();
    }));
    // The empty message: SipHash-1-3 with zero keys of no bytes.
    EXPECT_EQ(workbook_fingerprint(testing::workbook({{"Plan1", {}}}).sheets), hash::siphash13(""));
}

TEST(StructuredRefs, ResolvedFormulasEvaluate) {
    Workbook wb = testing::workbook({{"Plan1", {{"Produto", "Preço"}, {"a", "2"}, {"b", "3"}}}});
    wb.sheets[0].tables.push_back(table("Vendas", "A1:B3", {"Produto", "Preço"}));
    const auto resolved = resolve_structured_refs("SOMA(Vendas[Preço])*Vendas[#Totais]", wb, "Plan1", kNoCurrentCell,
                                                  kNoCurrentCell);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(testing::show(testing::evaluate(wb, *resolved)), "#REF!");
    const auto sum = resolve_structured_refs("SOMA(Vendas[Preço])", wb, "Plan1", kNoCurrentCell, kNoCurrentCell);
    EXPECT_EQ(testing::show(testing::evaluate(wb, *sum)), "5");
}

}  // namespace
}  // namespace ondrel::sheets::formula

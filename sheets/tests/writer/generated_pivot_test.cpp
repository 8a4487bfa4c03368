// A pivot made in the application written without the pivot engine: its source data read from the
// current cells, the plain table definition, and the cache parts built from that data.
#include "sheets/writer/generated_pivot.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

Row pivot_row(std::vector<CellValue> values) {
    Row row;
    for (CellValue& v : values) row.cells.emplace_back(std::move(v));
    return row;
}

// "Dados": Região, Mês, Valor over three rows; "Minha planilha": a number and a boolean header.
Workbook pivot_workbook() {
    Workbook wb;
    wb.sheets.resize(3);
    wb.sheets[0].name = "Dados";
    wb.sheets[0].rows = RowList({
        pivot_row({CellValue::string("Região"), CellValue::string("Mês"), CellValue::string("Valor")}),
        pivot_row({CellValue::string("b"), CellValue::string("jan"), CellValue::number(10)}),
        pivot_row({CellValue::string("a"), CellValue::string("fev"), CellValue::number(2.5)}),
        pivot_row({CellValue::string("b"), CellValue::empty()}),
    });
    wb.sheets[1].name = "Minha planilha";
    wb.sheets[1].rows = RowList({pivot_row({}), pivot_row({CellValue::empty(), CellValue::number(2024), CellValue::boolean(true)})});
    wb.sheets[2].name = "Saida";
    return wb;
}

PivotTable pivot_over(std::string range) {
    PivotTable p;
    p.id = "Vendas & Custos";
    p.target_cell = "B3";
    p.source_range = std::move(range);
    return p;
}

TEST(GeneratedPivotSource, RangesSheetsAndItems) {
    const Workbook wb = pivot_workbook();
    PivotTable p = pivot_over("Dados!A1:C4");
    p.rows = {"Região", "Nada"};
    p.values = {"Total", "Sum of Valor"};
    const auto data = prepare_pivot_source(wb, 2, p);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->sheet, 0u);
    EXPECT_EQ(data->field_names, (std::vector<std::string>{"Região", "Mês", "Valor"}));
    EXPECT_EQ(data->data_rows, (std::vector<std::vector<std::string>>{{"b", "jan", "10"}, {"a", "fev", "2.5"}, {"b", "", ""}}));
    EXPECT_EQ(data->distinct_items, (std::vector<std::vector<std::string>>{{"a", "b"}, {"fev", "jan"}, {"10", "2.5"}}));
    EXPECT_EQ(data->row_fields, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(data->col_fields.empty());
    EXPECT_EQ(data->data_fields, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 1}}));

    struct Case {
        std::string range;
        std::size_t own_sheet;
        std::optional<std::size_t> sheet;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"'Minha planilha'!B2:C2", 2, 1, {"2024", "TRUE"}},
        {"minha planilha!b2", 0, 1, {"2024"}},   // letter case of the sheet and of the cell
        {"A1", 0, 0, {"Região"}},                 // the pivot's own sheet
        {" A1 : B1 ", 0, 0, {"Região", "Mês"}},
        {"$A$1:$C$4", 0, std::nullopt, {}},
        {"C4:A1", 0, std::nullopt, {}},
        {"Outra!A1:B2", 0, std::nullopt, {}},
        {"A0:B2", 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto got = prepare_pivot_source(wb, c.own_sheet, pivot_over(c.range));
        ASSERT_EQ(got.has_value(), c.sheet.has_value()) << c.range;
        if (got) {
            EXPECT_EQ(got->sheet, *c.sheet) << c.range;
            EXPECT_EQ(got->field_names, c.names) << c.range;
        }
    }
}

TEST(GeneratedPivotDefinition, FieldsAxesAndDataFields) {
    const Workbook wb = pivot_workbook();
    PivotTable p = pivot_over("Dados!A1:C4");
    p.rows = {"Região"};
    p.cols = {"Mês"};
    p.values = {"Count of Valor", "Max of Valor"};
    p.value_aggs = {PivotAgg::max};
    const auto data = prepare_pivot_source(wb, 0, p);
    ASSERT_TRUE(data);
    const std::string xml = generated_pivot_table_xml(p, *data, 7);
    EXPECT_NE(xml.find(R"( name="Vendas &amp; Custos" cacheId="7" )"), std::string::npos);
    EXPECT_NE(xml.find(R"(<location ref="B3" firstHeaderRow="0" firstDataRow="1" firstDataCol="1"/>)"), std::string::npos);
    const std::string body = xml.substr(xml.find("<pivotFields"));
    EXPECT_EQ(body,
              R"(<pivotFields count="3">)"
              R"(<pivotField axis="axisRow" showAll="0"><items count="1"><item t="default"/></items></pivotField>)"
              R"(<pivotField axis="axisCol" showAll="0"><items count="1"><item t="default"/></items></pivotField>)"
              R"(<pivotField dataField="1" showAll="0"/></pivotFields>)"
              R"(<rowFields count="1"><field x="0"/></rowFields><colFields count="1"><field x="1"/></colFields>)"
              R"(<dataFields count="2"><dataField name="Count of Valor" fld="2" subtotal="max" baseField="0" baseItem="0"/>)"
              R"(<dataField name="Max of Valor" fld="2" subtotal="sum" baseField="0" baseItem="0"/></dataFields>)"
              R"(<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" )"
              R"(showColStripes="0" showLastColumn="1"/></pivotTableDefinition>)");

    // Without rows, columns or values: only the fields, each a plain one.
    const PivotTable bare = pivot_over("Dados!A1:B4");
    const auto bare_data = prepare_pivot_source(wb, 0, bare);
    ASSERT_TRUE(bare_data);
    const std::string plain = generated_pivot_table_xml(bare, *bare_data, 1);
    EXPECT_NE(plain.find(R"(<pivotFields count="2"><pivotField showAll="0"/><pivotField showAll="0"/></pivotFields><pivotTableStyleInfo)"),
              std::string::npos);
}

TEST(GeneratedPivotCache, BuiltFromTheSourceData) {
    const Workbook wb = pivot_workbook();
    const PivotTable p = pivot_over("Dados!A1:C4");
    const auto data = prepare_pivot_source(wb, 2, p);
    ASSERT_TRUE(data);
    const GeneratedPivotCache cache = generated_pivot_cache(wb, p, *data);
    EXPECT_NE(cache.definition_xml.find(R"(recordCount="3">)"), std::string::npos);
    EXPECT_NE(cache.definition_xml.find(R"(<worksheetSource ref="A1:C4" sheet="Dados"/>)"), std::string::npos);
    EXPECT_NE(cache.definition_xml.find(R"(minValue="2.5" maxValue="10" count="2"><n v="10"/><n v="2.5"/>)"), std::string::npos);
    EXPECT_NE(cache.records_xml.find(R"(count="3"><r><x v="1"/><x v="1"/><x v="0"/></r>)"), std::string::npos);
    EXPECT_NE(cache.records_xml.find(R"(<r><x v="1"/><m/><m/></r></pivotCacheRecords>)"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::writer

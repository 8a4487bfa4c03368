// One workbook holding every record family with every field set, nested as the front end sends
// it: each sheet-level family (rules of all eight kinds, filters, sorts, validations, protection,
// print settings, charts, drawings, sparklines, tables, pivots, comments, row and column maps and
// formats) and each workbook-level one (names, scenarios, styles, formats, links, data tables,
// queries, previews, the SQLite origin, persons, properties). Written, read back from the text,
// from a parsed tree and from MessagePack, it comes back as the same workbook.
#include "sheets/model/workbook.hpp"
#include "sheets/tests/model/model_fixtures.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <string>

namespace ondrel::sheets::testing_serde {
namespace {

ConditionalFormatRule every_kind_rule(CfRuleKind kind, std::uint32_t priority) {
    return ConditionalFormatRule{"A1:A9", priority, std::move(kind), priority % 2 == 0};
}

Sheet every_family_sheet() {
    Sheet s;
    s.name = "Vendas";
    Cell formatted;
    formatted.value = CellValue::number(1.5);
    s.rows = RowList({Row{{formatted, Cell{}}}, Row{}});
    s.max_col = 2;
    s.merges = {MergeRange{0, 0, 0, 1}};
    const CfFormat format = every_cf_format_field();
    s.conditional_formats = {
        every_kind_rule(CfCellIs{CfOperator::between, "1", "10", format}, 1),
        every_kind_rule(CfColorScale{"FF0000", "00FF00", "0000FF", {CfvoType{}}}, 2),
        every_kind_rule(CfDuplicateValues{true, format}, 3),
        every_kind_rule(CfDataBar{}, 4),
        every_kind_rule(CfIconSetRule{}, 5),
        every_kind_rule(CfTopN{10, true, true, 3}, 6),
        every_kind_rule(CfAboveAverage{false, true, 1, format}, 7),
        every_kind_rule(CfExpression{"A1>0", 2, format}, 8),
    };
    s.auto_filter = AutoFilter{"A1:C10", {every_column_field()}, "", std::vector<std::uint32_t>{2}, std::nullopt};
    s.sort_state = SortState{"A2:C10", {SortCondition{"B2:B10", true}}};
    s.charts = {every_chart_field()};
    s.data_validations = {every_validation_field()};
    s.protection = SheetProtection{true, false, false, "83AF", "SHA-512", "c2FsdA==", "aGFzaA==", 0, every_flag()};
    s.page_setup = every_setting();
    s.frozen_pane = FrozenPane{1, 2};
    s.show_gridlines = false;
    s.active_cell = "B2";
    s.column_widths = {{0, 12.5}, {3, 8.0}};
    s.row_heights = {{1, 20.25}};
    s.default_row_height = 15.0;
    s.cell_comments = {CellComment{4, 2, "Revisar", "Ana", std::nullopt}};
    s.threaded_comments = {ThreadedComment{"{B1}", 9, 3, "{A1}", "{P1}", "Bruno", "2026-12-17T10:20:30.45", "Feito.", true, false}};
    s.sparklines = {Sparkline{"Dados!A1:F1", "G1", SparkKind::win_loss}};
    s.column_outline_levels = {{1, 2}};
    s.row_outline_levels = {{4, 1}};
    s.column_collapsed = {{1, true}};
    s.row_collapsed = {{4, false}};
    s.column_hidden = {{2, true}};
    s.row_hidden = {{7, true}};
    s.column_formats = {ColumnFormatRange{2, 70000, every_format_field()}};
    CellFormat bordered;
    bordered.borders = every_border_field();
    s.row_formats = {{5, bordered}};
    PivotTable pivot;
    pivot.id = "1";
    pivot.name = "Tabela dinâmica1";
    pivot.source_range = "Dados!A1:D50";
    pivot.target_cell = "F3";
    pivot.rows = {"Região"};
    pivot.values = {"Valor"};
    pivot.value_aggs = {PivotAgg::sum};
    pivot.refresh_layout = every_refresh_layout_field();
    pivot.model = every_model_field();
    pivot.layout = every_layout_field();
    s.pivot_tables = {pivot};
    s.tables = {SheetsTable{"Tabela1", "Vendas", "A1:C10", {"Região", "Mês", "Total"},
                            TableStyleInfo{"TableStyleMedium2", true, false, true, false}, true, false, {}, {}}};
    s.visibility = SheetVisibility::hidden;
    s.tab_color = "FF0000";
    s.zoom = 85;
    s.drawing_objects = {every_drawing_field()};
    s.rows_loaded = true;
    s.source_name = "Vendas";
    return s;
}

Workbook every_family_workbook() {
    Workbook w;
    w.sheets = {every_family_sheet(), Sheet{}};
    w.sheets[1].name = "Vazia";
    w.date1904 = true;
    w.named_ranges = make_named_ranges({NamedRange{"Total", "=Vendas!$A$1", 0, true, ""}, NamedRange{"Taxa", "0.1", std::nullopt, false, ""}});
    w.scenarios = {Scenario{"Alta", {ScenarioCell{"B2", "42"}}}};
    w.protection = WorkbookProtection{};
    w.calc = CalcProperties{true, 50, 0.01, CalcMode::manual, true, false};
    w.cell_formats = {every_format_field()};
    w.default_font = DefaultFont{"Calibri", 11.0};
    w.core_properties = ooxml::CorePropertiesEdit{"Relatório", "Ana", "Vendas", "mensal", "Totais"};
    w.external_links = {every_link_field()};
    w.data_tables = {DataTable{"Vendas", "B2:E9", true, false, "A1", "A2", false, true}};
    w.unread_sheets = {"Vazia"};
    w.consultas = {ConsultaSalva{"q1", "Vendas", "select 1", "Vendas", "A1", "ontem", 10, 2,
                                 {FonteDaConsulta{"v", TipoDaFonte::csv, "v.csv", "/d/v.csv"}},
                                 OrigemDeBanco{"postgres", "db", 5432, "loja", "ana", std::nullopt, false}}};
    w.previas_de_dados = {PreviaDeDados{"Vazia", "/c/q.db", 1000}};
    w.origem_sqlite = OrigemSqlite{"/d/b.db", {TabelaDoSqlite{"Vazia", "vazia", false, true,
                                                              {ColunaDoSqlite{"id", "INTEGER", TipoDaColuna::inteiro, 1, std::nullopt}},
                                                              SomenteLeitura::sem_chave(), 0, std::nullopt}}};
    w.active_sheet = 1;
    CellStyleDef style;
    style.name = "Título 1";
    style.format = every_format_field();
    w.cell_styles = {style};
    w.persons = {Person{"{P1}", "Ana Lima", "ana@x", "AD"}};
    return w;
}

TEST(WholeWorkbook, EveryFamilyComesBackTheSameThroughEveryPath) {
    const Workbook workbook = every_family_workbook();
    const std::string text = serde::to_json(workbook);

    const auto from_text = serde::from_json_text<Workbook>(text);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
    EXPECT_EQ(*from_text, workbook);
    EXPECT_EQ(from_tree<Workbook>(text), text);

    const auto bytes = serde::to_msgpack(workbook);
    const auto from_bytes = serde::from_msgpack<Workbook>(bytes);
    ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
    EXPECT_EQ(*from_bytes, workbook);
    EXPECT_EQ(serde::to_json(*from_bytes), text);
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

// The workbook record and the records only the workbook holds (named ranges, scenarios, the
// calculation properties, the default font), the preview of a progressive open and the answer of
// a cell window in JSON: golden texts written from the key tables, then the edge cases of each
// record as one table.
#include "sheets/api/cell_window.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

constexpr const char* kDefaultCalc = R"("calc":{"iterate":false,"iterate_count":100,"iterate_delta":0.001})";
const std::string kEmptyWorkbook = std::string(R"({"sheets":[],)") + kDefaultCalc + "}";

Workbook every_workbook_key() {
    Workbook w;
    Sheet plan1;
    plan1.name = "Plan1";
    plan1.rows_loaded = true;
    w.sheets = {plan1};
    w.date1904 = true;
    w.accept_row_truncation = true;
    w.named_ranges = make_named_ranges({NamedRange{"Total", "=Plan1!$A$1", 0, true, R"(comment="x")"}});
    w.scenarios = {Scenario{"Alta", {ScenarioCell{"B2", "42"}}}};
    w.protection = WorkbookProtection{};
    w.calc = CalcProperties{true, 7, 0.5, CalcMode::auto_no_table, false, true};
    w.cell_formats = {made<CellFormat>([](CellFormat& f) { f.bold = true; })};
    w.default_font = DefaultFont{"Calibri", 11.0};
    w.core_properties = ooxml::CorePropertiesEdit{"Título", "Ana", std::nullopt, "", std::nullopt};
    w.external_links = {ExternalLink{}};
    w.data_tables = {DataTable{}};
    w.unread_sheets = {"Plan2"};
    w.consultas = {ConsultaSalva{"q1", "Vendas", "select 1", "Plan1", "A1", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt}};
    w.previas_de_dados = {PreviaDeDados{"Dados", "/c/q.db", 0}};
    w.origem_sqlite = OrigemSqlite{"/d/banco.sqlite", {}};
    w.active_sheet = 0;
    w.cell_styles = {CellStyleDef{}};
    w.persons = {Person{}};
    w.workbook_xml_raw = "<definedNames/>";
    return w;
}

const std::string kEveryWorkbookKey =
    std::string(R"({"sheets":[{"name":"Plan1","rows":[],"max_col":0,"rows_loaded":true}],"date1904":true,)") +
    R"("accept_row_truncation":true,)" +
    R"("named_ranges":[{"name":"Total","range":"=Plan1!$A$1","local_sheet_id":0,"hidden":true,"extra_attrs_xml":"comment=\"x\""}],)" +
    R"("scenarios":[{"name":"Alta","changing_cells":[{"cell_ref":"B2","value":"42"}]}],"protection":{},)" +
    R"("calc":{"iterate":true,"iterate_count":7,"iterate_delta":0.5,"calc_mode":"auto_no_table","full_calc_on_load":false,"calc_on_save":true},)" +
    R"("cell_formats":[{"bold":true}],"default_font":{"font_family":"Calibri","font_size":11.0},)" +
    R"("core_properties":{"title":"Título","creator":"Ana","keywords":""},"external_links":[{"index":0}],)" +
    R"("data_tables":[{"sheet":"","range":"","r1":""}],"unread_sheets":["Plan2"],)" +
    R"("consultas":[{"id":"q1","nome":"Vendas","sql":"select 1","aba":"Plan1","celula":"A1"}],)" +
    R"("previas_de_dados":[{"aba":"Dados","base":"/c/q.db","total_de_linhas":0}],)" +
    R"("origem_sqlite":{"caminho":"/d/banco.sqlite","tabelas":[]},"active_sheet":0,)" +
    R"("cell_styles":[{"name":"","xf_id":0,"format":{}}],"persons":[{"id":"","display_name":""}]})";

SheetWindow first_window() {
    Sheet sheet;
    sheet.name = "Plan1";
    sheet.rows = RowList({Row{{Cell{}}}});
    sheet.max_col = 1;
    sheet.column_widths = {{0, 9.5}};
    sheet.row_hidden = {{0, true}};
    SheetWindow w = read_cell_window(sheet, 0, 0, 10, 10);
    w.data_tables = std::vector<DataTable>{};
    Sheet structures = sheet;
    structures.rows = RowList();
    w.sheet_structures = structures;
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    WorkbookRecords, Goldens,
    testing::Values(
        golden_json<Workbook>("Workbook, defaults: sheets and calc alone", [] { return Workbook{}; }, kEmptyWorkbook),
        golden_json<Workbook>("Workbook, every key in table order; the raw names stay behind", every_workbook_key,
                              kEveryWorkbookKey),
        golden_json<NamedRange>("NamedRange, defaults", [] { return NamedRange{}; }, R"({"name":"","range":""})"),
        golden_json<NamedRange>("NamedRange, local to sheet 0 and empty attributes",
                                [] { return NamedRange{"X", "A1", 0, false, ""}; },
                                R"({"name":"X","range":"A1","local_sheet_id":0})"),
        golden_json<Scenario>("Scenario, no changing cells", [] { return Scenario{"Base", {}}; },
                              R"({"name":"Base","changing_cells":[]})"),
        golden_json<CalcProperties>("CalcProperties, defaults", [] { return CalcProperties{}; },
                                    R"({"iterate":false,"iterate_count":100,"iterate_delta":0.001})"),
        golden_json<DefaultFont>("DefaultFont, nothing set", [] { return DefaultFont{}; }, "{}"),
        golden_json<WorkbookPreview>(
            "WorkbookPreview, every key always",
            [] { return WorkbookPreview{Workbook{}, 2, 4294967295u, 3}; },
            std::string(R"({"workbook":)") + kEmptyWorkbook +
                R"(,"preview_sheet":2,"preview_total_rows":4294967295,"named_ranges_cortados":3})"),
        golden_json<SheetWindow>("SheetWindow, a later window: empty lists and absent members left out",
                                 [] { return SheetWindow{}; }, R"({"row0":0,"rows":[],"total_rows":0,"max_col":0})"),
        golden_json<SheetWindow>(
            "SheetWindow, the first window carries the sheet's structures", first_window,
            R"({"row0":0,"rows":[{"cells":[{"value":{"type":"empty"}}]}],"total_rows":1,"max_col":1,)"
            R"("column_width_ranges":[{"first":0,"last":0,"size":9.5}],"hidden_row_ranges":[{"first":0,"last":0}],)"
            R"("data_tables":[],"sheet_structures":{"name":"Plan1","rows":[],"max_col":1,"column_widths":{"0":9.5},)"
            R"("row_hidden":{"0":true}}})")));

std::string workbook_with(const std::string& entry) { return R"({"sheets":[],)" + entry + "}"; }
// Written back with the default calc: an entry of a key that comes before `calc`, and after it.
std::string written_with(const std::string& entry) {
    return R"({"sheets":[],)" + entry + "," + kDefaultCalc + "}";
}
std::string written_after_calc(const std::string& entry) {
    return R"({"sheets":[],)" + std::string(kDefaultCalc) + "," + entry + "}";
}
std::string calc_read(const std::string& calc) { return workbook_with(R"("calc":)" + calc); }
std::string calc_written(const std::string& calc) { return R"({"sheets":[],"calc":)" + calc + "}"; }

using Names = std::vector<NamedRange>;
using ScenarioCells = std::vector<ScenarioCell>;

INSTANTIATE_TEST_SUITE_P(
    WorkbookJson, Reads,
    testing::Values(
        Case{"sheets alone", from_tree<Workbook>, R"({"sheets":[]})", kEmptyWorkbook},
        Case{"an array holding one empty list", from_tree<Workbook>, "[[]]", kEmptyWorkbook},
        Case{"empty object", from_tree<Workbook>, "{}", "missing field `sheets`"},
        Case{"empty array", from_tree<Workbook>, "[]", "invalid length 0, expected struct Workbook with 19 elements"},
        Case{"array of 20", from_tree<Workbook>,
             R"([[],false,false,[],[],null,{},[],null,null,[],[],[],[],[],null,null,[],[],1])",
             "invalid length 20, expected fewer elements in array"},
        Case{"as a number", from_tree<Workbook>, "3", "invalid type: integer `3`, expected struct Workbook"},
        Case{"Sheets beside sheets is ignored", from_tree<Workbook>, R"({"Sheets":5,"sheets":[]})", kEmptyWorkbook},
        Case{"Sheets instead of sheets", from_tree<Workbook>, R"({"Sheets":[]})", "missing field `sheets`"},
        Case{"calc and sheets both wrong: calc sorts first", from_tree<Workbook>, R"({"sheets":1,"calc":1})",
             "invalid type: integer `1`, expected struct CalcProperties"},
        Case{"a wrong calc and no sheets: the wrong value", from_tree<Workbook>, R"({"calc":true})",
             "invalid type: boolean `true`, expected struct CalcProperties"},
        Case{"calc null", from_tree<Workbook>, calc_read("null"), "invalid type: null, expected struct CalcProperties"},
        Case{"date1904 true", from_tree<Workbook>, workbook_with(R"("date1904":true)"), written_with(R"("date1904":true)")},
        Case{"date1904 false", from_tree<Workbook>, workbook_with(R"("date1904":false)"), kEmptyWorkbook},
        Case{"date1904 null", from_tree<Workbook>, workbook_with(R"("date1904":null)"),
             "invalid type: null, expected a boolean"},
        Case{"named_ranges null", from_tree<Workbook>, workbook_with(R"("named_ranges":null)"),
             "invalid type: null, expected a sequence"},
        Case{"empty lists left out", from_tree<Workbook>,
             workbook_with(R"("named_ranges":[],"consultas":[],"unread_sheets":[],"persons":[])"), kEmptyWorkbook},
        Case{"the optional records null", from_tree<Workbook>,
             workbook_with(R"("protection":null,"default_font":null,"core_properties":null,"origem_sqlite":null,"active_sheet":null)"),
             kEmptyWorkbook},
        Case{"active_sheet 2.0", from_tree<Workbook>, workbook_with(R"("active_sheet":2.0)"),
             "invalid type: floating point `2.0`, expected usize"},
        Case{"active_sheet -1", from_tree<Workbook>, workbook_with(R"("active_sheet":-1)"),
             "invalid value: integer `-1`, expected usize"},
        Case{"core_properties in array form", from_tree<Workbook>, workbook_with(R"("core_properties":["T",null,"S"])"),
             written_after_calc(R"("core_properties":{"title":"T","subject":"S"})")},
        Case{"core_properties as text", from_tree<Workbook>, workbook_with(R"("core_properties":"T")"),
             "invalid type: string \"T\", expected struct CorePropertiesEdit"},
        Case{"a sheet of two elements", from_tree<Workbook>, R"({"sheets":[["Plan1",[]]]})",
             "invalid length 2, expected struct Sheet with 36 elements"},
        // Calculation properties.
        Case{"calc {}", from_tree<Workbook>, calc_read("{}"), kEmptyWorkbook},
        Case{"calc []", from_tree<Workbook>, calc_read("[]"), kEmptyWorkbook},
        Case{"calc of a short array", from_tree<Workbook>, calc_read("[true,50]"),
             calc_written(R"({"iterate":true,"iterate_count":50,"iterate_delta":0.001})")},
        Case{"iterate_delta integer", from_tree<Workbook>, calc_read(R"({"iterate_delta":1})"),
             calc_written(R"({"iterate":false,"iterate_count":100,"iterate_delta":1.0})")},
        Case{"iterate_count 1.5", from_tree<Workbook>, calc_read(R"({"iterate_count":1.5})"),
             "invalid type: floating point `1.5`, expected u32"},
        Case{"iterate_count 4294967296", from_tree<Workbook>, calc_read(R"({"iterate_count":4294967296})"),
             "invalid value: integer `4294967296`, expected u32"},
        Case{"calc_mode autoNoTable", from_tree<Workbook>, calc_read(R"({"calc_mode":"autoNoTable"})"),
             "unknown variant `autoNoTable`, expected one of `auto`, `auto_no_table`, `manual`"},
        Case{"calc_mode Auto", from_tree<Workbook>, calc_read(R"({"calc_mode":"Auto"})"),
             "unknown variant `Auto`, expected one of `auto`, `auto_no_table`, `manual`"},
        Case{"calc_mode as a one-key object", from_tree<Workbook>, calc_read(R"({"calc_mode":{"manual":null}})"),
             calc_written(R"({"iterate":false,"iterate_count":100,"iterate_delta":0.001,"calc_mode":"manual"})")},
        Case{"calc_mode with a payload", from_tree<Workbook>, calc_read(R"({"calc_mode":{"manual":1}})"),
             "invalid type: integer `1`, expected unit"},
        Case{"calc_mode {}", from_tree<Workbook>, calc_read(R"({"calc_mode":{}})"),
             "invalid value: map, expected map with a single key"},
        Case{"calc_mode 5", from_tree<Workbook>, calc_read(R"({"calc_mode":5})"),
             "invalid type: integer `5`, expected string or map"},
        Case{"calc_mode null", from_tree<Workbook>, calc_read(R"({"calc_mode":null})"), kEmptyWorkbook},
        Case{"full_calc_on_load 1", from_tree<Workbook>, calc_read(R"({"full_calc_on_load":1})"),
             "invalid type: integer `1`, expected a boolean"},
        Case{"iterate null", from_tree<Workbook>, calc_read(R"({"iterate":null})"),
             "invalid type: null, expected a boolean"},
        Case{"calc of seven", from_tree<Workbook>, calc_read(R"([true,50,0.01,"manual",null,true,0])"),
             "invalid length 7, expected fewer elements in array"},
        Case{"iterate_delta null reads as NaN and is written null again", from_tree<Workbook>,
             calc_read(R"({"iterate_delta":null})"),
             calc_written(R"({"iterate":false,"iterate_count":100,"iterate_delta":null})")},
        // Default font.
        Case{"default_font {}", from_tree<Workbook>, workbook_with(R"("default_font":{})"),
             written_after_calc(R"("default_font":{})")},
        Case{"default_font []", from_tree<Workbook>, workbook_with(R"("default_font":[])"),
             written_after_calc(R"("default_font":{})")},
        Case{"default_font family alone", from_tree<Workbook>, workbook_with(R"("default_font":["Calibri"])"),
             written_after_calc(R"("default_font":{"font_family":"Calibri"})")},
        Case{"font_size true", from_tree<Workbook>, workbook_with(R"("default_font":{"font_size":true})"),
             "invalid type: boolean `true`, expected f64"},
        Case{"default_font of three", from_tree<Workbook>, workbook_with(R"("default_font":["A",1,2])"),
             "invalid length 3, expected fewer elements in array"},
        // Named ranges.
        Case{"a name and a range", from_tree<Names>, R"([{"name":"Total","range":"A1"}])",
             R"([{"name":"Total","range":"A1"}])"},
        Case{"a name alone in array form", from_tree<Names>, R"([["Total"]])",
             "invalid length 1, expected struct NamedRange with 5 elements"},
        Case{"empty array name", from_tree<Names>, "[[]]", "invalid length 0, expected struct NamedRange with 5 elements"},
        Case{"array of four", from_tree<Names>, R"([["X","A1",null,true]])", R"([{"name":"X","range":"A1","hidden":true}])"},
        Case{"array of six", from_tree<Names>, R"([["X","A1",null,true,"",1]])",
             "invalid length 6, expected fewer elements in array"},
        Case{"without name", from_tree<Names>, R"([{"range":"A1"}])", "missing field `name`"},
        Case{"without range", from_tree<Names>, R"([{"name":"X"}])", "missing field `range`"},
        Case{"extra_attrs_xml null", from_tree<Names>, R"([{"name":"X","range":"A1","extra_attrs_xml":null}])",
             "invalid type: null, expected a string"},
        Case{"a null element", from_tree<Names>, "[null]", "invalid type: null, expected struct NamedRange"},
        Case{"the list null", from_tree<Names>, "null", "invalid type: null, expected a sequence"},
        Case{"local_sheet_id -1", from_tree<Names>, R"([{"name":"X","range":"A1","local_sheet_id":-1}])",
             "invalid value: integer `-1`, expected u32"},
        // Scenarios and their cells.
        Case{"scenario without changing_cells", from_tree<Scenario>, R"({"name":"Alta"})",
             "missing field `changing_cells`"},
        Case{"scenario of three", from_tree<Scenario>, R"(["Alta",[],1])",
             "invalid length 3, expected fewer elements in array"},
        Case{"changing cells []", from_tree<ScenarioCells>, "[]", "[]"},
        Case{"changing cells null", from_tree<ScenarioCells>, "null", "invalid type: null, expected a sequence"},
        Case{"a number for a scenario value", from_tree<ScenarioCells>, R"([{"cell_ref":"B2","value":42}])",
             "invalid type: integer `42`, expected a string"},
        Case{"a null scenario value", from_tree<ScenarioCells>, R"([{"cell_ref":"B2","value":null}])",
             "invalid type: null, expected a string"},
        Case{"a scenario cell of one", from_tree<ScenarioCells>, R"([["B2"]])",
             "invalid length 1, expected struct ScenarioCell with 2 elements"},
        Case{"a scenario cell without cell_ref", from_tree<ScenarioCells>, R"([{"value":"1"}])",
             "missing field `cell_ref`"},
        Case{"a scenario cell as a number", from_tree<ScenarioCells>, "[1]",
             "invalid type: integer `1`, expected struct ScenarioCell"},
        Case{"a scenario cell of three", from_tree<ScenarioCells>, R"([["B2","1",2]])",
             "invalid length 3, expected fewer elements in array"}));

// Reading builds a new, unshared name list; equal workbooks compare equal whichever list they hold.
TEST(WorkbookRecord, NamedRangesReadIntoTheirOwnList) {
    const Workbook empty;
    const auto read = serde::from_json_text<Workbook>(R"({"sheets":[],"named_ranges":[{"name":"A","range":"B1"}]})");
    ASSERT_TRUE(read.has_value()) << read.error().message();
    ASSERT_EQ(read->named_ranges->size(), 1u);
    EXPECT_NE(read->named_ranges, empty.named_ranges);
    const Workbook copy = *read;
    EXPECT_EQ(copy, *read);
}

// A non-finite iteration delta the back end wrote comes back to it as NaN.
TEST(WorkbookRecord, NonFiniteIterateDeltaRoundTrips) {
    Workbook w;
    w.calc.iterate_delta = std::numeric_limits<double>::infinity();
    const std::string text = serde::to_json(w);
    EXPECT_EQ(text, R"({"sheets":[],"calc":{"iterate":false,"iterate_count":100,"iterate_delta":null}})");
    const auto back = serde::from_json_text<Workbook>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_TRUE(std::isnan(back->calc.iterate_delta));
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

// The worksheet record in JSON: the all-defaults and every-key golden texts written from the key
// table, then the edge cases of the record as one table (object and array forms, null, ranges,
// visibility, the index maps, unknown keys and the order of errors).
#include "sheets/model/sheet.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

constexpr const char* kSheetZeroPosition =
    R"({"from_col":0,"from_row":0,"to_col":0,"to_row":0,"from_col_off":0,"from_row_off":0,"to_col_off":0,"to_row_off":0})";

// A sheet with every key set, each nested record at its simplest, and the raw blocks filled
// (they must not travel).
Sheet every_sheet_key() {
    Sheet s;
    s.name = "Vendas";
    s.rows = RowList({Row{}, Row{{Cell{}}}});
    s.max_col = 18446744073709551615u;
    s.merges = {MergeRange{0, 0, 1, 2}};
    s.conditional_formats = {ConditionalFormatRule{}};
    s.auto_filter = AutoFilter{};
    s.sort_state = SortState{};
    s.charts = {SheetsChart{}};
    s.data_validations = {DataValidation{}};
    s.protection = SheetProtection{};
    s.page_setup = PageSetup{};
    s.frozen_pane = FrozenPane{};
    s.show_gridlines = false;
    s.active_cell = "";
    s.column_widths = {{3, 12.5}};
    s.row_heights = {{0, 15.0}};
    s.default_row_height = 15.75;
    s.cell_comments = {CellComment{}};
    s.threaded_comments = {ThreadedComment{}};
    s.sparklines = {Sparkline{}};
    s.column_outline_levels = {{1, 2}};
    s.row_outline_levels = {{4, 1}};
    s.column_collapsed = {{1, true}};
    s.row_collapsed = {{4, false}};
    s.column_hidden = {{2, true}};
    s.row_hidden = {{7, true}};
    s.column_formats = {ColumnFormatRange{}};
    s.row_formats = {{5, CellFormat{}}};
    s.pivot_tables = {PivotTable{}};
    s.tables = {SheetsTable{}};
    s.visibility = SheetVisibility::very_hidden;
    s.tab_color = "FF0000";
    s.zoom = 0;
    s.drawing_objects = {SheetDrawingObject{}};
    s.rows_loaded = true;
    s.source_name = "[copia]Vendas";
    s.print_setup_raw = "<pageSetup/>";
    s.scenarios_raw = "<scenarios/>";
    s.data_validations_raw = "<dataValidations/>";
    s.worksheet_ext_lst_raw = "<extLst/>";
    s.ignored_errors_raw = "<ignoredErrors/>";
    return s;
}

const std::string kEverySheetKey =
    std::string(R"({"name":"Vendas","rows":[{"cells":[]},{"cells":[{"value":{"type":"empty"}}]}],"max_col":18446744073709551615,)") +
    R"("merges":[{"start_row":0,"start_col":0,"end_row":1,"end_col":2}],)" +
    R"("conditional_formats":[{"range":"","priority":0,"kind":{"type":"cell_is","operator":"greater_than","formula1":""}}],)" +
    R"("auto_filter":{"range":"","filter_columns":[]},"sort_state":{"range":""},)" +
    R"("charts":[{"id":"","chart_type":"other","position":)" + kSheetZeroPosition + R"(,"chart_xml_raw":""}],)" +
    R"("data_validations":[{"type":"","sqref":"","allow_blank":true,"show_input_message":false,"show_error_alert":false}],)" +
    R"("protection":{"sheet":false,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true},)" +
    R"("page_setup":{},"frozen_pane":{"x_split":0,"y_split":0},"show_gridlines":false,"active_cell":"",)" +
    R"("column_widths":{"3":12.5},"row_heights":{"0":15.0},"default_row_height":15.75,)" +
    R"("cell_comments":[{"row":0,"col":0,"text":"","author":""}],)" +
    R"("threaded_comments":[{"id":"","row":0,"col":0,"person_id":"","author":"","text":""}],)" +
    R"("sparklines":[{"range":"","location":"","kind":"line"}],)" +
    R"("column_outline_levels":{"1":2},"row_outline_levels":{"4":1},"column_collapsed":{"1":true},)" +
    R"("row_collapsed":{"4":false},"column_hidden":{"2":true},"row_hidden":{"7":true},)" +
    R"("column_formats":[{"first":0,"last":0,"format":{}}],"row_formats":{"5":{}},)" +
    R"("pivot_tables":[{"id":"","source_range":"","target_cell":""}],"tables":[{"has_header_row":true}],)" +
    R"("visibility":"veryHidden","tab_color":"FF0000","zoom":0,)" +
    R"("drawing_objects":[{"id":"","kind":"image","anchor_kind":"two_cell","position":)" + kSheetZeroPosition +
    R"(,"ext_cx":0,"ext_cy":0,"pos_x":0,"pos_y":0}],"rows_loaded":true,"source_name":"[copia]Vendas"})";

INSTANTIATE_TEST_SUITE_P(
    SheetRecord, Goldens,
    testing::Values(
        golden_json<Sheet>("Sheet, defaults", [] { return Sheet{}; }, R"({"name":"","rows":[],"max_col":0})"),
        golden_json<Sheet>("Sheet, every key in table order; the raw blocks stay behind", every_sheet_key,
                           kEverySheetKey),
        golden_json<Sheet>("Sheet, rows loaded", [] { return made<Sheet>([](Sheet& s) { s.name = "Plan1"; s.rows_loaded = true; }); },
                           R"({"name":"Plan1","rows":[],"max_col":0,"rows_loaded":true})")));

constexpr const char* kPlan1Sheet = R"({"name":"Plan1","rows":[],"max_col":0})";

// An object with the required keys and one more entry.
std::string plan1_with(const std::string& entry) {
    return R"({"name":"Plan1","rows":[],"max_col":0,)" + entry + "}";
}

// The 36 fields in array form at their empty values, and one element more.
constexpr const char* kSheetArrayOf37 =
    R"(["Plan1",[],0,[],[],null,null,[],[],null,null,null,null,null,{},{},null,[],[],[],{},{},{},{},{},{},)"
    R"([],{},[],[],"visible",null,null,[],false,null,1])";

using Sheets = std::vector<Sheet>;

INSTANTIATE_TEST_SUITE_P(
    SheetJson, Reads,
    testing::Values(
        Case{"the three required keys", from_tree<Sheet>, kPlan1Sheet, kPlan1Sheet},
        Case{"array of the three required values", from_tree<Sheet>, R"(["Plan1",[],0])", kPlan1Sheet},
        Case{"array of two", from_tree<Sheet>, R"(["Plan1",[]])", "invalid length 2, expected struct Sheet with 36 elements"},
        Case{"empty array", from_tree<Sheet>, "[]", "invalid length 0, expected struct Sheet with 36 elements"},
        Case{"array of all 36 at their empty values", from_tree<Sheet>,
             std::string(kSheetArrayOf37).replace(std::string(kSheetArrayOf37).rfind(",1]"), 3, "]"), kPlan1Sheet},
        Case{"array of 37", from_tree<Sheet>, kSheetArrayOf37, "invalid length 37, expected fewer elements in array"},
        Case{"as a string", from_tree<Sheet>, R"("Plan1")", "invalid type: string \"Plan1\", expected struct Sheet"},
        Case{"as null", from_tree<Sheet>, "null", "invalid type: null, expected struct Sheet"},
        Case{"without max_col", from_tree<Sheet>, R"({"name":"Plan1","rows":[]})", "missing field `max_col`"},
        Case{"without name and rows", from_tree<Sheet>, R"({"max_col":0})", "missing field `name`"},
        Case{"Name in capitals is another key", from_tree<Sheet>, R"({"Name":"Plan1","rows":[],"max_col":0})",
             "missing field `name`"},
        Case{"unknown keys skipped, their values unread", from_tree<Sheet>, plan1_with(R"("futuro":{"x":[1,null]})"), kPlan1Sheet},
        Case{"zoom null", from_tree<Sheet>, plan1_with(R"("zoom":null)"), kPlan1Sheet},
        Case{"tab_color null", from_tree<Sheet>, plan1_with(R"("tab_color":null)"), kPlan1Sheet},
        Case{"auto_filter null", from_tree<Sheet>, plan1_with(R"("auto_filter":null)"), kPlan1Sheet},
        Case{"merges null", from_tree<Sheet>, plan1_with(R"("merges":null)"), "invalid type: null, expected a sequence"},
        Case{"column_widths null", from_tree<Sheet>, plan1_with(R"("column_widths":null)"),
             "invalid type: null, expected a map"},
        Case{"zoom 0 written back", from_tree<Sheet>, plan1_with(R"("zoom":0)"), plan1_with(R"("zoom":0)")},
        Case{"zoom 65536", from_tree<Sheet>, plan1_with(R"("zoom":65536)"), "invalid value: integer `65536`, expected u16"},
        Case{"zoom -1", from_tree<Sheet>, plan1_with(R"("zoom":-1)"), "invalid value: integer `-1`, expected u16"},
        Case{"zoom 1.5", from_tree<Sheet>, plan1_with(R"("zoom":1.5)"), "invalid type: floating point `1.5`, expected u16"},
        Case{"max_col -1", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":-1})",
             "invalid value: integer `-1`, expected usize"},
        Case{"max_col 3.0", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":3.0})",
             "invalid type: floating point `3.0`, expected usize"},
        Case{"default_row_height integer", from_tree<Sheet>, plan1_with(R"("default_row_height":15)"),
             plan1_with(R"("default_row_height":15.0)")},
        Case{"default_row_height null", from_tree<Sheet>, plan1_with(R"("default_row_height":null)"), kPlan1Sheet},
        Case{"visibility visible not written back", from_tree<Sheet>, plan1_with(R"("visibility":"visible")"), kPlan1Sheet},
        Case{"visibility Hidden", from_tree<Sheet>, plan1_with(R"("visibility":"Hidden")"),
             "unknown variant `Hidden`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"visibility as a one-key object", from_tree<Sheet>, plan1_with(R"("visibility":{"hidden":null})"),
             plan1_with(R"("visibility":"hidden")")},
        Case{"visibility with a payload", from_tree<Sheet>, plan1_with(R"("visibility":{"hidden":1})"),
             "invalid type: integer `1`, expected unit"},
        Case{"visibility as a number", from_tree<Sheet>, plan1_with(R"("visibility":2)"),
             "invalid type: integer `2`, expected string or map"},
        Case{"visibility as an object of two keys", from_tree<Sheet>, plan1_with(R"("visibility":{"a":null,"b":null})"),
             "invalid value: map, expected map with a single key"},
        Case{"rows_loaded false not written back", from_tree<Sheet>, plan1_with(R"("rows_loaded":false)"), kPlan1Sheet},
        Case{"rows_loaded null", from_tree<Sheet>, plan1_with(R"("rows_loaded":null)"),
             "invalid type: null, expected a boolean"},
        Case{"show_gridlines false written back", from_tree<Sheet>, plan1_with(R"("show_gridlines":false)"),
             plan1_with(R"("show_gridlines":false)")},
        Case{"column width of column 3", from_tree<Sheet>, plan1_with(R"("column_widths":{"3":12.5})"),
             plan1_with(R"("column_widths":{"3":12.5})")},
        Case{"column width keyed by a name", from_tree<Sheet>, plan1_with(R"("column_widths":{"C":12.5})"),
             "invalid value: expected key to be a number in quotes"},
        Case{"several bad keys: the first in byte order fails", from_tree<Sheet>,
             R"({"zoom":-1,"name":"P","rows":[],"max_col":0,"active_cell":5,"tab_color":true})",
             "invalid type: integer `5`, expected a string"},
        Case{"a bad value before a missing key", from_tree<Sheet>, R"({"name":"P","active_cell":5})",
             "invalid type: integer `5`, expected a string"},
        Case{"an error inside a nested record travels out unchanged", from_tree<Sheet>,
             plan1_with(R"("merges":[{"start_row":0}])"), "missing field `start_col`"},
        Case{"a list of sheets", from_tree<Sheets>, R"([["A",[],1],{"name":"B","rows":[{"cells":[]}],"max_col":2}])",
             R"([{"name":"A","rows":[],"max_col":1},{"name":"B","rows":[{"cells":[]}],"max_col":2}])"}));

// A non-finite default row height is written as null, which reads back as absent.
TEST(SheetRecord, NonFiniteDefaultRowHeightReadsBackAsAbsent) {
    Sheet s;
    s.name = "P";
    s.default_row_height = std::numeric_limits<double>::infinity();
    const std::string text = serde::to_json(s);
    EXPECT_EQ(text, R"({"name":"P","rows":[],"max_col":0,"default_row_height":null})");
    const auto back = serde::from_json_text<Sheet>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_FALSE(back->default_row_height.has_value());
}

// A read builds a new row list, shared by copies of the sheet made afterwards.
TEST(SheetRecord, ReadRowsAreOneFreshList) {
    const auto sheet = serde::from_json_text<Sheet>(R"({"name":"P","rows":[{"cells":[]},{"cells":[]}],"max_col":0})");
    ASSERT_TRUE(sheet.has_value()) << sheet.error().message();
    EXPECT_EQ(sheet->rows.size(), 2u);
    EXPECT_FALSE(sheet->rows.is_shared());
    const Sheet copy = *sheet;
    EXPECT_TRUE(copy.rows.same_list(sheet->rows));
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

// Pivot tables, their models, refresh layouts and layout snapshots, the source shapes, the update
// request with its captions and the computed answer in JSON: golden texts written from the key
// tables, the edge cases of each family as one table, and column-wise sources that must read as
// the same row-wise data.
#include "sheets/model/pivot.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using PivotTables = std::vector<PivotTable>;
using AxisItems = std::vector<PivotAxisItemSnapshot>;

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
PivotRefreshLayout every_refresh_layout_field() {
    return PivotRefreshLayout{"A3:C9", 4, 1, "Dados", "A1:D50", 2, 3,
                              {PivotRefreshDataField{3, PivotAgg::average}},
                              {PivotSlot::item, PivotSlot::grand},
                              {PivotColSlot{PivotSlot::all, 0}}};
}

namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
PivotModel every_model_field() {
    PivotModel m;
    m.fields = {"Região", "Produto", "Valor"};
    m.rows = {0};
    m.cols = {1};
    m.data = {PivotDataFieldModel{2, PivotAgg::max, "Máximo de Valor"}};
    m.pages = {PivotPageFieldModel{1, {"Café"}}};
    m.hidden = {PivotHiddenItemsModel{0, {"Sul"}}};
    m.compact = true;
    m.outline = true;
    m.no_subtotals = {0};
    m.order = {PivotHiddenItemsModel{0, {"Norte", "Sul"}}};
    return m;
}

namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
PivotLayoutSnapshot every_layout_field() {
    return PivotLayoutSnapshot{"A3:C9", 1, 2, 1, 2,
                               {PivotAxisItemSnapshot{"", 0, 0, {0}}, PivotAxisItemSnapshot{"grand", 0, 0, {}}},
                               {PivotAxisItemSnapshot{}},
                               {{"Norte", "Sul"}, {}}};
}

namespace {

constexpr const char* kEveryModelField =
    R"({"fields":["Região","Produto","Valor"],"rows":[0],"cols":[1],"data":[{"field":2,"agg":"max","name":"Máximo de Valor"}],)"
    R"("pages":[{"field":1,"selected":["Café"]}],"hidden":[{"field":0,"items":["Sul"]}],"compact":true,"outline":true,)"
    R"("no_subtotals":[0],"order":[{"field":0,"items":["Norte","Sul"]}]})";
constexpr const char* kEveryRefreshLayoutField =
    R"({"location":"A3:C9","first_data_row":4,"first_data_col":1,"source_sheet":"Dados","source_ref":"A1:D50",)"
    R"("row_field":2,"col_field":3,"data_fields":[{"field":3,"agg":"average"}],"rows":["item","grand"],)"
    R"("cols":[{"slot":"all","data":0}]})";
constexpr const char* kEveryLayoutField =
    R"({"location":"A3:C9","first_header_row":1,"first_data_row":2,"first_data_col":1,"page_rows":2,)"
    R"("row_items":[{"x":[0]},{"t":"grand"}],"col_items":[{}],"field_items":[["Norte","Sul"],[]]})";

INSTANTIATE_TEST_SUITE_P(
    Pivots, Goldens,
    testing::Values(
        golden_json<PivotTable>("PivotTable, defaults", [] { return PivotTable{}; },
                                R"({"id":"","source_range":"","target_cell":""})"),
        golden_json<PivotTable>(
            "PivotTable, every field; the parts read from a package stay behind",
            [] {
                PivotTable p;
                p.id = "1";
                p.name = "Tabela dinâmica1";
                p.source_range = "Dados!A1:D50";
                p.target_cell = "F3";
                p.rows = {"Região"};
                p.cols = {"Produto"};
                p.values = {"Valor", "Qtd"};
                p.value_aggs = {PivotAgg::sum, PivotAgg::count};
                p.created_in_app = true;
                p.refresh_layout = every_refresh_layout_field();
                p.refresh_blocker = PivotRefreshBlocker::olap;
                p.model = every_model_field();
                p.layout = every_layout_field();
                p.area = "F3:H9";
                p.raw_parts = PivotRawParts{{1}, {}, {}, {}, {}};
                p.kept_unread = true;
                return p;
            },
            std::string(R"({"id":"1","name":"Tabela dinâmica1","source_range":"Dados!A1:D50","target_cell":"F3",)"
                        R"("rows":["Região"],"cols":["Produto"],"values":["Valor","Qtd"],"value_aggs":["sum","count"],)"
                        R"("created_in_app":true,"refresh_layout":)") +
                kEveryRefreshLayoutField + R"(,"refresh_blocker":"olap","model":)" + kEveryModelField +
                R"(,"layout":)" + kEveryLayoutField + R"(,"area":"F3:H9"})"),
        golden_json<PivotRefreshLayout>(
            "PivotRefreshLayout, defaults", [] { return PivotRefreshLayout{}; },
            R"({"location":"","first_data_row":0,"first_data_col":0,"source_sheet":"","source_ref":"","row_field":0,)"
            R"("data_fields":[],"rows":[],"cols":[]})"),
        golden_json<PivotRefreshLayout>("PivotRefreshLayout, every field", every_refresh_layout_field,
                                        kEveryRefreshLayoutField),
        golden_json<PivotModel>("PivotModel, defaults", [] { return PivotModel{}; }, R"({"fields":[]})"),
        golden_json<PivotModel>("PivotModel, every field", every_model_field, kEveryModelField),
        golden_json<PivotDataFieldModel>("PivotDataFieldModel, defaults", [] { return PivotDataFieldModel{}; },
                                         R"({"field":0,"agg":"sum","name":""})"),
        golden_json<PivotPageFieldModel>("PivotPageFieldModel, defaults", [] { return PivotPageFieldModel{}; },
                                         R"({"field":0})"),
        golden_json<PivotHiddenItemsModel>("PivotHiddenItemsModel, defaults", [] { return PivotHiddenItemsModel{}; },
                                           R"({"field":0,"items":[]})"),
        golden_json<PivotColSlot>("PivotColSlot, defaults", [] { return PivotColSlot{}; }, R"({"slot":"item","data":0})"),
        golden_json<PivotRefreshDataField>("PivotRefreshDataField, defaults", [] { return PivotRefreshDataField{}; },
                                           R"({"field":0,"agg":"sum"})"),
        golden_json<PivotLayoutSnapshot>(
            "PivotLayoutSnapshot, defaults", [] { return PivotLayoutSnapshot{}; },
            R"({"location":"","first_header_row":0,"first_data_row":0,"first_data_col":0,"page_rows":0,)"
            R"("row_items":[],"col_items":[],"field_items":[]})"),
        golden_json<PivotLayoutSnapshot>("PivotLayoutSnapshot, every field", every_layout_field, kEveryLayoutField),
        golden_json<PivotAxisItemSnapshot>("PivotAxisItemSnapshot, defaults", [] { return PivotAxisItemSnapshot{}; },
                                           "{}"),
        golden_json<PivotAxisItemSnapshot>("PivotAxisItemSnapshot, every field",
                                           [] { return PivotAxisItemSnapshot{"default", 1, 2, {0, 3}}; },
                                           R"({"t":"default","r":1,"i":2,"x":[0,3]})"),
        golden_json<PivotCaptions>(
            "PivotCaptions, the defaults", [] { return default_pivot_captions(); },
            R"({"grand_total":"Total Geral","row_labels":"Rótulos de Linha","col_labels":"Rótulos de Coluna",)"
            R"j("values":"Valores","blank":"(vazio)","all":"(Tudo)","multiple":"(Vários itens)","total":"Total",)j"
            R"("subtotal":"{item} Total"})"),
        golden_json<PivotSource>(
            "PivotSource, row-wise",
            [] {
                return PivotSource{{"Região", "Valor"},
                                   {{CellValue::string("Norte"), CellValue::number(10)}, {CellValue::empty()}}};
            },
            R"({"headers":["Região","Valor"],"records":[[{"type":"string","value":"Norte"},{"type":"number","value":10.0}],)"
            R"([{"type":"empty"}]]})"),
        golden_json<PivotOutputCell>("PivotOutputCell, defaults", [] { return PivotOutputCell{}; },
                                     R"({"row":0,"col":0,"value":{"type":"empty"}})"),
        golden_json<PivotOutputCell>("PivotOutputCell, every field",
                                     [] { return PivotOutputCell{4, 5, CellValue::string("Total Geral"), true}; },
                                     R"({"row":4,"col":5,"value":{"type":"string","value":"Total Geral"},"bold":true})"),
        golden_json<PivotUpdateResult>(
            "PivotUpdateResult, every field",
            [] {
                return PivotUpdateResult{{PivotOutputCell{2, 0, CellValue::number(3), false}}, 4, 2,
                                         every_layout_field(), "A3"};
            },
            std::string(R"({"cells":[{"row":2,"col":0,"value":{"type":"number","value":3.0}}],"height":4,"width":2,)"
                        R"("layout":)") +
                kEveryLayoutField + R"(,"target_cell":"A3"})")));

const std::string kAggs = "expected one of `sum`, `count`, `average`, `max`, `min`";
const std::string kBlockers =
    "expected one of `source_not_range`, `calculated_field`, `grouped_field`, `page_fields`, `filters`, "
    "`calculated_items`, `show_data_as`, `unsupported_aggregation`, `multi_level_layout`, `layout_mismatch`, "
    "`source_missing`, `source_not_loaded`, `items_changed`, `not_refreshable`, `values_on_rows`, `olap`, "
    "`layout_option`";
constexpr const char* kThreeKeys = R"({"id":"1","source_range":"A1:B2","target_cell":"D1"})";

std::string pivot_with(const std::string& entries) {
    return std::string(R"({"id":"1","source_range":"A1:B2","target_cell":"D1",)") + entries + "}";
}

INSTANTIATE_TEST_SUITE_P(
    PivotTableJson, Reads,
    testing::Values(
        Case{"no pivots", from_tree<PivotTables>, "[]", "[]"},
        Case{"list as null", from_tree<PivotTables>, "null", "invalid type: null, expected a sequence"},
        Case{"the three required members alone", from_tree<PivotTable>, R"({"target_cell":"D1","id":"1","source_range":"A1:B2"})",
             kThreeKeys},
        Case{"name null, created_in_app false", from_tree<PivotTable>, pivot_with(R"("name":null,"created_in_app":false)"),
             kThreeKeys},
        Case{"created_in_app null", from_tree<PivotTable>, pivot_with(R"("created_in_app":null)"),
             "invalid type: null, expected a boolean"},
        Case{"without target_cell", from_tree<PivotTable>, R"({"id":"1","source_range":"A1:B2"})",
             "missing field `target_cell`"},
        Case{"array of four", from_tree<PivotTable>, R"(["1",null,"A1:B2","D1"])", kThreeKeys},
        Case{"array of three", from_tree<PivotTable>, R"(["1",null,"A1:B2"])",
             "invalid length 3, expected struct PivotTable with 14 elements"},
        Case{"array of fifteen", from_tree<PivotTable>,
             R"(["1",null,"A","D1",[],[],[],[],false,null,null,null,null,null,1])",
             "invalid length 15, expected fewer elements in array"},
        Case{"as text", from_tree<PivotTable>, R"("1")", "invalid type: string \"1\", expected struct PivotTable"},
        Case{"aggregations as text and as one-key object", from_tree<PivotTable>,
             pivot_with(R"("value_aggs":["sum",{"count":null}])"), pivot_with(R"("value_aggs":["sum","count"])")},
        Case{"aggregation object holding a number", from_tree<PivotTable>, pivot_with(R"("value_aggs":[{"count":1}])"),
             "invalid type: integer `1`, expected unit"},
        Case{"aggregation avg", from_tree<PivotTable>, pivot_with(R"("value_aggs":["avg"])"),
             "unknown variant `avg`, " + kAggs},
        Case{"aggregation with a capital", from_tree<PivotTable>, pivot_with(R"("value_aggs":["Sum"])"),
             "unknown variant `Sum`, " + kAggs},
        Case{"blocker as text", from_tree<PivotTable>, pivot_with(R"("refresh_blocker":"olap")"),
             pivot_with(R"("refresh_blocker":"olap")")},
        Case{"blocker as one-key object", from_tree<PivotTable>, pivot_with(R"("refresh_blocker":{"olap":null})"),
             pivot_with(R"("refresh_blocker":"olap")")},
        Case{"blocker null", from_tree<PivotTable>, pivot_with(R"("refresh_blocker":null)"), kThreeKeys},
        Case{"blocker in capitals", from_tree<PivotTable>, pivot_with(R"("refresh_blocker":"OLAP")"),
             "unknown variant `OLAP`, " + kBlockers},
        Case{"blocker object holding a number", from_tree<PivotTable>, pivot_with(R"("refresh_blocker":{"olap":1})"),
             "invalid type: integer `1`, expected unit"},
        Case{"layout as text", from_tree<PivotTable>, pivot_with(R"("layout":"A1")"),
             "invalid type: string \"A1\", expected struct PivotLayoutSnapshot"},
        Case{"model null", from_tree<PivotTable>, pivot_with(R"("model":null)"), kThreeKeys},
        Case{"refresh layout with col_field null and empty lists", from_tree<PivotRefreshLayout>,
             R"({"location":"A1","first_data_row":1,"first_data_col":0,"source_sheet":"S","source_ref":"A1:B2",)"
             R"("row_field":0,"col_field":null,"data_fields":[],"rows":[],"cols":[]})",
             R"({"location":"A1","first_data_row":1,"first_data_col":0,"source_sheet":"S","source_ref":"A1:B2",)"
             R"("row_field":0,"data_fields":[],"rows":[],"cols":[]})"},
        Case{"refresh layout without data_fields", from_tree<PivotRefreshLayout>,
             R"({"location":"A1","first_data_row":1,"first_data_col":0,"source_sheet":"S","source_ref":"A1:B2",)"
             R"("row_field":0,"rows":[],"cols":[]})",
             "missing field `data_fields`"},
        Case{"refresh layout array of nine", from_tree<PivotRefreshLayout>, R"(["A1",1,0,"S","R",0,null,[],[]])",
             "invalid length 9, expected struct PivotRefreshLayout with 10 elements"},
        Case{"refresh layout first_data_row 3.0", from_tree<PivotRefreshLayout>,
             R"(["A1",3.0,0,"S","R",0,null,[],[],[]])", "invalid type: floating point `3.0`, expected u32"},
        Case{"refresh layout first_data_row as text", from_tree<PivotRefreshLayout>,
             R"(["A1","3",0,"S","R",0,null,[],[],[]])", "invalid type: string \"3\", expected u32"},
        Case{"refresh data field without agg", from_tree<PivotRefreshDataField>, R"({"field":1})", "missing field `agg`"},
        Case{"slot as one-key object", from_tree<PivotColSlot>, R"({"slot":{"grand":null},"data":0})",
             R"({"slot":"grand","data":0})"},
        Case{"slot total", from_tree<PivotColSlot>, R"({"slot":"total","data":0})",
             "unknown variant `total`, expected one of `item`, `grand`, `all`"},
        Case{"column slot of one element", from_tree<PivotColSlot>, R"(["item"])",
             "invalid length 1, expected struct PivotColSlot with 2 elements"}));

INSTANTIATE_TEST_SUITE_P(
    PivotModelJson, Reads,
    testing::Values(
        Case{"field names alone; unknown keys skipped", from_tree<PivotModel>, R"({"fields":[],"colour":"red"})",
             R"({"fields":[]})"},
        Case{"without fields", from_tree<PivotModel>, R"({"rows":[0]})", "missing field `fields`"},
        Case{"empty array", from_tree<PivotModel>, "[]", "invalid length 0, expected struct PivotModel with 10 elements"},
        Case{"array of the fields alone", from_tree<PivotModel>, R"([["a"]])", R"({"fields":["a"]})"},
        Case{"array of eleven", from_tree<PivotModel>, R"([[],[],[],[],[],[],false,false,[],[],1])",
             "invalid length 11, expected fewer elements in array"},
        Case{"compact null", from_tree<PivotModel>, R"({"fields":[],"compact":null})",
             "invalid type: null, expected a boolean"},
        Case{"compact false not written", from_tree<PivotModel>, R"({"fields":[],"compact":false})", R"({"fields":[]})"},
        Case{"as text", from_tree<PivotModel>, R"("a")", "invalid type: string \"a\", expected struct PivotModel"},
        Case{"data field without agg", from_tree<PivotDataFieldModel>, R"({"field":2,"name":"Soma"})",
             R"({"field":2,"agg":"sum","name":"Soma"})"},
        Case{"data field of one element", from_tree<PivotDataFieldModel>, "[2]",
             "invalid length 2, expected struct PivotDataFieldModel with 3 elements"},
        Case{"data field of two elements", from_tree<PivotDataFieldModel>, R"([2,"max"])",
             "invalid length 2, expected struct PivotDataFieldModel with 3 elements"},
        Case{"data field without field and name", from_tree<PivotDataFieldModel>, "{}", "missing field `field`"},
        Case{"page field alone", from_tree<PivotPageFieldModel>, R"({"field":1})", R"({"field":1})"},
        Case{"page field empty array", from_tree<PivotPageFieldModel>, "[]",
             "invalid length 0, expected struct PivotPageFieldModel with 2 elements"},
        Case{"item list without items", from_tree<PivotHiddenItemsModel>, R"({"field":1})", "missing field `items`"},
        Case{"item list with no items written whole", from_tree<PivotHiddenItemsModel>, "[1,[]]", R"({"field":1,"items":[]})"},
        Case{"row index -1", from_tree<PivotModel>, R"({"fields":[],"rows":[-1]})",
             "invalid value: integer `-1`, expected u32"}));

INSTANTIATE_TEST_SUITE_P(
    PivotLayoutJson, Reads,
    testing::Values(
        Case{"without page_rows", from_tree<PivotLayoutSnapshot>,
             R"({"location":"A1","first_header_row":0,"first_data_row":1,"first_data_col":0,"row_items":[],)"
             R"("col_items":[],"field_items":[]})",
             R"({"location":"A1","first_header_row":0,"first_data_row":1,"first_data_col":0,"page_rows":0,)"
             R"("row_items":[],"col_items":[],"field_items":[]})"},
        Case{"without row_items", from_tree<PivotLayoutSnapshot>,
             R"({"location":"A1","first_header_row":0,"first_data_row":1,"first_data_col":0,"col_items":[],"field_items":[]})",
             "missing field `row_items`"},
        Case{"without location, whatever else is missing", from_tree<PivotLayoutSnapshot>, R"({"page_rows":1})",
             "missing field `location`"},
        Case{"array of three", from_tree<PivotLayoutSnapshot>, R"(["A1",0,1])",
             "invalid length 3, expected struct PivotLayoutSnapshot with 8 elements"},
        Case{"array of four names the position past page_rows", from_tree<PivotLayoutSnapshot>, R"(["A1",0,1,0])",
             "invalid length 5, expected struct PivotLayoutSnapshot with 8 elements"},
        Case{"array of six", from_tree<PivotLayoutSnapshot>, R"(["A1",0,1,0,0,[]])",
             "invalid length 6, expected struct PivotLayoutSnapshot with 8 elements"},
        Case{"field_items of strings", from_tree<PivotLayoutSnapshot>, R"(["A1",0,1,0,0,[],[],["a"]])",
             "invalid type: string \"a\", expected a sequence"},
        Case{"row_items null", from_tree<PivotLayoutSnapshot>, R"(["A1",0,1,0,0,null,[],[]])",
             "invalid type: null, expected a sequence"},
        Case{"items of an empty object and an empty array", from_tree<AxisItems>, "[{},[]]", "[{},{}]"},
        Case{"item in array form", from_tree<AxisItems>, R"([["grand",0,0,[1,2]]])", R"([{"t":"grand","x":[1,2]}])"},
        Case{"item array of five", from_tree<AxisItems>, R"([["",0,0,[],1]])",
             "invalid length 5, expected fewer elements in array"},
        Case{"item r -1", from_tree<AxisItems>, R"([{"r":-1}])", "invalid value: integer `-1`, expected u32"},
        Case{"item x null", from_tree<AxisItems>, R"([{"x":null}])", "invalid type: null, expected a sequence"},
        Case{"item t as number", from_tree<AxisItems>, R"([{"t":3}])", "invalid type: integer `3`, expected a string"},
        Case{"item with an unknown key", from_tree<AxisItems>, R"([{"r":1,"s":9}])", R"([{"r":1}])"},
        Case{"items as null", from_tree<AxisItems>, "null", "invalid type: null, expected a sequence"}));

constexpr const char* kUntagged = "data did not match any variant of untagged enum OrigemNoFio";
constexpr const char* kModel = R"({"fields":["a"]})";

// A request around a source, so that the source is read as the command reads it.
std::string request_with_source(const std::string& source) {
    return R"({"source":)" + source + R"(,"model":{"fields":["a"]},"anchor_row":0,"anchor_col":0})";
}

// The row-wise source a request reads, written as JSON.
std::string source_read(std::string_view request) {
    const auto parsed = serde::parse_json(request);
    if (!parsed) return "parse: " + parsed.error().message();
    const auto read = serde::from_json<PivotUpdateRequest>(*parsed);
    if (!read) return read.error().message();
    return serde::to_json(pivot_source(read->source));
}

INSTANTIATE_TEST_SUITE_P(
    PivotSourceJson, Reads,
    testing::Values(
        Case{"row-wise", source_read,
             request_with_source(R"({"headers":["a"],"records":[[{"type":"number","value":1}],[["string","x"]]]})"),
             R"({"headers":["a"],"records":[[{"type":"number","value":1.0}],[{"type":"string","value":"x"}]]})"},
        Case{"column-wise with an extra records key", source_read,
             request_with_source(R"({"headers":["a"],"rows":2,"columns":[{"values":[["bool",true]],"idx":[0,0]}],)"
                                 R"("records":[]})"),
             R"({"headers":["a"],"records":[[{"type":"bool","value":true}],[{"type":"bool","value":true}]]})"},
        Case{"rows 2.0 falls back to row-wise", source_read,
             request_with_source(R"({"headers":["a"],"rows":2.0,"columns":[],"records":[[]]})"),
             R"({"headers":["a"],"records":[[]]})"},
        Case{"rows -1 without records", source_read, request_with_source(R"({"headers":["a"],"rows":-1,"columns":[]})"),
             kUntagged},
        Case{"idx shorter than rows; idx past the values", source_read,
             request_with_source(R"({"headers":["a","b"],"rows":3,"columns":[{"values":[["number",5]],"idx":[0]},)"
                                 R"({"values":[],"idx":[0,0,0]}]})"),
             R"({"headers":["a","b"],"records":[[{"type":"number","value":5.0},{"type":"empty"}],)"
             R"([{"type":"empty"},{"type":"empty"}],[{"type":"empty"},{"type":"empty"}]]})"},
        Case{"a null column gives empty cells", source_read,
             request_with_source(R"({"headers":[],"rows":1,"columns":[null,{"values":[],"idx":[]}]})"),
             R"({"headers":[],"records":[[{"type":"empty"},{"type":"empty"}]]})"},
        Case{"cell values by position on the buffered path", source_read,
             request_with_source(R"({"headers":["a"],"rows":1,"columns":[{"values":[[1,5]],"idx":[0]}]})"),
             R"({"headers":["a"],"records":[[{"type":"number","value":5.0}]]})"},
        Case{"column-wise array of three", source_read, request_with_source(R"([["a"],1,[[[["number",2]],[0]]]])"),
             R"({"headers":["a"],"records":[[{"type":"number","value":2.0}]]})"},
        Case{"a three-element array that fits neither", source_read, request_with_source(R"([["a"],[],[]])"), kUntagged},
        Case{"row-wise array of two", source_read, request_with_source(R"([["a"],[[["error","#N/A"]]]])"),
             R"({"headers":["a"],"records":[[{"type":"error","value":"#N/A"}]]})"},
        Case{"a column of three elements", source_read,
             request_with_source(R"({"headers":[],"rows":0,"columns":[[[],[],1]]})"), kUntagged},
        Case{"rows of a whole sheet", source_read, request_with_source(R"({"headers":[],"rows":1048576,"columns":[]})"),
             R"({"headers":[],"records":[)" + [] {
                 std::string rows;
                 for (int i = 0; i < 1048576; ++i) rows += i == 0 ? "[]" : ",[]";
                 return rows;
             }() + "]}"},
        Case{"rows past a sheet", source_read, request_with_source(R"({"headers":[],"rows":1048577,"columns":[]})"),
             kUntagged},
        Case{"rows of 10^12", source_read, request_with_source(R"({"headers":[],"rows":1000000000000,"columns":[]})"),
             kUntagged},
        Case{"the column-wise check alone", from_tree<PivotSourceColumns>, R"({"headers":[],"rows":1048577,"columns":[]})",
             "origem da tabela dinâmica com 1048577 linhas; o máximo é 1048576"},
        Case{"an empty object", source_read, request_with_source("{}"), kUntagged},
        Case{"an empty array", source_read, request_with_source("[]"), kUntagged},
        Case{"a string", source_read, request_with_source(R"("x")"), kUntagged},
        Case{"null", source_read, request_with_source("null"), kUntagged},
        Case{"a cell that fails", source_read, request_with_source(R"({"headers":[],"records":[[{"type":"nope"}]]})"),
             kUntagged},
        Case{"records of rows of different lengths", source_read,
             request_with_source(R"({"headers":[],"records":[[],[["bool",false],{"type":"empty"}]]})"),
             R"({"headers":[],"records":[[],[{"type":"bool","value":false},{"type":"empty"}]]})"}));

// The captions a request reads, or its error.
std::string captions_read(std::string_view captions) {
    const std::string request =
        std::string(R"({"source":{"headers":[],"records":[]},"model":{"fields":[]},"anchor_row":0,"anchor_col":0)") +
        (captions.empty() ? "" : std::string(R"(,"captions":)") + std::string(captions)) + "}";
    const auto parsed = serde::parse_json(request);
    if (!parsed) return "parse: " + parsed.error().message();
    const auto read = serde::from_json<PivotUpdateRequest>(*parsed);
    if (!read) return read.error().message();
    return serde::to_json(read->captions.value_or(default_pivot_captions()));
}

const std::string kDefaultCaptions = serde::to_json(PivotCaptions{});

INSTANTIATE_TEST_SUITE_P(
    PivotRequestJson, Reads,
    testing::Values(
        Case{"captions absent", captions_read, "", kDefaultCaptions},
        Case{"captions null", captions_read, "null", kDefaultCaptions},
        Case{"captions empty object", captions_read, "{}", kDefaultCaptions},
        Case{"captions empty array", captions_read, "[]", kDefaultCaptions},
        Case{"grand_total alone", captions_read, R"({"grand_total":"Soma"})",
             R"({"grand_total":"Soma","row_labels":"Rótulos de Linha","col_labels":"Rótulos de Coluna",)"
             R"j("values":"Valores","blank":"(vazio)","all":"(Tudo)","multiple":"(Vários itens)","total":"Total",)j"
             R"("subtotal":"{item} Total"})"},
        Case{"an array of one caption; a key in other letters skipped", captions_read, R"(["T"])",
             R"({"grand_total":"T","row_labels":"Rótulos de Linha","col_labels":"Rótulos de Coluna",)"
             R"j("values":"Valores","blank":"(vazio)","all":"(Tudo)","multiple":"(Vários itens)","total":"Total",)j"
             R"("subtotal":"{item} Total"})"},
        Case{"subtotal alone, empty blank", captions_read, R"({"subtotal":"Subtotal de {item}","blank":"","Total":"x"})",
             R"({"grand_total":"Total Geral","row_labels":"Rótulos de Linha","col_labels":"Rótulos de Coluna",)"
             R"j("values":"Valores","blank":"","all":"(Tudo)","multiple":"(Vários itens)","total":"Total",)j"
             R"("subtotal":"Subtotal de {item}"})"},
        Case{"a caption null", captions_read, R"({"blank":null})", "invalid type: null, expected a string"},
        Case{"a caption number", captions_read, R"({"total":1})", "invalid type: integer `1`, expected a string"},
        Case{"ten captions", captions_read, R"(["1","2","3","4","5","6","7","8","9","10"])",
             "invalid length 10, expected fewer elements in array"},
        Case{"captions as text", captions_read, R"("x")", "invalid type: string \"x\", expected struct PivotCaptions"},
        Case{"without anchor_col", from_tree<PivotUpdateRequest>,
             R"({"source":{"headers":[],"records":[]},"model":{"fields":[]},"anchor_row":0})", "missing field `anchor_col`"},
        Case{"without source and model", from_tree<PivotUpdateRequest>, R"({"anchor_row":0,"anchor_col":0})",
             "missing field `source`"},
        Case{"anchor -1", from_tree<PivotUpdateRequest>,
             R"({"source":{"headers":[],"records":[]},"model":{"fields":[]},"anchor_row":-1,"anchor_col":0})",
             "invalid value: integer `-1`, expected u32"},
        Case{"empty array", from_tree<PivotUpdateRequest>, "[]",
             "invalid length 0, expected struct PivotUpdateRequest with 5 elements"},
        Case{"array of one", from_tree<PivotUpdateRequest>, R"([{"headers":[],"records":[]}])",
             "invalid length 1, expected struct PivotUpdateRequest with 5 elements"},
        Case{"array of five", from_tree<PivotUpdateRequest>, std::string(R"([[[],[]],)") + kModel + ",null,3,4]",
             std::string(R"({"source":{"headers":[],"records":[]},"model":)") + kModel + R"(,"anchor_row":3,"anchor_col":4})"},
        Case{"as number", from_tree<PivotUpdateRequest>, "1", "invalid type: integer `1`, expected struct PivotUpdateRequest"}));

// Random records over a small pool of values per column, sent row-wise and column-wise (each
// column its distinct values and the index of each record's value): both read to the records.
TEST(PivotSourceShapes, ColumnWiseAndRowWiseGiveTheSameSource) {
    const std::vector<CellValue> pool = {CellValue::string("Norte"), CellValue::string("Sul"), CellValue::number(1.5),
                                         CellValue::number(-2),      CellValue::boolean(true), CellValue::empty(),
                                         CellValue::error("#DIV/0!"), CellValue::datetime("2026-12-17T00:00:00")};
    std::mt19937_64 rng(7);
    for (int round = 0; round < 100; ++round) {
        const std::size_t width = rng() % 5;
        const std::size_t height = rng() % 12;
        PivotSource rows;
        for (std::size_t c = 0; c < width; ++c) rows.headers.push_back("c" + std::to_string(c));
        PivotSourceColumns columns{rows.headers, height, std::vector<std::optional<PivotSourceColumn>>(width)};
        for (auto& column : columns.columns) column.emplace();
        for (std::size_t r = 0; r < height; ++r) {
            std::vector<CellValue>& record = rows.records.emplace_back();
            for (std::size_t c = 0; c < width; ++c) {
                const CellValue& value = pool[rng() % pool.size()];
                record.push_back(value);
                PivotSourceColumn& column = *columns.columns[c];
                const auto at = std::find(column.values.begin(), column.values.end(), value);
                column.idx.push_back(static_cast<std::uint32_t>(at - column.values.begin()));
                if (at == column.values.end()) column.values.push_back(value);
            }
        }
        const std::string row_wise = serde::to_json(rows);
        const std::string column_wise = serde::to_json(columns);
        SCOPED_TRACE(column_wise);
        EXPECT_EQ(source_read(request_with_source(row_wise)), row_wise);
        EXPECT_EQ(source_read(request_with_source(column_wise)), row_wise);
    }
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

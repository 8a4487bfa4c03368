// Data tables, external links with their cached cells, and named cell styles in JSON: golden
// texts written from the key tables, then the edge cases of each record as one table.
#include "sheets/model/data_source.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Links = std::vector<ExternalLink>;
using Styles = std::vector<CellStyleDef>;
using DataTables = std::vector<DataTable>;

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
ExternalLink every_link_field() {
    ExternalLink link;
    link.index = 1;
    link.target = "file:///C:/dados/Vendas.xlsx";
    link.path = "C:/dados/Vendas.xlsx";
    link.file_name = "Vendas.xlsx";
    link.sheets = {ExternalSheetCache{"Plan1", {ExternalCachedCell{0, 1, CellValue::number(42.5)},
                                                ExternalCachedCell{3, 0, CellValue::string("Norte")}}},
                   ExternalSheetCache{"Vazia", {}}};
    return link;
}

namespace {

INSTANTIATE_TEST_SUITE_P(
    DataSources, Goldens,
    testing::Values(
        golden_json<DataTable>("DataTable, defaults", [] { return DataTable{}; }, R"({"sheet":"","range":"","r1":""})"),
        golden_json<DataTable>(
            "DataTable, every field", [] { return DataTable{"Plan1", "B2:E9", true, true, "A1", "A2", true, true}; },
            R"({"sheet":"Plan1","range":"B2:E9","dt2d":true,"dtr":true,"r1":"A1","r2":"A2","del1":true,"del2":true})"),
        golden_json<ExternalLink>("ExternalLink, defaults", [] { return ExternalLink{}; }, R"({"index":0})"),
        golden_json<ExternalLink>(
            "ExternalLink, every field", every_link_field,
            R"({"index":1,"target":"file:///C:/dados/Vendas.xlsx","path":"C:/dados/Vendas.xlsx","file_name":"Vendas.xlsx",)"
            R"("sheets":[{"name":"Plan1","cells":[{"row":0,"col":1,"value":{"type":"number","value":42.5}},)"
            R"({"row":3,"col":0,"value":{"type":"string","value":"Norte"}}]},{"name":"Vazia"}]})"),
        golden_json<ExternalSheetCache>("ExternalSheetCache, defaults", [] { return ExternalSheetCache{}; },
                                        R"({"name":""})"),
        golden_json<ExternalCachedCell>("ExternalCachedCell, defaults", [] { return ExternalCachedCell{}; },
                                        R"({"row":0,"col":0,"value":{"type":"empty"}})"),
        golden_json<CellStyleDef>("CellStyleDef, defaults", [] { return CellStyleDef{}; },
                                  R"({"name":"","xf_id":0,"format":{}})"),
        golden_json<CellStyleDef>(
            "CellStyleDef, every field",
            [] {
                CellFormat bold;
                bold.bold = true;
                return CellStyleDef{"Título 1", 5, 16, true, true, bold, true, true};
            },
            R"({"name":"Título 1","xf_id":5,"builtin_id":16,"custom_builtin":true,"hidden":true,"format":{"bold":true},)"
            R"("modified":true,"deleted":true})")));

INSTANTIATE_TEST_SUITE_P(
    DataTableJson, Reads,
    testing::Values(
        Case{"one-input column table", from_tree<DataTable>, R"({"r1":"A1","range":"B1:C5","sheet":"P"})",
             R"({"sheet":"P","range":"B1:C5","r1":"A1"})"},
        Case{"two-input table", from_tree<DataTable>, R"({"sheet":"P","range":"B1:C5","dt2d":true,"r1":"A1","r2":"A2"})",
             R"({"sheet":"P","range":"B1:C5","dt2d":true,"r1":"A1","r2":"A2"})"},
        Case{"r2 null", from_tree<DataTable>, R"({"sheet":"P","range":"R","r1":"A1","r2":null})",
             R"({"sheet":"P","range":"R","r1":"A1"})"},
        Case{"dtr null", from_tree<DataTable>, R"({"sheet":"P","range":"R","r1":"A1","dtr":null})",
             "invalid type: null, expected a boolean"},
        Case{"without range", from_tree<DataTable>, R"({"sheet":"P","r1":"A1"})", "missing field `range`"},
        Case{"without r1", from_tree<DataTable>, R"({"sheet":"P","range":"R"})", "missing field `r1`"},
        Case{"empty object", from_tree<DataTable>, "{}", "missing field `sheet`"},
        Case{"array of five", from_tree<DataTable>, R"(["P","R",false,false,"A1"])", R"({"sheet":"P","range":"R","r1":"A1"})"},
        Case{"array of three texts", from_tree<DataTable>, R"(["P","R","A1"])",
             "invalid type: string \"A1\", expected a boolean"},
        Case{"array of two", from_tree<DataTable>, R"(["P","R"])", "invalid length 4, expected struct DataTable with 8 elements"},
        Case{"array of nine", from_tree<DataTable>, R"(["P","R",false,false,"A1",null,false,false,1])",
             "invalid length 9, expected fewer elements in array"},
        Case{"list as null", from_tree<DataTables>, "null", "invalid type: null, expected a sequence"}));

INSTANTIATE_TEST_SUITE_P(
    ExternalLinkJson, Reads,
    testing::Values(
        Case{"index alone", from_tree<ExternalLink>, R"({"index":2})", R"({"index":2})"},
        Case{"empty texts left out", from_tree<ExternalLink>, R"({"index":2,"target":"","path":"","sheets":[]})",
             R"({"index":2})"},
        Case{"target null", from_tree<ExternalLink>, R"({"index":2,"target":null})", "invalid type: null, expected a string"},
        Case{"index largest", from_tree<ExternalLink>, R"({"index":4294967295})", R"({"index":4294967295})"},
        Case{"index 1.0", from_tree<ExternalLink>, R"({"index":1.0})", "invalid type: floating point `1.0`, expected u32"},
        Case{"index -1", from_tree<ExternalLink>, R"({"index":-1})", "invalid value: integer `-1`, expected u32"},
        Case{"without index", from_tree<ExternalLink>, R"({"path":"x"})", "missing field `index`"},
        Case{"positional index", from_tree<ExternalLink>, "[3]", R"({"index":3})"},
        Case{"positional of six", from_tree<ExternalLink>, R"([3,"","","",[],1])", "invalid length 6, expected fewer elements in array"},
        Case{"sheet with empty cells", from_tree<ExternalLink>, R"({"index":1,"sheets":[{"name":"S","cells":[]}]})",
             R"({"index":1,"sheets":[{"name":"S"}]})"},
        Case{"sheet without name", from_tree<ExternalLink>, R"({"index":1,"sheets":[{"cells":[]}]})", "missing field `name`"},
        Case{"sheets null", from_tree<ExternalLink>, R"({"index":1,"sheets":null})", "invalid type: null, expected a sequence"},
        Case{"cached cell in array form", from_tree<ExternalSheetCache>, R"(["S",[[0,0,{"type":"bool","value":true}]]])",
             R"({"name":"S","cells":[{"row":0,"col":0,"value":{"type":"bool","value":true}}]})"},
        Case{"cached cell of two values", from_tree<ExternalCachedCell>, "[1,2]",
             "invalid length 2, expected struct ExternalCachedCell with 3 elements"},
        Case{"cached cell of four values", from_tree<ExternalCachedCell>, R"([1,2,{"type":"empty"},1])",
             "invalid length 4, expected fewer elements in array"},
        Case{"cached cell without value", from_tree<ExternalCachedCell>, R"({"row":1,"col":2})", "missing field `value`"},
        Case{"cached cell without row and col", from_tree<ExternalCachedCell>, R"({"value":{"type":"empty"}})",
             "missing field `row`"},
        Case{"cached cell as text", from_tree<ExternalCachedCell>, R"("A1")",
             "invalid type: string \"A1\", expected struct ExternalCachedCell"},
        Case{"cached value that fails", from_tree<ExternalCachedCell>, R"({"row":1,"col":2,"value":{"type":"number"}})",
             "missing field `value`"},
        Case{"cached number not finite", from_tree<ExternalCachedCell>,
             R"({"row":1,"col":2,"value":{"type":"number","value":"NaN"}})",
             R"({"row":1,"col":2,"value":{"type":"number","value":"NaN"}})"},
        Case{"list as null", from_tree<Links>, "null", "invalid type: null, expected a sequence"}));

INSTANTIATE_TEST_SUITE_P(
    CellStyleJson, Reads,
    testing::Values(
        Case{"name, xf_id and builtin_id 0", from_tree<Styles>, R"([{"name":"Normal","xf_id":0,"builtin_id":0}])",
             R"([{"name":"Normal","xf_id":0,"builtin_id":0,"format":{}}])"},
        Case{"builtin_id null", from_tree<CellStyleDef>, R"({"name":"N","xf_id":0,"builtin_id":null})",
             R"({"name":"N","xf_id":0,"format":{}})"},
        Case{"format null", from_tree<CellStyleDef>, R"({"name":"N","xf_id":0,"format":null})",
             "invalid type: null, expected struct CellFormat"},
        Case{"format in array form", from_tree<CellStyleDef>, R"({"name":"N","xf_id":0,"format":[false,true]})",
             R"({"name":"N","xf_id":0,"format":{"italic":true}})"},
        Case{"without name", from_tree<CellStyleDef>, R"({"xf_id":0})", "missing field `name`"},
        Case{"without xf_id", from_tree<CellStyleDef>, R"({"name":"N"})", "missing field `xf_id`"},
        Case{"xf_id 1.0", from_tree<CellStyleDef>, R"({"name":"N","xf_id":1.0})", "invalid type: floating point `1.0`, expected u32"},
        Case{"array of a name and 3", from_tree<CellStyleDef>, R"(["N",3])", R"({"name":"N","xf_id":3,"format":{}})"},
        Case{"array of a name alone", from_tree<CellStyleDef>, R"(["N"])",
             "invalid length 1, expected struct CellStyleDef with 8 elements"},
        Case{"array with builtin_id null and custom_builtin", from_tree<CellStyleDef>, R"(["N",3,null,true])",
             R"({"name":"N","xf_id":3,"custom_builtin":true,"format":{}})"},
        Case{"array of nine", from_tree<CellStyleDef>, R"(["N",3,null,false,false,{},false,false,1])",
             "invalid length 9, expected fewer elements in array"},
        Case{"hidden null", from_tree<CellStyleDef>, R"({"name":"N","xf_id":0,"hidden":null})",
             "invalid type: null, expected a boolean"},
        Case{"list as null", from_tree<Styles>, "null", "invalid type: null, expected a sequence"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

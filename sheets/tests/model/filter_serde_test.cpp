// Auto filters, sort states and data validations in JSON: golden texts written from the key
// tables, then the edge cases of each family as one table.
#include "sheets/model/filter.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using FilterColumns = std::vector<FilterColumn>;
using Validations = std::vector<DataValidation>;

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
FilterColumn every_column_field() {
    FilterColumn c;
    c.col_id = 2;
    c.allowed_values = {"x", "é"};
    c.conditions = {FilterCondition{FilterOp::gte, "10"}, FilterCondition{FilterOp::not_ends_with, "z"}};
    c.conditions_and = true;
    c.top10 = Top10Filter{false, true, 5.0, 12.5};
    c.color = ColorFilter{false, "FFFF0000", "<dxf/>"};
    c.dynamic = DynamicFilter{"aboveAverage", 3.5, 7.0};
    c.icon = IconFilter{"3Arrows", 1};
    return c;
}

namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
DataValidation every_validation_field() {
    return DataValidation{"whole", "A1:A10 C1", "between", "1", "10", false, true, "Título", "Digite",
                          true, "warning", "Erro", "Fora do intervalo"};
}

namespace {

INSTANTIATE_TEST_SUITE_P(
    Filters, Goldens,
    testing::Values(
        golden_json<AutoFilter>("AutoFilter, defaults", [] { return AutoFilter{}; },
                                R"({"range":"","filter_columns":[]})"),
        golden_json<AutoFilter>(
            "AutoFilter, every field",
            [] {
                return AutoFilter{"A1:C10", {FilterColumn{}}, "<autoFilter ref=\"A1:C10\"/>",
                                  std::vector<std::uint32_t>{2, 5}, AdvancedFilter{"E1:E2", std::nullopt, false}};
            },
            R"({"range":"A1:C10","filter_columns":[{"col_id":0,"allowed_values":[]}],)"
            R"("raw_xml":"<autoFilter ref=\"A1:C10\"/>","filtered_rows":[2,5],"advanced":{"criteria_range":"E1:E2"}})"),
        golden_json<FilterColumn>("FilterColumn, defaults", [] { return FilterColumn{}; },
                                  R"({"col_id":0,"allowed_values":[]})"),
        golden_json<FilterColumn>(
            "FilterColumn, every field", every_column_field,
            R"({"col_id":2,"allowed_values":["x","é"],"conditions":[{"op":"gte","value":"10"},)"
            R"({"op":"not_ends_with","value":"z"}],"conditions_and":true,)"
            R"("top10":{"top":false,"percent":true,"val":5.0,"filter_val":12.5},)"
            R"("color":{"cell_color":false,"color":"FFFF0000","dxf_xml":"<dxf/>"},)"
            R"("dynamic":{"kind":"aboveAverage","val":3.5,"max_val":7.0},"icon":{"icon_set":"3Arrows","icon_id":1}})"),
        golden_json<FilterCondition>("FilterCondition, defaults", [] { return FilterCondition{}; },
                                     R"({"op":"eq","value":""})"),
        golden_json<FilterCondition>("FilterCondition, every field",
                                     [] { return FilterCondition{FilterOp::not_starts_with, "ab"}; },
                                     R"({"op":"not_starts_with","value":"ab"})"),
        golden_json<Top10Filter>("Top10Filter, defaults", [] { return Top10Filter{}; }, R"({"top":true,"val":0.0})"),
        golden_json<ColorFilter>("ColorFilter, defaults", [] { return ColorFilter{}; }, R"({"cell_color":true})"),
        golden_json<DynamicFilter>("DynamicFilter, defaults", [] { return DynamicFilter{}; }, R"({"kind":""})"),
        golden_json<IconFilter>("IconFilter, defaults", [] { return IconFilter{}; }, R"({"icon_set":""})"),
        golden_json<AdvancedFilter>("AdvancedFilter, defaults", [] { return AdvancedFilter{}; },
                                    R"({"criteria_range":""})"),
        golden_json<AdvancedFilter>("AdvancedFilter, every field", [] { return AdvancedFilter{"E1:F2", "H1", true}; },
                                    R"({"criteria_range":"E1:F2","extract_range":"H1","unique":true})"),
        golden_json<SortState>("SortState, defaults", [] { return SortState{}; }, R"({"range":""})"),
        golden_json<SortState>(
            "SortState, every field",
            [] { return SortState{"A2:C9", {SortCondition{"B2:B9", true}, SortCondition{"A2:A9", false}}}; },
            R"({"range":"A2:C9","conditions":[{"col_ref":"B2:B9","descending":true},)"
            R"({"col_ref":"A2:A9","descending":false}]})"),
        golden_json<SortCondition>("SortCondition, defaults", [] { return SortCondition{}; },
                                   R"({"col_ref":"","descending":false})"),
        golden_json<DataValidation>(
            "DataValidation, defaults", [] { return DataValidation{}; },
            R"({"type":"","sqref":"","allow_blank":true,"show_input_message":false,"show_error_alert":false})"),
        golden_json<DataValidation>(
            "DataValidation, every field", every_validation_field,
            R"({"type":"whole","sqref":"A1:A10 C1","operator":"between","formula1":"1","formula2":"10",)"
            R"("allow_blank":false,"show_input_message":true,"prompt_title":"Título","prompt":"Digite",)"
            R"("show_error_alert":true,"error_style":"warning","error_title":"Erro","error":"Fora do intervalo"})")));

const std::string kFilterOps =
    "expected one of `eq`, `neq`, `gt`, `gte`, `lt`, `lte`, `contains`, `starts_with`, `ends_with`, "
    "`not_contains`, `not_starts_with`, `not_ends_with`";

INSTANTIATE_TEST_SUITE_P(
    AutoFilterJson, Reads,
    testing::Values(
        Case{"absent filter", from_tree<std::optional<AutoFilter>>, "null", "null"},
        Case{"range alone", from_tree<AutoFilter>, R"({"range":"A1:B2"})", R"({"range":"A1:B2","filter_columns":[]})"},
        Case{"one-element array", from_tree<AutoFilter>, R"(["A1:B2"])", R"({"range":"A1:B2","filter_columns":[]})"},
        Case{"empty array", from_tree<AutoFilter>, "[]", "invalid length 0, expected struct AutoFilter with 5 elements"},
        Case{"array of six", from_tree<AutoFilter>, R"(["A1",[],null,null,null,1])",
             "invalid length 6, expected fewer elements in array"},
        Case{"as text", from_tree<AutoFilter>, R"("A1")", "invalid type: string \"A1\", expected struct AutoFilter"},
        Case{"filter_columns null", from_tree<AutoFilter>, R"({"range":"A1","filter_columns":null})",
             "invalid type: null, expected a sequence"},
        Case{"filtered_rows null is none", from_tree<AutoFilter>, R"({"range":"A1","filtered_rows":null})",
             R"({"range":"A1","filter_columns":[]})"},
        Case{"filtered_rows empty is kept", from_tree<AutoFilter>, R"({"range":"A1","filtered_rows":[]})",
             R"({"range":"A1","filter_columns":[],"filtered_rows":[]})"},
        Case{"filtered row -1", from_tree<AutoFilter>, R"({"range":"A1","filtered_rows":[-1]})",
             "invalid value: integer `-1`, expected u32"},
        Case{"filtered row 1.5", from_tree<AutoFilter>, R"({"range":"A1","filtered_rows":[1.5]})",
             "invalid type: floating point `1.5`, expected u32"},
        Case{"filtered row 2^32", from_tree<AutoFilter>, R"({"range":"A1","filtered_rows":[4294967296]})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"advanced alone", from_tree<AutoFilter>, R"({"range":"A1","advanced":{"criteria_range":"E1:E2","extract_range":null}})",
             R"({"range":"A1","filter_columns":[],"advanced":{"criteria_range":"E1:E2"}})"},
        Case{"advanced array of one", from_tree<AdvancedFilter>, R"(["E1"])", R"({"criteria_range":"E1"})"},
        Case{"advanced without criteria", from_tree<AdvancedFilter>, "{}", "missing field `criteria_range`"},
        Case{"advanced empty array", from_tree<AdvancedFilter>, "[]",
             "invalid length 0, expected struct AdvancedFilter with 3 elements"}));

INSTANTIATE_TEST_SUITE_P(
    FilterColumnJson, Reads,
    testing::Values(
        Case{"col_id alone", from_tree<FilterColumns>, R"([{"col_id":0}])", R"([{"col_id":0,"allowed_values":[]}])"},
        Case{"list as object", from_tree<FilterColumns>, R"({"col_id":0})", "invalid type: map, expected a sequence"},
        Case{"column as one-element array", from_tree<FilterColumn>, "[3]", R"({"col_id":3,"allowed_values":[]})"},
        Case{"column as empty array", from_tree<FilterColumn>, "[]",
             "invalid length 0, expected struct FilterColumn with 8 elements"},
        Case{"column array of nine", from_tree<FilterColumn>, "[0,[],[],false,null,null,null,null,1]",
             "invalid length 9, expected fewer elements in array"},
        Case{"column without col_id", from_tree<FilterColumn>, R"({"allowed_values":[]})", "missing field `col_id`"},
        Case{"col_id 2^32-1", from_tree<FilterColumn>, R"({"col_id":4294967295})",
             R"({"col_id":4294967295,"allowed_values":[]})"},
        Case{"col_id 2.0", from_tree<FilterColumn>, R"({"col_id":2.0})", "invalid type: floating point `2.0`, expected u32"},
        Case{"unknown key skipped", from_tree<FilterColumn>, R"({"col_id":1,"colId":9})",
             R"({"col_id":1,"allowed_values":[]})"},
        Case{"conditions_and without conditions", from_tree<FilterColumn>, R"({"col_id":1,"conditions_and":true})",
             R"({"col_id":1,"allowed_values":[],"conditions_and":true})"},
        Case{"conditions_and false not written", from_tree<FilterColumn>,
             R"({"col_id":1,"conditions":[["eq","a"]],"conditions_and":false})",
             R"({"col_id":1,"allowed_values":[],"conditions":[{"op":"eq","value":"a"}]})"},
        Case{"conditions_and null", from_tree<FilterColumn>, R"({"col_id":1,"conditions_and":null})",
             "invalid type: null, expected a boolean"},
        Case{"conditions null", from_tree<FilterColumn>, R"({"col_id":1,"conditions":null})",
             "invalid type: null, expected a sequence"},
        Case{"allowed value as number", from_tree<FilterColumn>, R"({"col_id":1,"allowed_values":["a",1]})",
             "invalid type: integer `1`, expected a string"},
        Case{"nested filters null are none", from_tree<FilterColumn>,
             R"({"col_id":1,"top10":null,"color":null,"dynamic":null,"icon":null})",
             R"({"col_id":1,"allowed_values":[]})"},
        Case{"array with nested filters null", from_tree<FilterColumn>, R"([1,[],[],true,null,null,null,null])",
             R"({"col_id":1,"allowed_values":[],"conditions_and":true})"},
        Case{"top10 with only val", from_tree<FilterColumn>, R"({"col_id":1,"top10":{"val":10}})",
             R"({"col_id":1,"allowed_values":[],"top10":{"top":true,"val":10.0}})"},
        Case{"top10 empty", from_tree<Top10Filter>, "{}", "missing field `val`"},
        Case{"top10 array of two", from_tree<Top10Filter>, "[true,false]",
             "invalid length 2, expected struct Top10Filter with 4 elements"},
        Case{"top10 array of four", from_tree<Top10Filter>, "[false,true,5,null]",
             R"({"top":false,"percent":true,"val":5.0})"},
        Case{"top10 array of five", from_tree<Top10Filter>, "[false,true,5,null,1]",
             "invalid length 5, expected fewer elements in array"},
        Case{"top10 filter_val null", from_tree<Top10Filter>, R"({"val":7,"filter_val":null})",
             R"({"top":true,"val":7.0})"},
        Case{"top10 val negative", from_tree<Top10Filter>, R"({"val":-2})", R"({"top":true,"val":-2.0})"},
        Case{"top10 val not finite writes null and reads it back", from_tree<Top10Filter>, R"({"val":null})",
             R"({"top":true,"val":null})"},
        Case{"top10 val as text", from_tree<Top10Filter>, R"({"val":"3"})", "invalid type: string \"3\", expected f64"},
        Case{"top10 top as null", from_tree<Top10Filter>, R"({"top":null,"val":1})",
             "invalid type: null, expected a boolean"},
        Case{"color empty object", from_tree<ColorFilter>, "{}", R"({"cell_color":true})"},
        Case{"color empty array", from_tree<ColorFilter>, "[]", R"({"cell_color":true})"},
        Case{"color array of four", from_tree<ColorFilter>, R"([true,null,null,1])",
             "invalid length 4, expected fewer elements in array"},
        Case{"color cell_color null", from_tree<ColorFilter>, R"({"cell_color":null})",
             "invalid type: null, expected a boolean"},
        Case{"color as number", from_tree<ColorFilter>, "1", "invalid type: integer `1`, expected struct ColorFilter"},
        Case{"condition op as one-key object", from_tree<FilterCondition>, R"({"op":{"eq":null},"value":"1"})",
             R"({"op":"eq","value":"1"})"},
        Case{"condition op with a value", from_tree<FilterCondition>, R"({"op":{"eq":1},"value":"1"})",
             "invalid type: integer `1`, expected unit"},
        Case{"condition op unknown", from_tree<FilterCondition>, R"({"op":"equal","value":"1"})",
             "unknown variant `equal`, " + kFilterOps},
        Case{"condition op in capitals", from_tree<FilterCondition>, R"({"op":"EQ","value":"1"})",
             "unknown variant `EQ`, " + kFilterOps},
        Case{"condition op as number", from_tree<FilterCondition>, R"({"op":1,"value":"1"})",
             "invalid type: integer `1`, expected string or map"},
        Case{"condition value as number", from_tree<FilterCondition>, R"({"op":"eq","value":1})",
             "invalid type: integer `1`, expected a string"},
        Case{"condition without both keys names op", from_tree<FilterCondition>, "{}", "missing field `op`"},
        Case{"condition array of one", from_tree<FilterCondition>, R"(["eq"])",
             "invalid length 1, expected struct FilterCondition with 2 elements"},
        Case{"condition array of three", from_tree<FilterCondition>, R"(["eq","a","b"])",
             "invalid length 3, expected fewer elements in array"},
        Case{"dynamic val 3", from_tree<DynamicFilter>, R"({"kind":"","val":3})", R"({"kind":"","val":3.0})"},
        Case{"dynamic val as text", from_tree<DynamicFilter>, R"({"kind":"today","val":"3"})",
             "invalid type: string \"3\", expected f64"},
        Case{"dynamic without kind", from_tree<DynamicFilter>, R"({"val":1})", "missing field `kind`"},
        Case{"dynamic empty array", from_tree<DynamicFilter>, "[]",
             "invalid length 0, expected struct DynamicFilter with 3 elements"},
        Case{"icon id null", from_tree<IconFilter>, R"({"icon_set":"3Arrows","icon_id":null})",
             R"({"icon_set":"3Arrows"})"},
        Case{"icon id -1", from_tree<IconFilter>, R"({"icon_set":"3Arrows","icon_id":-1})",
             "invalid value: integer `-1`, expected u32"},
        Case{"icon empty array", from_tree<IconFilter>, "[]", "invalid length 0, expected struct IconFilter with 2 elements"}));

INSTANTIATE_TEST_SUITE_P(
    SortStateJson, Reads,
    testing::Values(
        Case{"absent sort state", from_tree<std::optional<SortState>>, "null", "null"},
        Case{"range alone", from_tree<SortState>, R"({"range":"A1:B9"})", R"({"range":"A1:B9"})"},
        Case{"conditions null", from_tree<SortState>, R"({"range":"A1","conditions":null})",
             "invalid type: null, expected a sequence"},
        Case{"ascending when descending is absent", from_tree<SortState>, R"({"range":"A1","conditions":[{"col_ref":"A1"}]})",
             R"({"range":"A1","conditions":[{"col_ref":"A1","descending":false}]})"},
        Case{"array forms", from_tree<SortState>, R"(["A1",[["B1"],["C1",true]]])",
             R"({"range":"A1","conditions":[{"col_ref":"B1","descending":false},{"col_ref":"C1","descending":true}]})"},
        Case{"empty array", from_tree<SortState>, "[]", "invalid length 0, expected struct SortState with 2 elements"},
        Case{"condition empty array", from_tree<SortCondition>, "[]",
             "invalid length 0, expected struct SortCondition with 2 elements"},
        Case{"condition without col_ref", from_tree<SortCondition>, R"({"descending":true})", "missing field `col_ref`"},
        Case{"as text", from_tree<SortState>, R"("A1")", "invalid type: string \"A1\", expected struct SortState"}));

INSTANTIATE_TEST_SUITE_P(
    DataValidationJson, Reads,
    testing::Values(
        Case{"type and sqref alone", from_tree<DataValidation>, R"({"sqref":"A1","type":"list"})",
             R"({"type":"list","sqref":"A1","allow_blank":true,"show_input_message":false,"show_error_alert":false})"},
        Case{"positional type and sqref", from_tree<DataValidation>, R"(["list","A1"])",
             R"({"type":"list","sqref":"A1","allow_blank":true,"show_input_message":false,"show_error_alert":false})"},
        Case{"positional of one value", from_tree<DataValidation>, R"(["list"])",
             "invalid length 1, expected struct DataValidation with 13 elements"},
        Case{"positional of fourteen values", from_tree<DataValidation>,
             R"(["list","A1",null,null,null,true,false,null,null,false,null,null,null,1])",
             "invalid length 14, expected fewer elements in array"},
        Case{"prompt_title without prompt", from_tree<DataValidation>,
             R"({"type":"list","sqref":"A1","prompt_title":"T"})",
             R"({"type":"list","sqref":"A1","allow_blank":true,"show_input_message":false,"prompt_title":"T",)"
             R"("show_error_alert":false})"},
        Case{"operator null is absent, empty text kept", from_tree<DataValidation>,
             R"({"type":"x","sqref":"A1","operator":null,"error":""})",
             R"({"type":"x","sqref":"A1","allow_blank":true,"show_input_message":false,"show_error_alert":false,"error":""})"},
        Case{"allow_blank false is written", from_tree<DataValidation>, R"({"type":"x","sqref":"A1","allow_blank":false})",
             R"({"type":"x","sqref":"A1","allow_blank":false,"show_input_message":false,"show_error_alert":false})"},
        Case{"allow_blank null", from_tree<DataValidation>, R"({"type":"x","sqref":"A1","allow_blank":null})",
             "invalid type: null, expected a boolean"},
        Case{"missing sqref", from_tree<DataValidation>, R"({"type":"list"})", "missing field `sqref`"},
        Case{"type null", from_tree<DataValidation>, R"({"type":null,"sqref":"A1"})",
             "invalid type: null, expected a string"},
        Case{"optional text as number", from_tree<DataValidation>, R"({"type":"x","sqref":"A1","formula1":5})",
             "invalid type: integer `5`, expected a string"},
        Case{"unknown key skipped, not written back", from_tree<DataValidation>,
             R"({"type":"x","sqref":"A1","showDropDown":true})",
             R"({"type":"x","sqref":"A1","allow_blank":true,"show_input_message":false,"show_error_alert":false})"},
        Case{"list as null", from_tree<Validations>, "null", "invalid type: null, expected a sequence"},
        Case{"element as text", from_tree<Validations>, R"(["x"])",
             "invalid type: string \"x\", expected struct DataValidation"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

// Conditional-format rules in JSON: golden texts of every rule kind written from the key tables,
// then the edge cases of rules, kinds, inline formats, thresholds and regions as one table.
#include "sheets/model/conditional_format.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Rules = std::vector<ConditionalFormatRule>;

ConditionalFormatRule rule(CfRuleKind kind) {
    ConditionalFormatRule r;
    r.range = "A1:B10";
    r.priority = 1;
    r.kind = std::move(kind);
    return r;
}

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
CfFormat every_cf_format_field() {
    CfFormat f;
    f.background_color = "FFFF0000";
    f.font_color = "FF00FF00";
    f.bold = true;
    f.italic = false;
    f.num_format = "0.00";
    f.border = made<CellBorders>([](auto& b) { b.top = BorderEdge{"thin", "FF000000"}; });
    f.align_horizontal = "center";
    f.align_vertical = "top";
    return f;
}

namespace {

constexpr const char* kEveryCfFormatKey =
    R"("background_color":"FFFF0000","font_color":"FF00FF00","bold":true,"italic":false,"num_format":"0.00",)"
    R"("border":{"top":{"style":"thin","color":"FF000000"}},"align_horizontal":"center","align_vertical":"top")";

INSTANTIATE_TEST_SUITE_P(
    ConditionalFormats, Goldens,
    testing::Values(
        golden_json<ConditionalFormatRule>(
            "rule, defaults", [] { return ConditionalFormatRule{}; },
            R"({"range":"","priority":0,"kind":{"type":"cell_is","operator":"greater_than","formula1":""}})"),
        golden_json<ConditionalFormatRule>(
            "rule, every field",
            [] {
                auto r = rule(CfTopN{10, false, false, std::nullopt});
                r.stop_if_true = true;
                return r;
            },
            R"({"range":"A1:B10","priority":1,"kind":{"type":"top_n","rank":10},"stop_if_true":true})"),
        golden_json<CfRuleKind>(
            "cell_is, every field",
            [] { return CfRuleKind(CfCellIs{CfOperator::between, "1", "10", every_cf_format_field()}); },
            std::string(R"({"type":"cell_is","operator":"between","formula1":"1","formula2":"10",)") + kEveryCfFormatKey +
                "}"),
        golden_json<CfRuleKind>("color_scale, defaults", [] { return CfRuleKind(CfColorScale{}); },
                                R"({"type":"color_scale","min_color":"","max_color":""})"),
        golden_json<CfRuleKind>(
            "color_scale, every field",
            [] {
                return CfRuleKind(CfColorScale{"F8696B", "FFEB84", "63BE7B",
                                               {CfvoType::min(), CfvoType::percentile(50), CfvoType::max()}});
            },
            R"({"type":"color_scale","min_color":"F8696B","mid_color":"FFEB84","max_color":"63BE7B",)"
            R"("cfvos":[{"type":"min"},{"type":"percentile","value":50.0},{"type":"max"}]})"),
        golden_json<CfRuleKind>("duplicate_values, defaults", [] { return CfRuleKind(CfDuplicateValues{}); },
                                R"({"type":"duplicate_values"})"),
        golden_json<CfRuleKind>("duplicate_values, every field",
                                [] { return CfRuleKind(CfDuplicateValues{true, every_cf_format_field()}); },
                                std::string(R"({"type":"duplicate_values","unique":true,)") + kEveryCfFormatKey + "}"),
        golden_json<CfRuleKind>(
            "data_bar, defaults", [] { return CfRuleKind(CfDataBar{}); },
            R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"min"},"color":"","show_value":true})"),
        golden_json<CfRuleKind>(
            "data_bar, every field",
            [] { return CfRuleKind(CfDataBar{CfvoType::num(-2.5), CfvoType::formula("$A$1"), "638EC6", false}); },
            R"({"type":"data_bar","min":{"type":"num","value":-2.5},"max":{"type":"formula","value":"$A$1"},)"
            R"("color":"638EC6","show_value":false})"),
        golden_json<CfRuleKind>("icon_set, defaults", [] { return CfRuleKind(CfIconSetRule{}); },
                                R"({"type":"icon_set","icon_set":"3Arrows","cfvos":[]})"),
        golden_json<CfRuleKind>(
            "icon_set, every field",
            [] {
                return CfRuleKind(CfIconSetRule{CfIconSet::boxes5,
                                                {CfvoType::percent(0), CfvoType::percent(20), CfvoType::num(40),
                                                 CfvoType::percentile(60), CfvoType::formula("B1")}});
            },
            R"({"type":"icon_set","icon_set":"5Boxes","cfvos":[{"type":"percent","value":0.0},)"
            R"({"type":"percent","value":20.0},{"type":"num","value":40.0},{"type":"percentile","value":60.0},)"
            R"({"type":"formula","value":"B1"}]})"),
        golden_json<CfRuleKind>("top_n, defaults", [] { return CfRuleKind(CfTopN{}); }, R"({"type":"top_n","rank":0})"),
        golden_json<CfRuleKind>("top_n, every field", [] { return CfRuleKind(CfTopN{10, true, true, 3}); },
                                R"({"type":"top_n","rank":10,"bottom":true,"percent":true,"dxf_id":3})"),
        golden_json<CfRuleKind>("above_average, defaults", [] { return CfRuleKind(CfAboveAverage{}); },
                                R"({"type":"above_average","above":true})"),
        golden_json<CfRuleKind>(
            "above_average, every field",
            [] { return CfRuleKind(CfAboveAverage{false, true, 2, every_cf_format_field()}); },
            std::string(R"({"type":"above_average","above":false,"equal_average":true,"std_dev":2,)") +
                kEveryCfFormatKey + "}"),
        golden_json<CfRuleKind>("expression, defaults", [] { return CfRuleKind(CfExpression{}); },
                                R"({"type":"expression","formula":""})"),
        golden_json<CfRuleKind>(
            "expression, every field",
            [] { return CfRuleKind(CfExpression{"MOD(ROW(),2)=0", 0, every_cf_format_field()}); },
            std::string(R"({"type":"expression","formula":"MOD(ROW(),2)=0","dxf_id":0,)") + kEveryCfFormatKey + "}"),
        golden_json<CfRegion>("region", [] { return CfRegion{1, 2, 30, 4}; },
                              R"({"startRow":1,"startCol":2,"endRow":30,"endCol":4})")));

const std::string kKindNames =
    "expected one of `cell_is`, `color_scale`, `duplicate_values`, `data_bar`, `icon_set`, `top_n`, "
    "`above_average`, `expression`";
const std::string kOperators =
    "expected one of `greater_than`, `less_than`, `equal`, `not_equal`, `greater_equal`, `less_equal`, `between`, "
    "`not_between`";
const std::string kIconSets =
    "expected one of `3Arrows`, `3ArrowsGray`, `3TrafficLights1`, `3Symbols`, `3Symbols2`, `3Flags`, `3Signs`, "
    "`3Stars`, `3Triangles`, `4Arrows`, `4ArrowsGray`, `4RedToBlack`, `4Rating`, `4TrafficLights`, `5Arrows`, "
    "`5ArrowsGray`, `5Rating`, `5Quarters`, `5Boxes`";

// A colour scale around one threshold list, to reach the thresholds' buffered path.
std::string scale_with(const std::string& cfvos) {
    return R"({"type":"color_scale","min_color":"a","max_color":"b","cfvos":)" + cfvos + "}";
}

INSTANTIATE_TEST_SUITE_P(
    RuleJson, Reads,
    testing::Values(
        Case{"empty list", from_tree<Rules>, "[]", "[]"},
        Case{"list as null", from_tree<Rules>, "null", "invalid type: null, expected a sequence"},
        Case{"rule neither object nor array", from_tree<Rules>, "[5]",
             "invalid type: integer `5`, expected struct ConditionalFormatRule"},
        Case{"stop_if_true false is not written", from_tree<ConditionalFormatRule>,
             R"({"range":"A1","priority":1,"kind":{"type":"duplicate_values"},"stop_if_true":false})",
             R"({"range":"A1","priority":1,"kind":{"type":"duplicate_values"}})"},
        Case{"array of three elements", from_tree<ConditionalFormatRule>, R"(["A1",1,{"type":"top_n","rank":10}])",
             R"({"range":"A1","priority":1,"kind":{"type":"top_n","rank":10}})"},
        Case{"array of four elements", from_tree<ConditionalFormatRule>,
             R"(["A1",1,{"type":"top_n","rank":10},true])",
             R"({"range":"A1","priority":1,"kind":{"type":"top_n","rank":10},"stop_if_true":true})"},
        Case{"array of two elements", from_tree<ConditionalFormatRule>, R"(["A1",1])",
             "invalid length 2, expected struct ConditionalFormatRule with 4 elements"},
        Case{"array of five elements", from_tree<ConditionalFormatRule>,
             R"(["A1",1,{"type":"top_n","rank":10},true,1])", "invalid length 5, expected fewer elements in array"},
        Case{"missing kind", from_tree<ConditionalFormatRule>, R"({"range":"A1","priority":1})",
             "missing field `kind`"},
        Case{"missing range named first", from_tree<ConditionalFormatRule>, R"({"kind":{"type":"top_n","rank":1}})",
             "missing field `range`"},
        Case{"negative priority", from_tree<ConditionalFormatRule>,
             R"({"range":"A1","priority":-1,"kind":{"type":"top_n","rank":1}})",
             "invalid value: integer `-1`, expected u32"},
        Case{"fractional priority", from_tree<ConditionalFormatRule>,
             R"({"range":"A1","priority":2.0,"kind":{"type":"top_n","rank":1}})",
             "invalid type: floating point `2.0`, expected u32"},
        Case{"stop_if_true null", from_tree<ConditionalFormatRule>,
             R"({"range":"A1","priority":1,"kind":{"type":"top_n","rank":1},"stop_if_true":null})",
             "invalid type: null, expected a boolean"},
        Case{"kind as text", from_tree<ConditionalFormatRule>, R"({"range":"A1","priority":1,"kind":"top_n"})",
             "invalid type: string \"top_n\", expected internally tagged enum CfRuleKind"},
        Case{"snapshot rule without kind", from_msgpack_spec<ConditionalFormatRule>, "82 a5'range' a2'A1' a8'priority' 01",
             "missing field `kind`"},
        Case{"snapshot kind as a bare integer", from_msgpack_spec<ConditionalFormatRule>,
             "83 a5'range' a2'A1' a8'priority' 01 a4'kind' 05",
             "invalid type: integer `5`, expected internally tagged enum CfRuleKind"}));

INSTANTIATE_TEST_SUITE_P(
    RuleKindJson, Reads,
    testing::Values(
        Case{"without type", from_tree<CfRuleKind>, R"({"rank":10})", "missing field `type`"},
        Case{"keys keep their case", from_tree<CfRuleKind>, R"({"Type":"top_n","rank":10})", "missing field `type`"},
        Case{"empty array", from_tree<CfRuleKind>, "[]", "missing field `type`"},
        Case{"type as number", from_tree<CfRuleKind>, R"({"type":5})",
             "invalid type: integer `5`, expected variant identifier"},
        Case{"type as one-key object", from_tree<CfRuleKind>, R"({"type":{"top_n":null},"rank":1})",
             "invalid type: map, expected variant identifier"},
        Case{"unknown type", from_tree<CfRuleKind>, R"({"type":"topN"})", "unknown variant `topN`, " + kKindNames},
        Case{"between without formula2", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"between","formula1":"1"})",
             R"({"type":"cell_is","operator":"between","formula1":"1"})"},
        Case{"formula2 null", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"equal","formula1":"1","formula2":null})",
             R"({"type":"cell_is","operator":"equal","formula1":"1"})"},
        Case{"icon_set without cfvos", from_tree<CfRuleKind>, R"({"type":"icon_set","icon_set":"3Flags"})",
             "missing field `cfvos`"},
        Case{"icon_set with no thresholds writes them", from_tree<CfRuleKind>,
             R"({"type":"icon_set","icon_set":"3Flags","cfvos":[]})",
             R"({"type":"icon_set","icon_set":"3Flags","cfvos":[]})"},
        Case{"color_scale without cfvos", from_tree<CfRuleKind>, R"({"type":"color_scale","min_color":"a","max_color":"b"})",
             R"({"type":"color_scale","min_color":"a","max_color":"b"})"},
        Case{"color_scale with no thresholds leaves them out", from_tree<CfRuleKind>, scale_with("[]"),
             R"({"type":"color_scale","min_color":"a","max_color":"b"})"},
        Case{"data_bar keys in any order; type first and show_value last on writing", from_tree<CfRuleKind>,
             R"({"max":{"type":"max"},"type":"data_bar","min":{"type":"min"},"color":"FF638EC6"})",
             R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"max"},"color":"FF638EC6","show_value":true})"},
        Case{"data_bar show_value false is written", from_tree<CfRuleKind>,
             R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"max"},"color":"c","show_value":false})",
             R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"max"},"color":"c","show_value":false})"},
        Case{"data_bar without color", from_tree<CfRuleKind>,
             R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"max"}})", "missing field `color`"},
        Case{"above_average alone", from_tree<CfRuleKind>, R"({"type":"above_average"})",
             R"({"type":"above_average","above":true})"},
        Case{"above_average false is written", from_tree<CfRuleKind>, R"({"type":"above_average","above":false})",
             R"({"type":"above_average","above":false})"},
        Case{"duplicate_values alone", from_tree<CfRuleKind>, R"({"type":"duplicate_values"})",
             R"({"type":"duplicate_values"})"},
        Case{"top_n alone with a rank", from_tree<CfRuleKind>, R"({"type":"top_n","rank":10})",
             R"({"type":"top_n","rank":10})"},
        Case{"top_n without rank", from_tree<CfRuleKind>, R"({"type":"top_n"})", "missing field `rank`"},
        Case{"top_n array", from_tree<CfRuleKind>, R"(["top_n",10])", R"({"type":"top_n","rank":10})"},
        Case{"top_n array of the tag alone", from_tree<CfRuleKind>, R"(["top_n"])",
             "invalid length 0, expected struct variant CfRuleKind::TopN with 4 elements"},
        Case{"top_n array of five values", from_tree<CfRuleKind>, R"(["top_n",10,false,false,null,1])",
             "invalid length 5, expected 4 elements in sequence"},
        Case{"color_scale array of one colour", from_tree<CfRuleKind>, R"(["color_scale","a"])",
             "invalid length 2, expected struct variant CfRuleKind::ColorScale with 4 elements"},
        Case{"color_scale array of three colours", from_tree<CfRuleKind>, R"(["color_scale","a","b","c"])",
             R"({"type":"color_scale","min_color":"a","mid_color":"b","max_color":"c"})"},
        Case{"data_bar array", from_tree<CfRuleKind>, R"(["data_bar",{"type":"min"},["num",7],"c"])",
             R"({"type":"data_bar","min":{"type":"min"},"max":{"type":"num","value":7.0},"color":"c","show_value":true})"},
        Case{"data_bar array of five values", from_tree<CfRuleKind>,
             R"(["data_bar",{"type":"min"},{"type":"max"},"c",true,1])", "invalid length 5, expected 4 elements in sequence"},
        Case{"icon_set array", from_tree<CfRuleKind>, R"(["icon_set","3Stars",[]])",
             R"({"type":"icon_set","icon_set":"3Stars","cfvos":[]})"},
        Case{"icon_set array without thresholds", from_tree<CfRuleKind>, R"(["icon_set","3Stars"])",
             "invalid length 1, expected struct variant CfRuleKind::IconSet with 2 elements"},
        Case{"cell_is has no array form", from_tree<CfRuleKind>, R"(["cell_is","equal","1"])",
             "invalid type: sequence, expected struct variant CfRuleKind::CellIs"},
        Case{"duplicate_values has no array form", from_tree<CfRuleKind>, R"(["duplicate_values"])",
             "invalid type: sequence, expected struct variant CfRuleKind::DuplicateValues"},
        Case{"above_average has no array form", from_tree<CfRuleKind>, R"(["above_average",true])",
             "invalid type: sequence, expected struct variant CfRuleKind::AboveAverage"},
        Case{"expression has no array form", from_tree<CfRuleKind>, R"(["expression","A1>0"])",
             "invalid type: sequence, expected struct variant CfRuleKind::Expression"},
        Case{"operator as one-key object", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":{"between":null},"formula1":"1"})",
             R"({"type":"cell_is","operator":"between","formula1":"1"})"},
        Case{"operator as one-key object holding {}", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":{"between":{}},"formula1":"1"})",
             R"({"type":"cell_is","operator":"between","formula1":"1"})"},
        Case{"operator object holding a number", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":{"between":1},"formula1":"1"})", "invalid type: integer `1`, expected unit"},
        Case{"operator as number", from_tree<CfRuleKind>, R"({"type":"cell_is","operator":6,"formula1":"1"})",
             "invalid type: integer `6`, expected string or map"},
        Case{"operator unknown", from_tree<CfRuleKind>, R"({"type":"cell_is","operator":"gt","formula1":"1"})",
             "unknown variant `gt`, " + kOperators},
        Case{"icon set names keep their case", from_tree<CfRuleKind>,
             R"({"type":"icon_set","icon_set":"3arrows","cfvos":[]})", "unknown variant `3arrows`, " + kIconSets},
        Case{"no second traffic-light family of three", from_tree<CfRuleKind>,
             R"({"type":"icon_set","icon_set":"3TrafficLights2","cfvos":[]})",
             "unknown variant `3TrafficLights2`, " + kIconSets},
        Case{"of two wrong keys the first in byte order", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":5,"formula1":5})", "invalid type: integer `5`, expected a string"}));

INSTANTIATE_TEST_SUITE_P(
    InlineFormatJson, Reads,
    testing::Values(
        Case{"format keys stand beside the kind's; unknown keys ignored", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"equal","formula1":"1","bold":true,"junk":{"x":1}})",
             R"({"type":"cell_is","operator":"equal","formula1":"1","bold":true})"},
        Case{"bold false kept, italic null not set", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"equal","formula1":"1","bold":false,"italic":null})",
             R"({"type":"cell_is","operator":"equal","formula1":"1","bold":false})"},
        Case{"the cell format's keys are not format keys", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"equal","formula1":"1","color":"red","bg_color":"blue","borders":{}})",
             R"({"type":"cell_is","operator":"equal","formula1":"1"})"},
        Case{"dxf_id is no key of cell_is", from_tree<CfRuleKind>,
             R"({"type":"cell_is","operator":"equal","formula1":"1","dxf_id":4})",
             R"({"type":"cell_is","operator":"equal","formula1":"1"})"},
        Case{"border with only top", from_tree<CfRuleKind>,
             R"({"type":"expression","formula":"A1","border":{"top":{"style":"thin","color":"FF0000"}}})",
             R"({"type":"expression","formula":"A1","border":{"top":{"style":"thin","color":"FF0000"}}})"},
        Case{"border in array form", from_tree<CfRuleKind>,
             R"({"type":"duplicate_values","border":[null,{"style":"hair"}]})",
             R"({"type":"duplicate_values","border":{"right":{"style":"hair"}}})"},
        Case{"format keys of the four kinds, in table order", from_tree<CfRuleKind>,
             R"({"align_vertical":"v","type":"above_average","font_color":"f","above":false,"background_color":"b"})",
             R"({"type":"above_average","above":false,"background_color":"b","font_color":"f","align_vertical":"v"})"},
        Case{"top_n takes no format", from_tree<CfRuleKind>, R"({"type":"top_n","rank":1,"bold":true})",
             R"({"type":"top_n","rank":1})"},
        Case{"bold as text", from_tree<CfRuleKind>, R"({"type":"expression","formula":"A1","bold":"yes"})",
             "invalid type: string \"yes\", expected a boolean"},
        Case{"a bad format key waits for the kind's own keys", from_tree<CfRuleKind>,
             R"({"type":"expression","bold":"yes"})", "missing field `formula`"},
        Case{"format text as number", from_tree<CfRuleKind>,
             R"({"type":"duplicate_values","background_color":1})", "invalid type: integer `1`, expected a string"},
        Case{"border as text", from_tree<CfRuleKind>, R"({"type":"duplicate_values","border":"thin"})",
             "invalid type: string \"thin\", expected struct CellBorders"}));

INSTANTIATE_TEST_SUITE_P(
    ThresholdJson, Reads,
    testing::Values(
        Case{"num 50 from an integer and from a float", from_tree<CfRuleKind>,
             scale_with(R"([{"type":"num","value":50},{"value":50.0,"type":"num"}])"),
             scale_with(R"([{"type":"num","value":50.0},{"type":"num","value":50.0}])")},
        Case{"a threshold that is not finite writes null and reads it back", from_tree<CfRuleKind>,
             scale_with(R"([{"type":"percent","value":null}])"), scale_with(R"([{"type":"percent","value":null}])")},
        Case{"min with null value", from_tree<CfRuleKind>, scale_with(R"([{"type":"min","value":null}])"),
             scale_with(R"([{"type":"min"}])")},
        Case{"min with a value", from_tree<CfRuleKind>, scale_with(R"([{"type":"min","value":0}])"),
             "invalid type: integer `0`, expected unit variant CfvoType::Min"},
        Case{"max with a value", from_tree<CfRuleKind>, scale_with(R"([{"type":"max","value":"x"}])"),
             "invalid type: string \"x\", expected unit variant CfvoType::Max"},
        Case{"without type", from_tree<CfRuleKind>, scale_with(R"([{"value":1}])"), "missing field `type`"},
        Case{"num without value", from_tree<CfRuleKind>, scale_with(R"([{"type":"num"}])"), "missing field `value`"},
        Case{"formula without value", from_tree<CfRuleKind>, scale_with(R"([{"type":"formula"}])"),
             "missing field `value`"},
        Case{"num given as text", from_tree<CfRuleKind>, scale_with(R"([{"type":"num","value":"5"}])"),
             "invalid type: string \"5\", expected f64"},
        Case{"formula given as number", from_tree<CfRuleKind>, scale_with(R"([{"type":"formula","value":5}])"),
             "invalid type: integer `5`, expected a string"},
        Case{"unknown kind", from_tree<CfRuleKind>, scale_with(R"([{"type":"number","value":5}])"),
             "unknown variant `number`, expected one of `min`, `max`, `num`, `percent`, `percentile`, `formula`"},
        Case{"type as one-key object", from_tree<CfRuleKind>, scale_with(R"([{"type":{"formula":null},"value":"A1"}])"),
             scale_with(R"([{"type":"formula","value":"A1"}])")},
        Case{"array form by name and by position", from_tree<CfRuleKind>, scale_with(R"([["percentile",9],[2,5]])"),
             scale_with(R"([{"type":"percentile","value":9.0},{"type":"num","value":5.0}])")},
        Case{"position past the six kinds", from_tree<CfRuleKind>, scale_with("[[6,5]]"),
             "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        Case{"array of three elements", from_tree<CfRuleKind>, scale_with(R"([["num",5,1]])"),
             "invalid length 3, expected 2 elements in sequence"},
        Case{"array of the tag alone", from_tree<CfRuleKind>, scale_with(R"([["min"]])"),
             "invalid length 1, expected adjacently tagged enum CfvoType"},
        Case{"neither object nor array", from_tree<CfRuleKind>, scale_with(R"(["min"])"),
             "invalid type: string \"min\", expected adjacently tagged enum CfvoType"},
        Case{"thresholds not a list", from_tree<CfRuleKind>, scale_with("{}"), "invalid type: map, expected a sequence"},
        Case{"a data bar end that is not finite", from_tree<CfRuleKind>,
             R"({"type":"data_bar","min":{"type":"num","value":null},"max":{"type":"max"},"color":"c"})",
             R"({"type":"data_bar","min":{"type":"num","value":null},"max":{"type":"max"},"color":"c","show_value":true})"}));

INSTANTIATE_TEST_SUITE_P(
    RegionJson, Reads,
    testing::Values(Case{"array of four", from_tree<CfRegion>, "[0,1,2,3]",
                         R"({"startRow":0,"startCol":1,"endRow":2,"endCol":3})"},
                    Case{"array of three", from_tree<CfRegion>, "[0,1,2]",
                         "invalid length 3, expected struct CfRegion with 4 elements"},
                    Case{"snake_case keys are not its keys", from_tree<CfRegion>,
                         R"({"start_row":0,"startCol":1,"endRow":2,"endCol":3})", "missing field `startRow`"},
                    Case{"negative row", from_tree<CfRegion>, R"({"startRow":-1,"startCol":1,"endRow":2,"endCol":3})",
                         "invalid value: integer `-1`, expected u32"}));

TEST(CfvoTypeModel, KindsAndPayloadsFollowTheWireOrder) {
    EXPECT_EQ(CfvoType().kind(), CfvoKind::min);
    EXPECT_EQ(CfvoType::max().kind(), CfvoKind::max);
    EXPECT_EQ(CfvoType::percent(3).number(), 3.0);
    EXPECT_EQ(CfvoType::percentile(4).kind(), CfvoKind::percentile);
    EXPECT_EQ(CfvoType::min().number(), std::nullopt);
    EXPECT_EQ(*CfvoType::formula("A1").formula_text(), "A1");
    EXPECT_EQ(CfvoType::num(1).formula_text(), nullptr);
    EXPECT_NE(CfvoType::num(1), CfvoType::percent(1));
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

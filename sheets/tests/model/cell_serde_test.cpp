// Rows, cells, cell values, rich-text runs, array formulas and the position records in JSON and
// MessagePack: golden forms written from the key tables, then the edge cases of each form.
#include "sheets/model/cell.hpp"
#include "sheets/model/cell_serde.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include "serde/number_text.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

Cell every_cell_field() {
    Cell c(CellValue::number(3.0));
    c.formula = "SOMA(A1:A2)";
    c.format = make_format(made<CellFormat>([](auto& f) { f.bold = true; }));
    c.hyperlink_mut() = "https://x";
    c.array_formula_mut() = ArrayFormula{"A1:A2"};
    c.rich_text_mut() = std::vector<TextRun>{made<TextRun>([](auto& r) {
        r.text = "a";
        r.bold = true;
    })};
    return c;
}

TextRun every_run_field() {
    return TextRun{.text = "ab",
                   .bold = true,
                   .italic = true,
                   .underline = UnderlineStyle::single_accounting,
                   .strike = true,
                   .vert_align = "subscript",
                   .color = "FF0000",
                   .font_family = "Arial",
                   .font_size = 9.5};
}

const std::string kNumber = "82 a4'type' a6'number' a5'value' ";
const std::string kEmptyValue = "81 a4'type' a5'empty'";

INSTANTIATE_TEST_SUITE_P(
    Values, Goldens,
    testing::Values(
        golden<CellValue>("empty", [] { return CellValue::empty(); }, R"({"type":"empty"})", kEmptyValue),
        golden<CellValue>("string", [] { return CellValue::string("x"); }, R"({"type":"string","value":"x"})",
                          "82 a4'type' a6'string' a5'value' a1'x'"),
        golden<CellValue>("number", [] { return CellValue::number(1.5); }, R"({"type":"number","value":1.5})",
                          kNumber + "cb 3f f8 00 00 00 00 00 00"),
        golden<CellValue>("whole number stays a float", [] { return CellValue::number(2); },
                          R"({"type":"number","value":2.0})", kNumber + "cb 40 00 00 00 00 00 00 00"),
        golden<CellValue>("negative zero", [] { return CellValue::number(-0.0); }, R"({"type":"number","value":-0.0})",
                          kNumber + "cb 80 00 00 00 00 00 00 00"),
        golden<CellValue>("NaN", [] { return CellValue::number(std::nan("")); }, R"({"type":"number","value":"NaN"})",
                          kNumber + "a3'NaN'"),
        golden<CellValue>("infinity", [] { return CellValue::number(kInf); }, R"({"type":"number","value":"Infinity"})",
                          kNumber + "a8'Infinity'"),
        golden<CellValue>("negative infinity", [] { return CellValue::number(-kInf); },
                          R"({"type":"number","value":"-Infinity"})", kNumber + "a9'-Infinity'"),
        golden<CellValue>("bool", [] { return CellValue::boolean(false); }, R"({"type":"bool","value":false})",
                          "82 a4'type' a4'bool' a5'value' c2"),
        golden<CellValue>("error", [] { return CellValue::error("#DIV/0!"); }, R"({"type":"error","value":"#DIV/0!"})",
                          "82 a4'type' a5'error' a5'value' a7'#DIV/0!'"),
        golden<CellValue>("datetime", [] { return CellValue::datetime("2024-01-02T03:04:05"); },
                          R"({"type":"datetime","value":"2024-01-02T03:04:05"})",
                          "82 a4'type' a8'datetime' a5'value' b3'2024-01-02T03:04:05'")));

INSTANTIATE_TEST_SUITE_P(
    Records, Goldens,
    testing::Values(
        golden<TextRun>("TextRun, defaults", [] { return TextRun{}; }, R"({"text":""})", "81 a4'text' a0"),
        golden<TextRun>("TextRun, every field", every_run_field,
                        R"({"text":"ab","bold":true,"italic":true,"underline":"singleAccounting","strike":true,)"
                        R"("vert_align":"subscript","color":"FF0000","font_family":"Arial","font_size":9.5})",
                        "89 a4'text' a2'ab' a4'bold' c3 a6'italic' c3 a9'underline' b0'singleAccounting' a6'strike' c3 "
                        "aa'vert_align' a9'subscript' a5'color' a6'FF0000' ab'font_family' a5'Arial' "
                        "a9'font_size' cb 40 23 00 00 00 00 00 00"),
        golden<TextRun>("TextRun, false flag left out",
                        [] {
                            return made<TextRun>([](auto& r) {
                                r.text = "a";
                                r.underline = UnderlineStyle::double_;
                            });
                        },
                        R"({"text":"a","underline":"double"})", "82 a4'text' a1'a' a9'underline' a6'double'"),
        golden<ArrayFormula>("ArrayFormula, defaults", [] { return ArrayFormula{}; }, R"({"range":""})", "81 a5'range' a0"),
        golden<ArrayFormula>("ArrayFormula, every field", [] { return ArrayFormula{"A1:B3"}; }, R"({"range":"A1:B3"})",
                             "81 a5'range' a5'A1:B3'"),
        golden<Cell>("Cell, defaults", [] { return Cell{}; }, R"({"value":{"type":"empty"}})",
                     "81 a5'value' " + kEmptyValue),
        golden<Cell>("Cell, every field", every_cell_field,
                     R"j({"value":{"type":"number","value":3.0},"formula":"SOMA(A1:A2)","format":{"bold":true},)j"
                     R"("hyperlink":"https://x","array_formula":{"range":"A1:A2"},"rich_text":[{"text":"a","bold":true}]})",
                     "86 a5'value' " + kNumber + "cb 40 08 00 00 00 00 00 00 a7'formula' ab'SOMA(A1:A2)' "
                     "a6'format' 81 a4'bold' c3 a9'hyperlink' a9'https://x' ad'array_formula' 81 a5'range' a5'A1:A2' "
                     "a9'rich_text' 91 82 a4'text' a1'a' a4'bold' c3"),
        golden<Cell>("Cell, format by index",
                     [] {
                         Cell c;
                         c.format = make_format_index(300);
                         return c;
                     },
                     R"({"value":{"type":"empty"},"format":300})", "82 a5'value' " + kEmptyValue + " a6'format' cd 01 2c"),
        golden<Cell>("Cell, present but empty texts and runs",
                     [] {
                         Cell c;
                         c.formula = "";
                         c.hyperlink_mut() = "";
                         c.rich_text_mut() = std::vector<TextRun>{};
                         return c;
                     },
                     R"({"value":{"type":"empty"},"formula":"","hyperlink":"","rich_text":[]})",
                     "84 a5'value' " + kEmptyValue + " a7'formula' a0 a9'hyperlink' a0 a9'rich_text' 90"),
        golden<Row>("Row, defaults", [] { return Row{}; }, R"({"cells":[]})", "81 a5'cells' 90"),
        golden<Row>("Row, cells sharing one format are each written in full",
                    [] {
                        Row row;
                        const FormatHandle shared = make_format(made<CellFormat>([](auto& f) { f.italic = true; }));
                        row.cells.emplace_back(CellValue::boolean(true)).format = shared;
                        row.cells.emplace_back().format = shared;
                        return row;
                    },
                    R"({"cells":[{"value":{"type":"bool","value":true},"format":{"italic":true}},)"
                    R"({"value":{"type":"empty"},"format":{"italic":true}}]})",
                    "81 a5'cells' 92 82 a5'value' 82 a4'type' a4'bool' a5'value' c3 a6'format' 81 a6'italic' c3 "
                    "82 a5'value' " + kEmptyValue + " a6'format' 81 a6'italic' c3"),
        golden<CellAddr>("CellAddr, defaults", [] { return CellAddr{}; }, R"({"sheet":"","row":0,"col":0})",
                         "83 a5'sheet' a0 a3'row' 00 a3'col' 00"),
        golden<CellAddr>("CellAddr, every field", [] { return CellAddr{"Plan1", 1048575, 16383}; },
                         R"({"sheet":"Plan1","row":1048575,"col":16383})",
                         "83 a5'sheet' a5'Plan1' a3'row' ce 00 0f ff ff a3'col' cd 3f ff"),
        golden<MergeRange>("MergeRange, defaults", [] { return MergeRange{}; },
                           R"({"start_row":0,"start_col":0,"end_row":0,"end_col":0})",
                           "84 a9'start_row' 00 a9'start_col' 00 a7'end_row' 00 a7'end_col' 00"),
        golden<MergeRange>("MergeRange, every field", [] { return MergeRange{1, 2, 300, 4}; },
                           R"({"start_row":1,"start_col":2,"end_row":300,"end_col":4})",
                           "84 a9'start_row' 01 a9'start_col' 02 a7'end_row' cd 01 2c a7'end_col' 04"),
        golden<FrozenPane>("FrozenPane, defaults", [] { return FrozenPane{}; }, R"({"x_split":0,"y_split":0})",
                           "82 a7'x_split' 00 a7'y_split' 00"),
        golden<FrozenPane>("FrozenPane, every field", [] { return FrozenPane{1, 2}; }, R"({"x_split":1,"y_split":2})",
                           "82 a7'x_split' 01 a7'y_split' 02")));

const std::string kNumberExpected = R"(expected um número JSON ou uma das sentinelas "NaN"/"Infinity"/"-Infinity")";
const std::string kSixKinds = "expected one of `string`, `number`, `bool`, `empty`, `error`, `datetime`";

INSTANTIATE_TEST_SUITE_P(
    CellValueJson, Reads,
    testing::Values(
        Case{"integer is read as a float", from_tree<CellValue>, R"({"type":"number","value":3})",
             R"({"type":"number","value":3.0})"},
        Case{"number as text", from_tree<CellValue>, R"({"type":"number","value":"12.5"})", R"({"type":"number","value":12.5})"},
        Case{"number text with an exponent", from_tree<CellValue>, R"({"type":"number","value":"1e3"})",
             R"({"type":"number","value":1000.0})"},
        Case{"+Infinity", from_tree<CellValue>, R"({"type":"number","value":"+Infinity"})",
             R"({"type":"number","value":"Infinity"})"},
        Case{"NAN in capitals", from_tree<CellValue>, R"({"type":"number","value":"NAN"})", R"({"type":"number","value":"NaN"})"},
        Case{"number text that is no number", from_tree<CellValue>, R"({"type":"number","value":"abc"})",
             "número de célula ilegível no fio: abc"},
        Case{"decimal comma", from_tree<CellValue>, R"({"type":"number","value":"3,5"})", "número de célula ilegível no fio: 3,5"},
        Case{"empty number text", from_tree<CellValue>, R"({"type":"number","value":""})", "número de célula ilegível no fio: "},
        Case{"number null", from_tree<CellValue>, R"({"type":"number","value":null})", "invalid type: null, " + kNumberExpected},
        Case{"number as boolean", from_tree<CellValue>, R"({"type":"number","value":true})",
             "invalid type: boolean `true`, " + kNumberExpected},
        Case{"largest unsigned integer", from_tree<CellValue>, R"({"type":"number","value":18446744073709551615})",
             R"({"type":"number","value":1.8446744073709552e+19})"},
        Case{"number without value", from_tree<CellValue>, R"({"type":"number"})", "missing field `value`"},
        Case{"string without value", from_tree<CellValue>, R"({"type":"string"})", "missing field `value`"},
        Case{"empty", from_tree<CellValue>, R"({"type":"empty"})", R"({"type":"empty"})"},
        Case{"empty with null", from_tree<CellValue>, R"({"type":"empty","value":null})", R"({"type":"empty"})"},
        Case{"empty with a value", from_tree<CellValue>, R"({"type":"empty","value":0})",
             "invalid type: integer `0`, expected unit variant CellValue::Empty"},
        Case{"value before type, extra key", from_tree<CellValue>, R"({"value":"x","style":1,"type":"string"})",
             R"({"type":"string","value":"x"})"},
        Case{"without type", from_tree<CellValue>, R"({"value":1})", "missing field `type`"},
        Case{"empty object", from_tree<CellValue>, "{}", "missing field `type`"},
        Case{"unknown kind", from_tree<CellValue>, R"({"type":"Number","value":1})", "unknown variant `Number`, " + kSixKinds},
        Case{"kind as one-key object", from_tree<CellValue>, R"({"type":{"string":null},"value":"abc"})",
             R"({"type":"string","value":"abc"})"},
        Case{"kind object with a value", from_tree<CellValue>, R"({"type":{"string":true},"value":"abc"})",
             "invalid type: boolean `true`, expected unit"},
        Case{"kind empty object", from_tree<CellValue>, R"({"type":{},"value":1})",
             "invalid value: map, expected map with a single key"},
        Case{"kind as number", from_tree<CellValue>, R"({"type":1,"value":1})", "invalid type: integer `1`, expected string or map"},
        Case{"string content not text", from_tree<CellValue>, R"({"type":"error","value":7})",
             "invalid type: integer `7`, expected a string"},
        Case{"bool content not boolean", from_tree<CellValue>, R"({"type":"bool","value":"true"})",
             "invalid type: string \"true\", expected a boolean"},
        Case{"array", from_tree<CellValue>, R"(["bool",true])", R"({"type":"bool","value":true})"},
        Case{"array of the kind alone", from_tree<CellValue>, R"(["empty"])",
             "invalid length 1, expected adjacently tagged enum CellValue"},
        Case{"empty array", from_tree<CellValue>, "[]", "invalid length 0, expected adjacently tagged enum CellValue"},
        Case{"array of three", from_tree<CellValue>, R"(["bool",true,1])", "invalid length 3, expected fewer elements in array"},
        Case{"array kind by position", from_tree<CellValue>, "[1,5]", "invalid type: integer `1`, expected variant identifier"},
        Case{"null", from_tree<CellValue>, "null", "invalid type: null, expected adjacently tagged enum CellValue"},
        Case{"text", from_tree<CellValue>, R"("x")", "invalid type: string \"x\", expected adjacently tagged enum CellValue"}));

INSTANTIATE_TEST_SUITE_P(
    CellJson, Reads,
    testing::Values(
        Case{"value only", from_tree<Cell>, R"({"value":{"type":"empty"}})", R"({"value":{"type":"empty"}})"},
        Case{"value only, array form", from_tree<Cell>, R"([{"type":"empty"}])", R"({"value":{"type":"empty"}})"},
        Case{"array of value and formula", from_tree<Cell>, R"j([{"type":"number","value":1},"SOMA(1)"])j",
             R"j({"value":{"type":"number","value":1.0},"formula":"SOMA(1)"})j"},
        Case{"array with every element", from_tree<Cell>,
             R"([{"type":"empty"},null,7,"h",["A1"],[["r"]]])",
             R"({"value":{"type":"empty"},"format":7,"hyperlink":"h","array_formula":{"range":"A1"},"rich_text":[{"text":"r"}]})"},
        Case{"array of seven", from_tree<Cell>, R"([{"type":"empty"},null,null,null,null,null,null])",
             "invalid length 7, expected fewer elements in array"},
        Case{"empty array", from_tree<Cell>, "[]", "invalid length 0, expected struct Cell with 6 elements"},
        Case{"without value", from_tree<Cell>,
             R"({"formula":"x","format":1,"hyperlink":"h","array_formula":{"range":"A1"},"rich_text":[]})",
             "missing field `value`"},
        Case{"value null", from_tree<Cell>, R"({"value":null})", "invalid type: null, expected adjacently tagged enum CellValue"},
        Case{"formula not text", from_tree<Cell>, R"({"value":{"type":"empty"},"formula":5})",
             "invalid type: integer `5`, expected a string"},
        Case{"nulls are absent", from_tree<Cell>,
             R"({"value":{"type":"empty"},"formula":null,"format":null,"hyperlink":null,"array_formula":null,"rich_text":null})",
             R"({"value":{"type":"empty"}})"},
        Case{"empty run list kept", from_tree<Cell>, R"({"value":{"type":"empty"},"rich_text":[]})",
             R"({"value":{"type":"empty"},"rich_text":[]})"},
        Case{"run list not a list", from_tree<Cell>, R"({"value":{"type":"empty"},"rich_text":{}})",
             "invalid type: map, expected a sequence"},
        Case{"run null", from_tree<Cell>, R"({"value":{"type":"empty"},"rich_text":[null]})",
             "invalid type: null, expected struct TextRun"},
        Case{"format by index", from_tree<Cell>, R"({"value":{"type":"empty"},"format":3})",
             R"({"value":{"type":"empty"},"format":3})"},
        Case{"format empty object", from_tree<Cell>, R"({"value":{"type":"empty"},"format":{}})",
             R"({"value":{"type":"empty"},"format":{}})"},
        Case{"array formula", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":{"range":"A1:B3","x":1}})",
             R"({"value":{"type":"empty"},"array_formula":{"range":"A1:B3"}})"},
        Case{"array formula as an array", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":["A1:B3"]})",
             R"({"value":{"type":"empty"},"array_formula":{"range":"A1:B3"}})"},
        Case{"array formula without range", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":{}})",
             "missing field `range`"},
        Case{"array formula empty array", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":[]})",
             "invalid length 0, expected struct ArrayFormula with 1 element"},
        Case{"array formula of two", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":["A1","B2"]})",
             "invalid length 2, expected fewer elements in array"},
        Case{"array formula of a number", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":[5]})",
             "invalid type: integer `5`, expected a string"},
        Case{"array formula as text", from_tree<Cell>, R"({"value":{"type":"empty"},"array_formula":"A1"})",
             "invalid type: string \"A1\", expected struct ArrayFormula"},
        Case{"cell null", from_tree<Row>, R"({"cells":[null]})", "invalid type: null, expected struct Cell"},
        Case{"cells null", from_tree<Row>, R"({"cells":null})", "invalid type: null, expected a sequence"},
        Case{"row with an extra key", from_tree<Row>, R"({"n":1,"cells":[]})", R"({"cells":[]})"},
        Case{"row as empty array", from_tree<Row>, "[]", "invalid length 0, expected struct Row with 1 element"},
        Case{"run with text only", from_tree<TextRun>, R"({"text":"a"})", R"({"text":"a"})"},
        Case{"run without text", from_tree<TextRun>, R"({"bold":true})", "missing field `text`"},
        Case{"run bold null", from_tree<TextRun>, R"({"text":"a","bold":null})", "invalid type: null, expected a boolean"},
        Case{"run bold false", from_tree<TextRun>, R"({"text":"a","bold":false})", R"({"text":"a"})"},
        Case{"run size 11", from_tree<TextRun>, R"({"text":"a","font_size":11})", R"({"text":"a","font_size":11.0})"},
        Case{"run size as text", from_tree<TextRun>, R"({"text":"a","font_size":"11"})",
             "invalid type: string \"11\", expected f64"},
        Case{"run underline object", from_tree<TextRun>, R"({"text":"a","underline":{"double":null}})",
             R"({"text":"a","underline":"double"})"},
        Case{"run underline with a capital", from_tree<TextRun>, R"({"text":"a","underline":"Double"})",
             "unknown variant `Double`, expected one of `single`, `double`, `singleAccounting`, `doubleAccounting`"},
        Case{"run colour null", from_tree<TextRun>, R"({"text":"a","color":null})", R"({"text":"a"})"},
        Case{"run empty array", from_tree<TextRun>, "[]", "invalid length 0, expected struct TextRun with 9 elements"},
        Case{"run of ten", from_tree<TextRun>, R"(["a",false,false,null,false,null,null,null,null,null])",
             "invalid length 10, expected fewer elements in array"},
        Case{"address row -1", from_tree<CellAddr>, R"({"sheet":"P","row":-1,"col":0})", "invalid value: integer `-1`, expected u64"},
        Case{"address row 1.5", from_tree<CellAddr>, R"({"sheet":"P","row":1.5,"col":0})",
             "invalid type: floating point `1.5`, expected u64"},
        Case{"address array", from_tree<CellAddr>, R"(["P",1,2])", R"({"sheet":"P","row":1,"col":2})"},
        Case{"address array short", from_tree<CellAddr>, R"(["P",1])", "invalid length 2, expected struct CellAddr with 3 elements"},
        Case{"merge array short", from_tree<MergeRange>, "[1,2,3]", "invalid length 3, expected struct MergeRange with 4 elements"},
        Case{"merge past u32", from_tree<MergeRange>, R"({"start_row":4294967296,"start_col":0,"end_row":0,"end_col":0})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"pane without y", from_tree<FrozenPane>, R"({"x_split":1})", "missing field `y_split`"}));

// The `format` slot read alone: "none", "index N", or the format record.
std::string format_ref(std::string_view text) {
    const auto parsed = serde::parse_json(text);
    if (!parsed) return "parse: " + parsed.error().message();
    const auto handle = deserialize_cell_format_ref(*parsed);
    if (!handle) return handle.error().message();
    if (!*handle) return "none";
    if ((*handle)->format_id) {
        return "index " + std::to_string(*(*handle)->format_id) + ((*handle)->format == CellFormat{} ? "" : " and fields");
    }
    return serde::to_json((*handle)->format);
}

const std::string kIndexExpected = "expected um objeto CellFormat ou um índice numérico de `cell_formats`";

INSTANTIATE_TEST_SUITE_P(
    FormatSlotJson, Reads,
    testing::Values(Case{"null", format_ref, "null", "none"}, Case{"0", format_ref, "0", "index 0"},
                    Case{"largest index", format_ref, "4294967295", "index 4294967295"},
                    Case{"past u32", format_ref, "4294967296", "format_id 4294967296 não cabe em u32"},
                    Case{"object", format_ref, R"({"italic":true})", R"({"italic":true})"},
                    Case{"empty object", format_ref, "{}", "{}"},
                    Case{"negative", format_ref, "-1", "invalid type: integer `-1`, " + kIndexExpected},
                    Case{"fraction", format_ref, "1.5", "invalid type: floating point `1.5`, " + kIndexExpected},
                    Case{"whole float", format_ref, "2.0", "invalid type: floating point `2.0`, " + kIndexExpected},
                    Case{"boolean", format_ref, "true", "invalid type: boolean `true`, " + kIndexExpected},
                    Case{"text", format_ref, R"("3")", "invalid type: string \"3\", " + kIndexExpected},
                    Case{"array form not taken here", format_ref, "[1]", "invalid type: sequence, " + kIndexExpected},
                    Case{"empty array", format_ref, "[]", "invalid type: sequence, " + kIndexExpected},
                    Case{"error inside the object", format_ref, R"({"bold":1})",
                         "invalid type: integer `1`, expected a boolean"}));

const std::string kEmptyCell = "82 a5'value' " + kEmptyValue + " a6'format' ";

INSTANTIATE_TEST_SUITE_P(
    CellMsgpack, Reads,
    testing::Values(
        Case{"number from a fixint", from_msgpack_spec<CellValue>, kNumber + "03", R"({"type":"number","value":3.0})"},
        Case{"number from int 8", from_msgpack_spec<CellValue>, kNumber + "d0 9c", R"({"type":"number","value":-100.0})"},
        Case{"number from float 32", from_msgpack_spec<CellValue>, kNumber + "ca 41 28 00 00", R"({"type":"number","value":10.5})"},
        Case{"number text +Infinity", from_msgpack_spec<CellValue>, kNumber + "a9'+Infinity'",
             R"({"type":"number","value":"Infinity"})"},
        Case{"number text 1e3", from_msgpack_spec<CellValue>, kNumber + "a3'1e3'", R"({"type":"number","value":1000.0})"},
        Case{"number text nan", from_msgpack_spec<CellValue>, kNumber + "a3'nan'", R"({"type":"number","value":"NaN"})"},
        Case{"number text abc", from_msgpack_spec<CellValue>, kNumber + "a3'abc'", "número de célula ilegível no fio: abc"},
        Case{"number nil", from_msgpack_spec<CellValue>, kNumber + "c0", "invalid type: unit value, " + kNumberExpected},
        Case{"number boolean", from_msgpack_spec<CellValue>, kNumber + "c3", "invalid type: boolean `true`, " + kNumberExpected},
        Case{"number bytes", from_msgpack_spec<CellValue>, kNumber + "c4 01 05", "invalid type: byte array, " + kNumberExpected},
        Case{"number array", from_msgpack_spec<CellValue>, kNumber + "90", "invalid type: sequence, " + kNumberExpected},
        Case{"empty with nil", from_msgpack_spec<CellValue>, "82 a4'type' a5'empty' a5'value' c0", R"({"type":"empty"})"},
        Case{"empty with 0", from_msgpack_spec<CellValue>, "82 a4'type' a5'empty' a5'value' 00",
             "invalid type: integer `0`, expected unit variant CellValue::Empty"},
        Case{"string without value", from_msgpack_spec<CellValue>, "81 a4'type' a6'string'", "missing field `value`"},
        Case{"value before type", from_msgpack_spec<CellValue>, "82 a5'value' a1'x' a4'type' a6'string'",
             R"({"type":"string","value":"x"})"},
        Case{"number before its type", from_msgpack_spec<CellValue>, "82 a5'value' a3'NaN' a4'type' a6'number'",
             R"({"type":"number","value":"NaN"})"},
        Case{"value without type", from_msgpack_spec<CellValue>, "81 a5'value' 01", "missing field `type`"},
        Case{"type twice", from_msgpack_spec<CellValue>, "82 a4'type' a5'empty' a4'type' a5'empty'", "duplicate field `type`"},
        Case{"extra key with nested arrays", from_msgpack_spec<CellValue>, "83 a4'note' 91 91 00 a4'type' a4'bool' a5'value' c3",
             R"({"type":"bool","value":true})"},
        Case{"keys by position", from_msgpack_spec<CellValue>, "82 00 a4'bool' 01 c3", R"({"type":"bool","value":true})"},
        Case{"negative key", from_msgpack_spec<CellValue>, "81 ff c0",
             "invalid type: integer `-1`, expected \"type\", \"value\", or other ignored fields"},
        Case{"array", from_msgpack_spec<CellValue>, "92 a4'bool' c3", R"({"type":"bool","value":true})"},
        Case{"array of the kind alone", from_msgpack_spec<CellValue>, "91 a5'empty'",
             "invalid length 1, expected adjacently tagged enum CellValue"},
        Case{"array of three", from_msgpack_spec<CellValue>, "93 a5'empty' c0 01", "array had incorrect length, expected 2"},
        Case{"kind by position", from_msgpack_spec<CellValue>, "92 05 a1'x'", R"({"type":"datetime","value":"x"})"},
        Case{"kind position 4", from_msgpack_spec<CellValue>, "92 04 a1'x'", R"({"type":"error","value":"x"})"},
        Case{"kind position 6", from_msgpack_spec<CellValue>, "92 06 00", "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        Case{"unknown kind", from_msgpack_spec<CellValue>, "92 a4'text' a1'x'", "unknown variant `text`, " + kSixKinds},
        Case{"bytes", from_msgpack_spec<CellValue>, "c4 02 01 2a", R"({"type":"number","value":42.0})"},
        Case{"text", from_msgpack_spec<CellValue>, "a1'x'", "invalid type: string \"x\", expected adjacently tagged enum CellValue"},
        Case{"cell of a value", from_msgpack_spec<Cell>, "81 a5'value' " + kEmptyValue, R"({"value":{"type":"empty"}})"},
        Case{"cell as one-element array", from_msgpack_spec<Cell>, "91 " + kEmptyValue, R"({"value":{"type":"empty"}})"},
        Case{"cell without value", from_msgpack_spec<Cell>, "83 a7'formula' a1'x' a6'format' 01 a9'hyperlink' a1'h'",
             "missing field `value`"},
        Case{"cell empty array", from_msgpack_spec<Cell>, "90", "invalid length 0, expected struct Cell with 6 elements"},
        Case{"cell empty bytes", from_msgpack_spec<Cell>, "c4 00", "invalid length 0, expected struct Cell with 6 elements"},
        Case{"cell of seven", from_msgpack_spec<Cell>, "97 " + kEmptyValue + " c0 c0 c0 c0 c0 c0",
             "array had incorrect length, expected 6"},
        Case{"cell nil", from_msgpack_spec<Cell>, "c0", "invalid type: unit value, expected struct Cell"},
        Case{"formula nil then text", from_msgpack_spec<Cell>, "83 a5'value' " + kEmptyValue + " a7'formula' c0 a7'formula' a1'x'",
             "duplicate field `formula`"},
        Case{"key 2 is the format", from_msgpack_spec<Cell>, "82 00 " + kEmptyValue + " 02 07",
             R"({"value":{"type":"empty"},"format":7})"},
        Case{"key 6 skipped", from_msgpack_spec<Cell>, "82 00 " + kEmptyValue + " 06 07", R"({"value":{"type":"empty"}})"},
        Case{"format 0", from_msgpack_spec<Cell>, kEmptyCell + "00", R"({"value":{"type":"empty"},"format":0})"},
        Case{"format uint 64 at the u32 limit", from_msgpack_spec<Cell>, kEmptyCell + "cf 00 00 00 00 ff ff ff ff",
             R"({"value":{"type":"empty"},"format":4294967295})"},
        Case{"format uint 32 at the u32 limit", from_msgpack_spec<Cell>, kEmptyCell + "ce ff ff ff ff",
             R"({"value":{"type":"empty"},"format":4294967295})"},
        Case{"format past u32", from_msgpack_spec<Cell>, kEmptyCell + "cf 00 00 00 01 00 00 00 00",
             "format_id 4294967296 não cabe em u32"},
        Case{"format empty map", from_msgpack_spec<Cell>, kEmptyCell + "80", R"({"value":{"type":"empty"},"format":{}})"},
        Case{"format nil", from_msgpack_spec<Cell>, kEmptyCell + "c0", R"({"value":{"type":"empty"}})"},
        Case{"format in a signed form", from_msgpack_spec<Cell>, kEmptyCell + "d0 05", "invalid type: integer `5`, " + kIndexExpected},
        Case{"format negative fixint", from_msgpack_spec<Cell>, kEmptyCell + "ff", "invalid type: integer `-1`, " + kIndexExpected},
        Case{"format float", from_msgpack_spec<Cell>, kEmptyCell + "cb 3f f0 00 00 00 00 00 00",
             "invalid type: floating point `1.0`, " + kIndexExpected},
        Case{"format text", from_msgpack_spec<Cell>, kEmptyCell + "a1'3'", "invalid type: string \"3\", " + kIndexExpected},
        Case{"format array", from_msgpack_spec<Cell>, kEmptyCell + "90", "invalid type: sequence, " + kIndexExpected},
        Case{"format bytes", from_msgpack_spec<Cell>, kEmptyCell + "c4 00", "invalid type: byte array, " + kIndexExpected},
        Case{"run list empty", from_msgpack_spec<Cell>, "82 a5'value' " + kEmptyValue + " a9'rich_text' 90",
             R"({"value":{"type":"empty"},"rich_text":[]})"},
        Case{"run list nil", from_msgpack_spec<Cell>, "82 a5'value' " + kEmptyValue + " a9'rich_text' c0",
             R"({"value":{"type":"empty"}})"},
        Case{"run list as map", from_msgpack_spec<Cell>, "82 a5'value' " + kEmptyValue + " a9'rich_text' 80",
             "invalid type: map, expected a sequence"},
        Case{"array formula nil", from_msgpack_spec<Cell>, "82 a5'value' " + kEmptyValue + " ad'array_formula' c0",
             R"({"value":{"type":"empty"}})"},
        Case{"array formula empty array", from_msgpack_spec<Cell>, "82 a5'value' " + kEmptyValue + " ad'array_formula' 90",
             "invalid length 0, expected struct ArrayFormula with 1 element"},
        Case{"cells as map", from_msgpack_spec<Row>, "81 a5'cells' 80", "invalid type: map, expected a sequence"},
        Case{"cell nil in a row", from_msgpack_spec<Row>, "81 a5'cells' 91 c0", "invalid type: unit value, expected struct Cell"},
        Case{"run of text", from_msgpack_spec<TextRun>, "81 a4'text' a1'a'", R"({"text":"a"})"},
        Case{"run as one-element array", from_msgpack_spec<TextRun>, "91 a1'a'", R"({"text":"a"})"},
        Case{"run without text", from_msgpack_spec<TextRun>, "81 a4'bold' c3", "missing field `text`"},
        Case{"run empty array", from_msgpack_spec<TextRun>, "90", "invalid length 0, expected struct TextRun with 9 elements"},
        Case{"run of ten", from_msgpack_spec<TextRun>, "9a a1'a' c2 c2 c0 c2 c0 c0 c0 c0 c0",
             "array had incorrect length, expected 9"},
        Case{"run bold nil", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' a4'bold' c0",
             "invalid type: unit value, expected a boolean"},
        Case{"run bold 1", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' a4'bold' 01", "invalid type: integer `1`, expected a boolean"},
        Case{"run size from an integer", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' a9'font_size' 0b",
             R"({"text":"a","font_size":11.0})"},
        Case{"run size nil", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' a9'font_size' c0", R"({"text":"a"})"},
        Case{"run underline by position", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' a9'underline' 02",
             R"({"text":"a","underline":"singleAccounting"})"},
        Case{"run empty vertical alignment", from_msgpack_spec<TextRun>, "82 a4'text' a1'a' aa'vert_align' a0",
             R"({"text":"a","vert_align":""})"},
        Case{"run key 8 is the size", from_msgpack_spec<TextRun>, "83 00 a1'a' 08 0c 09 c3", R"({"text":"a","font_size":12.0})"}));

// The decimal text of a cell number; non-finite ones by their wire words.
std::string number_text(std::string_view text) {
    const auto n = cell_number_from_str(text);
    if (!n) return n.error();
    if (std::isnan(*n)) return "NaN";
    if (std::isinf(*n)) return *n < 0 ? "-Infinity" : "Infinity";
    std::string out;
    serde::append_f64(out, *n);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    CellNumberText, Reads,
    testing::Values(Case{"+Infinity", number_text, "+Infinity", "Infinity"}, Case{"Infinity", number_text, "Infinity", "Infinity"},
                    Case{"-Infinity", number_text, "-Infinity", "-Infinity"}, Case{"NaN", number_text, "NaN", "NaN"},
                    Case{"infinity", number_text, "infinity", "Infinity"}, Case{"INF", number_text, "-INF", "-Infinity"},
                    Case{"nan", number_text, "nan", "NaN"}, Case{"1e3", number_text, "1e3", "1000.0"},
                    Case{"-0", number_text, "-0", "-0.0"}, Case{".5", number_text, ".5", "0.5"},
                    Case{"5.", number_text, "+5.", "5.0"}, Case{"exponent sign", number_text, "2.5E-2", "0.025"},
                    Case{"too large", number_text, "1e400", "Infinity"}, Case{"too large, negative", number_text, "-999e306", "-Infinity"},
                    Case{"exponent past 64 bits", number_text, "1e99999999999999999999", "Infinity"},
                    Case{"too small", number_text, "1000e-330", "0.0"}, Case{"too small, negative", number_text, "-1e-400", "-0.0"},
                    Case{"largest double", number_text, "1.7976931348623157e308", "1.7976931348623157e+308"},
                    Case{"leading blank", number_text, " 1", "número de célula ilegível no fio:  1"},
                    Case{"trailing blank", number_text, "1 ", "número de célula ilegível no fio: 1 "},
                    Case{"decimal comma", number_text, "1,5", "número de célula ilegível no fio: 1,5"},
                    Case{"hexadecimal", number_text, "0x10", "número de célula ilegível no fio: 0x10"},
                    Case{"empty", number_text, "", "número de célula ilegível no fio: "},
                    Case{"sign alone", number_text, "-", "número de célula ilegível no fio: -"},
                    Case{"two signs", number_text, "+-1", "número de célula ilegível no fio: +-1"},
                    Case{"nan with a payload", number_text, "nan(1)", "número de célula ilegível no fio: nan(1)"},
                    Case{"exponent without digits", number_text, "1e", "número de célula ilegível no fio: 1e"},
                    Case{"point alone", number_text, ".", "número de célula ilegível no fio: ."}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

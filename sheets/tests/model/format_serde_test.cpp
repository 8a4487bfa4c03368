// Cell formats, borders, underline, column and row formats and the default font in JSON and
// MessagePack: golden forms written from the key tables, then the edge cases of each form.
#include "sheets/model/format.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <limits>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using RowFormats = std::unordered_map<std::uint32_t, CellFormat>;
using ColumnFormats = std::vector<ColumnFormatRange>;

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
CellFormat every_format_field() {
    CellFormat f;
    f.bold = true;
    f.italic = true;
    f.underline = UnderlineStyle::double_;
    f.color = "red";
    f.bg_color = "fff";
    f.align = "center";
    f.num_format = "0.00";
    f.pattern_type = "solid";
    f.font_family = "Arial";
    f.font_size = 11.0;
    f.border = "thin";
    f.borders = made<CellBorders>([](auto& b) { b.top = BorderEdge{"thin", "000"}; });
    f.valign = "top";
    f.wrap_text = true;
    f.text_rotation = -45;
    f.indent = 2;
    f.shrink_to_fit = true;
    f.strike = true;
    f.font_scheme = "minor";
    f.quote_prefix = true;
    f.locked = false;
    f.formula_hidden = true;
    f.vert_align = "superscript";
    f.font_family_id = 2;
    f.font_charset = 0;
    f.gradient_fill_xml = "<g/>";
    f.style_xf_id = 300;
    return f;
}

namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
CellBorders every_border_field() {
    return CellBorders{BorderEdge{"thin", "1"}, BorderEdge{"hair", std::nullopt}, BorderEdge{"dotted", std::nullopt},
                       BorderEdge{"double", std::nullopt}, BorderEdge{"thick", "2"}, true, true};
}

namespace {

INSTANTIATE_TEST_SUITE_P(
    Formats, Goldens,
    testing::Values(
        golden<CellFormat>("CellFormat, defaults", [] { return CellFormat{}; }, "{}", "80"),
        golden<CellFormat>(
            "CellFormat, every field", every_format_field,
            R"({"bold":true,"italic":true,"underline":"double","color":"red","bg_color":"fff","align":"center",)"
            R"("num_format":"0.00","pattern_type":"solid","font_family":"Arial","font_size":11.0,"border":"thin",)"
            R"("borders":{"top":{"style":"thin","color":"000"}},"valign":"top","wrap_text":true,"text_rotation":-45,)"
            R"("indent":2,"shrink_to_fit":true,"strike":true,"font_scheme":"minor","quote_prefix":true,"locked":false,)"
            R"("formula_hidden":true,"vert_align":"superscript","font_family_id":2,"font_charset":0,)"
            R"("gradient_fill_xml":"<g/>","style_xf_id":300})",
            "de 00 1b a4'bold' c3 a6'italic' c3 a9'underline' a6'double' a5'color' a3'red' a8'bg_color' a3'fff' "
            "a5'align' a6'center' aa'num_format' a4'0.00' ac'pattern_type' a5'solid' ab'font_family' a5'Arial' "
            "a9'font_size' cb 40 26 00 00 00 00 00 00 a6'border' a4'thin' "
            "a7'borders' 81 a3'top' 82 a5'style' a4'thin' a5'color' a3'000' a6'valign' a3'top' a9'wrap_text' c3 "
            "ad'text_rotation' d0 d3 a6'indent' 02 ad'shrink_to_fit' c3 a6'strike' c3 ab'font_scheme' a5'minor' "
            "ac'quote_prefix' c3 a6'locked' c2 ae'formula_hidden' c3 aa'vert_align' ab'superscript' "
            "ae'font_family_id' 02 ac'font_charset' 00 b1'gradient_fill_xml' a4'<g/>' ab'style_xf_id' cd 01 2c"),
        golden<CellFormat>("CellFormat, zero numbers are written",
                           [] {
                               return made<CellFormat>([](auto& f) {
                                   f.text_rotation = 255;
                                   f.indent = 0;
                                   f.style_xf_id = 0;
                               });
                           },
                           R"({"text_rotation":255,"indent":0,"style_xf_id":0})",
                           "83 ad'text_rotation' cc ff a6'indent' 00 ab'style_xf_id' 00"),
        golden<CellBorders>("CellBorders, defaults", [] { return CellBorders{}; }, "{}", "80"),
        golden<CellBorders>(
            "CellBorders, every field", every_border_field,
            R"({"top":{"style":"thin","color":"1"},"right":{"style":"hair"},"bottom":{"style":"dotted"},)"
            R"("left":{"style":"double"},"diagonal":{"style":"thick","color":"2"},"diagonal_up":true,"diagonal_down":true})",
            "87 a3'top' 82 a5'style' a4'thin' a5'color' a1'1' a5'right' 81 a5'style' a4'hair' "
            "a6'bottom' 81 a5'style' a6'dotted' a4'left' 81 a5'style' a6'double' "
            "a8'diagonal' 82 a5'style' a5'thick' a5'color' a1'2' ab'diagonal_up' c3 ad'diagonal_down' c3"),
        golden<BorderEdge>("BorderEdge, defaults", [] { return BorderEdge{}; }, R"({"style":""})", "81 a5'style' a0"),
        golden<BorderEdge>("BorderEdge, every field", [] { return BorderEdge{"thin", "FF000000"}; },
                           R"({"style":"thin","color":"FF000000"})", "82 a5'style' a4'thin' a5'color' a8'FF000000'"),
        golden<UnderlineStyle>("UnderlineStyle single", [] { return UnderlineStyle::single; }, R"("single")", "a6'single'"),
        golden<UnderlineStyle>("UnderlineStyle double", [] { return UnderlineStyle::double_; }, R"("double")", "a6'double'"),
        golden<UnderlineStyle>("UnderlineStyle singleAccounting", [] { return UnderlineStyle::single_accounting; },
                               R"("singleAccounting")", "b0'singleAccounting'"),
        golden<UnderlineStyle>("UnderlineStyle doubleAccounting", [] { return UnderlineStyle::double_accounting; },
                               R"("doubleAccounting")", "b0'doubleAccounting'"),
        golden<ColumnFormatRange>("ColumnFormatRange, defaults", [] { return ColumnFormatRange{}; },
                                  R"({"first":0,"last":0,"format":{}})", "83 a5'first' 00 a4'last' 00 a6'format' 80"),
        golden<ColumnFormatRange>("ColumnFormatRange, every field",
                                  [] { return ColumnFormatRange{2, 70000, made<CellFormat>([](auto& f) { f.bold = true; })}; },
                                  R"({"first":2,"last":70000,"format":{"bold":true}})",
                                  "83 a5'first' 02 a4'last' ce 00 01 11 70 a6'format' 81 a4'bold' c3"),
        golden<RowFormats>("row formats, none", [] { return RowFormats{}; }, "{}", "80"),
        golden<RowFormats>(
            "row formats, in row order whatever the table's",
            [] {
                return RowFormats{{300, CellFormat{}},
                                  {5, made<CellFormat>([](auto& f) { f.italic = true; })},
                                  {0, made<CellFormat>([](auto& f) { f.bold = true; })}};
            },
            R"({"0":{"bold":true},"5":{"italic":true},"300":{}})",
            "83 00 81 a4'bold' c3 05 81 a6'italic' c3 cd 01 2c 80"),
        golden<DefaultFont>("DefaultFont, defaults", [] { return DefaultFont{}; }, "{}", "80"),
        golden<DefaultFont>("DefaultFont, every field", [] { return DefaultFont{"Calibri", 11.0}; },
                            R"({"font_family":"Calibri","font_size":11.0})",
                            "82 ab'font_family' a7'Calibri' a9'font_size' cb 40 26 00 00 00 00 00 00")));

// The places of a positional CellFormat that hold plain flags.
constexpr bool kPlainFlag[27] = {true,  true,  false, false, false, false, false, false, false,
                                 false, false, false, false, true,  false, false, true,  true,
                                 false, true,  false, false, false, false, false, false, false};

// A positional CellFormat of `count` elements: false at the plain flags, null elsewhere, 7 in
// the last of the 27 places (`style_xf_id`), null past them.
std::string positional_format_json(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += i == 26 ? "7" : (i < 27 && kPlainFlag[i]) ? "false" : "null";
    }
    return out + "]";
}

const std::string kUnderlines = "expected one of `single`, `double`, `singleAccounting`, `doubleAccounting`";

INSTANTIATE_TEST_SUITE_P(
    CellFormatJson, Reads,
    testing::Values(
        Case{"empty object", from_tree<CellFormat>, "{}", "{}"},
        Case{"empty array", from_tree<CellFormat>, "[]", "{}"},
        Case{"false flag not written back", from_tree<CellFormat>, R"({"bold":false,"wrap_text":false})", "{}"},
        Case{"null for a plain flag", from_tree<CellFormat>, R"({"bold":null})", "invalid type: null, expected a boolean"},
        Case{"three-state flag keeps false", from_tree<CellFormat>, R"({"locked":false,"formula_hidden":true})",
             R"({"locked":false,"formula_hidden":true})"},
        Case{"three-state flag null is absent", from_tree<CellFormat>, R"({"locked":null})", "{}"},
        Case{"rotation 0 written back", from_tree<CellFormat>, R"({"text_rotation":0})", R"({"text_rotation":0})"},
        Case{"rotation -90", from_tree<CellFormat>, R"({"text_rotation":-90})", R"({"text_rotation":-90})"},
        Case{"rotation as float", from_tree<CellFormat>, R"({"text_rotation":45.0})",
             "invalid type: floating point `45.0`, expected i16"},
        Case{"rotation out of range", from_tree<CellFormat>, R"({"text_rotation":40000})",
             "invalid value: integer `40000`, expected i16"},
        Case{"indent 256", from_tree<CellFormat>, R"({"indent":256})", "invalid value: integer `256`, expected u8"},
        Case{"indent -1", from_tree<CellFormat>, R"({"indent":-1})", "invalid value: integer `-1`, expected u8"},
        Case{"indent 2.5", from_tree<CellFormat>, R"({"indent":2.5})", "invalid type: floating point `2.5`, expected u8"},
        Case{"style xf id past u32", from_tree<CellFormat>, R"({"style_xf_id":4294967296})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"font size 11 is a float", from_tree<CellFormat>, R"({"font_size":11})", R"({"font_size":11.0})"},
        Case{"font size null is absent", from_tree<CellFormat>, R"({"font_size":null})", "{}"},
        Case{"font size as text", from_tree<CellFormat>, R"({"font_size":"11"})",
             "invalid type: string \"11\", expected f64"},
        Case{"text null is absent, empty text kept", from_tree<CellFormat>, R"({"color":null,"align":""})",
             R"({"align":""})"},
        Case{"text as number", from_tree<CellFormat>, R"({"num_format":14})", "invalid type: integer `14`, expected a string"},
        Case{"underline none", from_tree<CellFormat>, R"({"underline":"none"})", "unknown variant `none`, " + kUnderlines},
        Case{"underline with a capital", from_tree<CellFormat>, R"({"underline":"Single"})",
             "unknown variant `Single`, " + kUnderlines},
        Case{"underline as one-key object", from_tree<CellFormat>, R"({"underline":{"double":null}})",
             R"({"underline":"double"})"},
        Case{"underline object with a value", from_tree<CellFormat>, R"({"underline":{"double":true}})",
             "invalid type: boolean `true`, expected unit"},
        Case{"underline empty object", from_tree<CellFormat>, R"({"underline":{}})",
             "invalid value: map, expected map with a single key"},
        Case{"underline object of two keys", from_tree<CellFormat>, R"({"underline":{"single":null,"double":null}})",
             "invalid value: map, expected map with a single key"},
        Case{"underline as number", from_tree<CellFormat>, R"({"underline":1})",
             "invalid type: integer `1`, expected string or map"},
        Case{"underline null", from_tree<CellFormat>, R"({"underline":null})", "{}"},
        Case{"font_color belongs to the conditional format", from_tree<CellFormat>, R"({"font_color":"red"})", "{}"},
        Case{"border text and empty borders both kept", from_tree<CellFormat>, R"({"border":"x","borders":{}})",
             R"({"border":"x","borders":{}})"},
        Case{"borders null", from_tree<CellFormat>, R"({"borders":null})", "{}"},
        Case{"positional: bold", from_tree<CellFormat>, "[true]", R"({"bold":true})"},
        Case{"positional: bold and colour", from_tree<CellFormat>, R"([true,false,null,"red"])",
             R"({"bold":true,"color":"red"})"},
        Case{"positional: null for a plain flag", from_tree<CellFormat>, "[null]", "invalid type: null, expected a boolean"},
        Case{"positional: underline and borders by position", from_tree<CellFormat>,
             R"([false,false,"single",null,null,null,null,null,null,null,null,[{"style":"thin"}]])",
             R"({"underline":"single","borders":{"top":{"style":"thin"}}})"},
        Case{"positional: all 27", from_tree<CellFormat>, positional_format_json(27), R"({"style_xf_id":7})"},
        Case{"positional: 28 values", from_tree<CellFormat>, positional_format_json(28),
             "invalid length 28, expected fewer elements in array"},
        Case{"null as a format", from_tree<CellFormat>, "null", "invalid type: null, expected struct CellFormat"},
        Case{"number as a format", from_tree<CellFormat>, "3", "invalid type: integer `3`, expected struct CellFormat"},
        Case{"text as a format", from_tree<CellFormat>, R"("bold")", "invalid type: string \"bold\", expected struct CellFormat"}));

INSTANTIATE_TEST_SUITE_P(
    BordersJson, Reads,
    testing::Values(
        Case{"empty object", from_tree<CellBorders>, "{}", "{}"},
        Case{"empty array", from_tree<CellBorders>, "[]", "{}"},
        Case{"top only, without colour", from_tree<CellBorders>, R"({"top":{"style":"thin"}})", R"({"top":{"style":"thin"}})"},
        Case{"null side and null colour", from_tree<CellBorders>, R"({"top":null,"left":{"style":"medium","color":null}})",
             R"({"left":{"style":"medium"}})"},
        Case{"left and diagonal_down, in key order", from_tree<CellBorders>, R"({"diagonal_down":true,"left":{"style":"x"}})",
             R"({"left":{"style":"x"},"diagonal_down":true})"},
        Case{"false flag not written back", from_tree<CellBorders>, R"({"diagonal_up":false})", "{}"},
        Case{"flag null", from_tree<CellBorders>, R"({"diagonal_up":null})", "invalid type: null, expected a boolean"},
        Case{"flag 1", from_tree<CellBorders>, R"({"diagonal_up":1})", "invalid type: integer `1`, expected a boolean"},
        Case{"keys are case-sensitive", from_tree<CellBorders>, R"({"Top":{"style":"thin"}})", "{}"},
        Case{"positional: left edge", from_tree<CellBorders>, R"([null,null,null,{"style":"x"}])", R"({"left":{"style":"x"}})"},
        Case{"positional: diagonal up", from_tree<CellBorders>, "[null,null,null,null,null,true]", R"({"diagonal_up":true})"},
        Case{"positional: eight values", from_tree<CellBorders>, "[null,null,null,null,null,false,false,null]",
             "invalid length 8, expected fewer elements in array"},
        Case{"not a record", from_tree<CellBorders>, "true", "invalid type: boolean `true`, expected struct CellBorders"},
        Case{"edge with colour only", from_tree<CellBorders>, R"({"top":{"color":"red"}})", "missing field `style`"},
        Case{"edge style null", from_tree<CellBorders>, R"({"top":{"style":null}})", "invalid type: null, expected a string"},
        Case{"edge colour not text", from_tree<CellBorders>, R"({"top":{"style":"a","color":1}})",
             "invalid type: integer `1`, expected a string"},
        Case{"edge with an unknown key", from_tree<CellBorders>, R"({"top":{"style":"a","width":3}})", R"({"top":{"style":"a"}})"},
        Case{"edge as one-element array", from_tree<CellBorders>, R"({"top":["dashed"]})", R"({"top":{"style":"dashed"}})"},
        Case{"edge as empty array", from_tree<CellBorders>, R"({"top":[]})",
             "invalid length 0, expected struct BorderEdge with 2 elements"},
        Case{"edge of three values", from_tree<CellBorders>, R"({"top":["a","b","c"]})",
             "invalid length 3, expected fewer elements in array"},
        Case{"edge as text", from_tree<CellBorders>, R"({"top":"thin"})", "invalid type: string \"thin\", expected struct BorderEdge"},
        Case{"style kept as sent", from_tree<CellBorders>, R"({"top":{"style":"THIN"},"left":{"style":"none"}})",
             R"({"top":{"style":"THIN"},"left":{"style":"none"}})"}));

INSTANTIATE_TEST_SUITE_P(
    RowAndColumnFormatsJson, Reads,
    testing::Values(
        Case{"column range", from_tree<ColumnFormatRange>, R"({"first":2,"last":4,"format":{}})",
             R"({"first":2,"last":4,"format":{}})"},
        Case{"column range positional", from_tree<ColumnFormatRange>, "[2,4,{}]", R"({"first":2,"last":4,"format":{}})"},
        Case{"column range with first past last", from_tree<ColumnFormatRange>, R"({"first":9,"last":1,"format":[true]})",
             R"({"first":9,"last":1,"format":{"bold":true}})"},
        Case{"column range without last", from_tree<ColumnFormatRange>, R"({"first":2,"format":{}})", "missing field `last`"},
        Case{"column range without first and format", from_tree<ColumnFormatRange>, R"({"last":2})", "missing field `first`"},
        Case{"column range of two values", from_tree<ColumnFormatRange>, "[2,4]",
             "invalid length 2, expected struct ColumnFormatRange with 3 elements"},
        Case{"column range of four values", from_tree<ColumnFormatRange>, "[2,4,{},1]",
             "invalid length 4, expected fewer elements in array"},
        Case{"column range with a null format", from_tree<ColumnFormatRange>, "[2,4,null]",
             "invalid type: null, expected struct CellFormat"},
        Case{"column range first null", from_tree<ColumnFormatRange>, R"({"first":null,"last":2,"format":{}})",
             "invalid type: null, expected u32"},
        Case{"column range as text", from_tree<ColumnFormatRange>, R"("A:C")",
             "invalid type: string \"A:C\", expected struct ColumnFormatRange"},
        Case{"column formats null", from_tree<ColumnFormats>, "null", "invalid type: null, expected a sequence"},
        Case{"row formats", from_tree<RowFormats>, R"({"5":{},"0":{"bold":true}})", R"({"0":{"bold":true},"5":{}})"},
        Case{"row format positional", from_tree<RowFormats>, R"({"1":[true]})", R"({"1":{"bold":true}})"},
        Case{"row formats null", from_tree<RowFormats>, "null", "invalid type: null, expected a map"},
        Case{"row format null", from_tree<RowFormats>, R"({"1":null})", "invalid type: null, expected struct CellFormat"},
        Case{"row key negative", from_tree<RowFormats>, R"({"-1":{}})", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
        Case{"row key past u32", from_tree<RowFormats>, R"({"4294967296":{}})",
             "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        Case{"row key largest", from_tree<RowFormats>, R"({"4294967295":{}})", R"({"4294967295":{}})"},
        Case{"row key with a fraction", from_tree<RowFormats>, R"({"1.5":{}})",
             "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
        Case{"row key not a number", from_tree<RowFormats>, R"({"x":{}})", "invalid value: expected key to be a number in quotes"},
        Case{"row key with a blank", from_tree<RowFormats>, R"({"1 ":{}})", "invalid value: expected key to be a number in quotes"},
        Case{"default font", from_tree<DefaultFont>, R"({"font_size":11})", R"({"font_size":11.0})"},
        Case{"default font positional", from_tree<DefaultFont>, R"(["Arial",11])", R"({"font_family":"Arial","font_size":11.0})"},
        Case{"default font of three values", from_tree<DefaultFont>, R"(["Arial",11,1])",
             "invalid length 3, expected fewer elements in array"},
        Case{"default font size as text", from_tree<DefaultFont>, R"({"font_size":"11"})",
             "invalid type: string \"11\", expected f64"},
        Case{"default font as number", from_tree<DefaultFont>, "11", "invalid type: integer `11`, expected struct DefaultFont"}));

// A positional CellFormat in MessagePack, as positional_format_json.
std::string positional_format_msgpack(std::size_t count) {
    std::string out = "dc 00 " + hex({static_cast<std::uint8_t>(count)});
    for (std::size_t i = 0; i < count; ++i) out += i == 26 ? " 07" : (i < 27 && kPlainFlag[i]) ? " c2" : " c0";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    CellFormatMsgpack, Reads,
    testing::Values(
        Case{"empty map", from_msgpack_spec<CellFormat>, "80", "{}"},
        Case{"empty array", from_msgpack_spec<CellFormat>, "90", "{}"},
        Case{"empty bytes", from_msgpack_spec<CellFormat>, "c4 00", "{}"},
        Case{"bytes", from_msgpack_spec<CellFormat>, "c4 01 01", "invalid type: integer `1`, expected a boolean"},
        Case{"nil", from_msgpack_spec<CellFormat>, "c0", "invalid type: unit value, expected struct CellFormat"},
        Case{"locked nil is absent", from_msgpack_spec<CellFormat>, "81 a6'locked' c0", "{}"},
        Case{"locked false", from_msgpack_spec<CellFormat>, "81 a6'locked' c2", R"({"locked":false})"},
        Case{"bold nil", from_msgpack_spec<CellFormat>, "81 a4'bold' c0", "invalid type: unit value, expected a boolean"},
        Case{"bold as text", from_msgpack_spec<CellFormat>, "81 a4'bold' a3'yes'", "wrong msgpack marker FixStr(3)"},
        Case{"bold twice", from_msgpack_spec<CellFormat>, "82 a4'bold' c3 a4'bold' c3", "duplicate field `bold`"},
        Case{"locked nil then again", from_msgpack_spec<CellFormat>, "82 a6'locked' c0 a6'locked' c3",
             "duplicate field `locked`"},
        Case{"key in another case skipped", from_msgpack_spec<CellFormat>, "81 a4'Bold' c3", "{}"},
        Case{"key by position 0", from_msgpack_spec<CellFormat>, "81 00 c3", R"({"bold":true})"},
        Case{"key by position 26", from_msgpack_spec<CellFormat>, "81 1a 05", R"({"style_xf_id":5})"},
        Case{"key by position 27 skipped", from_msgpack_spec<CellFormat>, "81 1b c3", "{}"},
        Case{"key as bin", from_msgpack_spec<CellFormat>, "81 c4 07'borders' 80", R"({"borders":{}})"},
        Case{"key in a signed form", from_msgpack_spec<CellFormat>, "81 d0 00 c3",
             "invalid type: integer `0`, expected field identifier"},
        Case{"font size from an integer", from_msgpack_spec<CellFormat>, "81 a9'font_size' 0b", R"({"font_size":11.0})"},
        Case{"font size from float 32", from_msgpack_spec<CellFormat>, "81 a9'font_size' ca 41 28 00 00",
             R"({"font_size":10.5})"},
        Case{"indent from a float", from_msgpack_spec<CellFormat>, "81 a6'indent' cb 40 08 00 00 00 00 00 00",
             "invalid type: floating point `3.0`, expected u8"},
        Case{"indent 300", from_msgpack_spec<CellFormat>, "81 a6'indent' cd 01 2c", "invalid value: integer `300`, expected u8"},
        Case{"rotation -90", from_msgpack_spec<CellFormat>, "81 ad'text_rotation' d0 a6", R"({"text_rotation":-90})"},
        Case{"rotation 40000", from_msgpack_spec<CellFormat>, "81 ad'text_rotation' cd 9c 40",
             "invalid value: integer `40000`, expected i16"},
        Case{"style xf id past u32", from_msgpack_spec<CellFormat>, "81 ab'style_xf_id' cf 00 00 00 01 00 00 00 00",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"positional: bold, italic, underline", from_msgpack_spec<CellFormat>, "93 c3 c2 a6'double'",
             R"({"bold":true,"underline":"double"})"},
        Case{"positional: nil for bold", from_msgpack_spec<CellFormat>, "91 c0", "invalid type: unit value, expected a boolean"},
        Case{"positional: nil colour then background", from_msgpack_spec<CellFormat>, "95 c2 c2 c0 c0 a1'x'",
             R"({"bg_color":"x"})"},
        Case{"positional: all 27", from_msgpack_spec<CellFormat>, positional_format_msgpack(27), R"({"style_xf_id":7})"},
        Case{"positional: 28", from_msgpack_spec<CellFormat>, positional_format_msgpack(28),
             "array had incorrect length, expected 27"},
        Case{"underline by position", from_msgpack_spec<CellFormat>, "81 a9'underline' 02", R"({"underline":"singleAccounting"})"},
        Case{"underline as one-entry map", from_msgpack_spec<CellFormat>, "81 a9'underline' 81 b0'singleAccounting' c0",
             R"({"underline":"singleAccounting"})"},
        Case{"underline position 4", from_msgpack_spec<CellFormat>, "81 a9'underline' 04",
             "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        Case{"underline with a capital", from_msgpack_spec<CellFormat>, "81 a9'underline' a6'Double'",
             "unknown variant `Double`, " + kUnderlines},
        Case{"underline map with a value", from_msgpack_spec<CellFormat>, "81 a9'underline' 81 a6'single' c3",
             "wrong msgpack marker True"},
        Case{"underline empty map", from_msgpack_spec<CellFormat>, "81 a9'underline' 80", "array had incorrect length, expected 0"},
        Case{"underline in a signed form", from_msgpack_spec<CellFormat>, "81 a9'underline' d0 01",
             "invalid type: integer `1`, expected variant identifier"},
        Case{"borders nil", from_msgpack_spec<CellFormat>, "81 a7'borders' c0", "{}"},
        Case{"borders: only diagonal up", from_msgpack_spec<CellFormat>, "81 a7'borders' 81 ab'diagonal_up' c3",
             R"({"borders":{"diagonal_up":true}})"},
        Case{"borders of eight", from_msgpack_spec<CellFormat>, "81 a7'borders' 98 c0 c0 c0 c0 c0 c2 c2 c0",
             "array had incorrect length, expected 7"},
        Case{"borders from bytes", from_msgpack_spec<CellFormat>, "81 a7'borders' c4 01 00",
             "invalid type: integer `0`, expected option"},
        Case{"border twice", from_msgpack_spec<CellFormat>, "81 a7'borders' 82 a3'top' c0 a3'top' c0", "duplicate field `top`"}));

INSTANTIATE_TEST_SUITE_P(
    BordersAndRangesMsgpack, Reads,
    testing::Values(
        Case{"edge with style only", from_msgpack_spec<BorderEdge>, "81 a5'style' a4'thin'", R"({"style":"thin"})"},
        Case{"edge colour nil", from_msgpack_spec<BorderEdge>, "82 a5'style' a4'thin' a5'color' c0", R"({"style":"thin"})"},
        Case{"edge with colour only", from_msgpack_spec<BorderEdge>, "81 a5'color' a1'x'", "missing field `style`"},
        Case{"edge key by position", from_msgpack_spec<BorderEdge>, "82 00 a1'a' 01 a1'b'", R"({"style":"a","color":"b"})"},
        Case{"edge position 2 skipped", from_msgpack_spec<BorderEdge>, "82 00 a1'a' 02 a1'b'", R"({"style":"a"})"},
        Case{"edge style twice, second malformed", from_msgpack_spec<BorderEdge>, "82 a5'style' a1'a' a5'style' c1",
             "duplicate field `style`"},
        Case{"edge as one-element array", from_msgpack_spec<BorderEdge>, "91 a4'thin'", R"({"style":"thin"})"},
        Case{"edge as empty array", from_msgpack_spec<BorderEdge>, "90",
             "invalid length 0, expected struct BorderEdge with 2 elements"},
        Case{"edge of three", from_msgpack_spec<BorderEdge>, "93 a1'a' a1'b' a1'c'", "array had incorrect length, expected 2"},
        Case{"borders empty map", from_msgpack_spec<CellBorders>, "80", "{}"},
        Case{"borders of a nil and an edge", from_msgpack_spec<CellBorders>, "92 c0 91 a1'x'", R"({"right":{"style":"x"}})"},
        Case{"column formats empty", from_msgpack_spec<ColumnFormats>, "90", "[]"},
        Case{"column formats empty bytes", from_msgpack_spec<ColumnFormats>, "c4 00", "[]"},
        Case{"column formats nil", from_msgpack_spec<ColumnFormats>, "c0", "invalid type: unit value, expected a sequence"},
        Case{"column formats from bytes", from_msgpack_spec<ColumnFormats>, "c4 01 05",
             "invalid type: integer `5`, expected struct ColumnFormatRange"},
        Case{"column range without format", from_msgpack_spec<ColumnFormatRange>, "82 a5'first' 01 a4'last' 02",
             "missing field `format`"},
        Case{"column range first twice", from_msgpack_spec<ColumnFormatRange>, "82 a5'first' 01 a5'first' 02",
             "duplicate field `first`"},
        Case{"column range with an extra key", from_msgpack_spec<ColumnFormatRange>,
             "84 a5'width' 92 01 02 a5'first' 01 a4'last' 02 a6'format' 80", R"({"first":1,"last":2,"format":{}})"},
        Case{"column range of two", from_msgpack_spec<ColumnFormatRange>, "92 02 04",
             "invalid length 2, expected struct ColumnFormatRange with 3 elements"},
        Case{"column range of four", from_msgpack_spec<ColumnFormatRange>, "94 02 04 80 80",
             "array had incorrect length, expected 3"},
        Case{"column range with a nil format", from_msgpack_spec<ColumnFormatRange>, "93 02 04 c0",
             "invalid type: unit value, expected struct CellFormat"},
        Case{"column range from bytes", from_msgpack_spec<ColumnFormatRange>, "c4 03 02 04 05",
             "invalid type: integer `5`, expected struct CellFormat"},
        Case{"column range last past u32", from_msgpack_spec<ColumnFormatRange>, "93 00 cf 00 00 00 01 00 00 00 00 80",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"row formats", from_msgpack_spec<RowFormats>, "82 07 80 03 81 a4'bold' c3", R"({"3":{"bold":true},"7":{}})"},
        Case{"row formats repeated row keeps the last", from_msgpack_spec<RowFormats>, "82 03 81 a4'bold' c3 03 80",
             R"({"3":{}})"},
        Case{"row key as text", from_msgpack_spec<RowFormats>, "81 a1'3' 80", "wrong msgpack marker FixStr(1)"}));

// Writing never fails on a format's content: a font size that is not finite goes out as null in
// JSON (and reads back as no size) and as its own bits in MessagePack.
TEST(CellFormatWrite, NonFiniteFontSize) {
    const auto format = made<CellFormat>([](auto& f) { f.font_size = std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_EQ(serde::to_json(format), R"({"font_size":null})");
    EXPECT_EQ(hex(serde::to_msgpack(format)), hex(bytes("81 a9'font_size' cb 7f f8 00 00 00 00 00 00")));
    const auto back = serde::from_json_text<CellFormat>(serde::to_json(format));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, CellFormat{});
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde

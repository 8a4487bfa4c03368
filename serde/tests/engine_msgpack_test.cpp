// The engine on MessagePack: the exact bytes written, and what each input reads as or the exact
// error text. Byte strings are hex pairs with 'quoted' ASCII runs.
#include "serde/msgpack.hpp"
#include "serde/tests/support.hpp"
#include "serde/tests/toys.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ondrel::serde {
namespace {

using namespace toys;
using testing_support::bytes;
using testing_support::Case;
using testing_support::from_msgpack_spec;
using testing_support::hex;

struct Encoded {
    const char* what;
    std::function<std::vector<std::uint8_t>()> encode;
    std::string expected;  // hex and quoted text, as bytes() reads it
    friend void PrintTo(const Encoded& c, std::ostream* os) { *os << c.what; }
};

class Encodes : public testing::TestWithParam<Encoded> {};

TEST_P(Encodes, Bytes) { EXPECT_EQ(hex(GetParam().encode()), hex(bytes(GetParam().expected))); }

template <class F>
std::function<std::vector<std::uint8_t>()> with_writer(F f) {
    return [f] {
        std::vector<std::uint8_t> out;
        MsgpackWriter w(out);
        f(w);
        return out;
    };
}

template <class T>
std::function<std::vector<std::uint8_t>()> value(T v) {
    return [v] { return to_msgpack(v); };
}

Sheet named(std::string name, std::uint64_t max_col = 0) {
    Sheet s;
    s.name = std::move(name);
    s.max_col = max_col;
    return s;
}

Node node(std::string name) {
    Node n;
    n.name = std::move(name);
    return n;
}

Kinds with_free(const char* text) {
    Kinds k;
    k.free = *parse_json(text);
    return k;
}

Rule top_n(std::uint32_t rank) {
    TopN t;
    t.rank = rank;
    return Rule{t};
}

Rule cell_is_between(std::string formula, bool bold) {
    CellIs c;
    c.op = Operator::Between;
    c.formula = std::move(formula);
    c.style.bold = bold;
    return Rule{c};
}

Sheet full_sheet() {
    Sheet s;
    s.name = "P";
    s.rows = {1};
    s.max_col = 2;
    s.merges = {{0, 1}};
    s.show_gridlines = false;
    s.zoom = 400;
    s.default_row_height = 1.0;
    s.column_widths = {{2, 8.43}};
    s.visibility = Visibility::Hidden;
    s.rows_loaded = true;
    s.tab_color = "";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Encoder, Encodes,
    testing::Values(
        Encoded{"uint 0", with_writer([](auto& w) { w.write_uint(0); }), "00"},
        Encoded{"uint 127", with_writer([](auto& w) { w.write_uint(127); }), "7f"},
        Encoded{"uint 128", with_writer([](auto& w) { w.write_uint(128); }), "cc 80"},
        Encoded{"uint 255", with_writer([](auto& w) { w.write_uint(255); }), "cc ff"},
        Encoded{"uint 256", with_writer([](auto& w) { w.write_uint(256); }), "cd 01 00"},
        Encoded{"uint 65535", with_writer([](auto& w) { w.write_uint(65535); }), "cd ff ff"},
        Encoded{"uint 65536", with_writer([](auto& w) { w.write_uint(65536); }), "ce 00 01 00 00"},
        Encoded{"uint 2^32", with_writer([](auto& w) { w.write_uint(4294967296); }), "cf 00 00 00 01 00 00 00 00"},
        Encoded{"int -1", with_writer([](auto& w) { w.write_int(-1); }), "ff"},
        Encoded{"int -32", with_writer([](auto& w) { w.write_int(-32); }), "e0"},
        Encoded{"int -33", with_writer([](auto& w) { w.write_int(-33); }), "d0 df"},
        Encoded{"int -128", with_writer([](auto& w) { w.write_int(-128); }), "d0 80"},
        Encoded{"int -129", with_writer([](auto& w) { w.write_int(-129); }), "d1 ff 7f"},
        Encoded{"int -32769", with_writer([](auto& w) { w.write_int(-32769); }), "d2 ff ff 7f ff"},
        Encoded{"int -2^31-1", with_writer([](auto& w) { w.write_int(-2147483649LL); }), "d3 ff ff ff ff 7f ff ff ff"},
        Encoded{"signed 200 is unsigned", with_writer([](auto& w) { w.write_int(200); }), "cc c8"},
        Encoded{"float64 never narrowed", with_writer([](auto& w) { w.write_f64(1.0); }), "cb 3f f0 00 00 00 00 00 00"},
        Encoded{"float32", with_writer([](auto& w) { w.write_f32(1.5f); }), "ca 3f c0 00 00"},
        Encoded{"str 31", with_writer([](auto& w) { w.write_str(std::string(31, 'x')); }),
                "bf '" + std::string(31, 'x') + "'"},
        Encoded{"str 32", with_writer([](auto& w) { w.write_str(std::string(32, 'x')); }),
                "d9 20 '" + std::string(32, 'x') + "'"},
        Encoded{"str 256", with_writer([](auto& w) { w.write_str(std::string(256, 'x')); }),
                "da 01 00 '" + std::string(256, 'x') + "'"},
        Encoded{"non-ASCII counts bytes", with_writer([](auto& w) { w.write_str("é"); }), "a2 c3 a9"},
        Encoded{"array 15", with_writer([](auto& w) { w.write_array_header(15); }), "9f"},
        Encoded{"array 16", with_writer([](auto& w) { w.write_array_header(16); }), "dc 00 10"},
        Encoded{"array 65536", with_writer([](auto& w) { w.write_array_header(65536); }), "dd 00 01 00 00"},
        Encoded{"map 15", with_writer([](auto& w) { w.write_map_header(15); }), "8f"},
        Encoded{"map 16", with_writer([](auto& w) { w.write_map_header(16); }), "de 00 10"}));

INSTANTIATE_TEST_SUITE_P(
    Records, Encodes,
    testing::Values(
        Encoded{"minimal record", value(named("Plan1")), "83 a4'name' a5'Plan1' a4'rows' 90 a7'max_col' 00"},
        Encoded{"every field", value(full_sheet()),
                "8b a4'name' a1'P' a4'rows' 91 01 a7'max_col' 02 a6'merges' 91 82 a9'start_row' 00 a7'end_row' 01 "
                "ae'show_gridlines' c2 a4'zoom' cd 01 90 b2'default_row_height' cb 3f f0 00 00 00 00 00 00 "
                "ad'column_widths' 81 02 cb 40 20 dc 28 f5 c2 8f 5c aa'visibility' a6'hidden' ab'rows_loaded' c3 "
                "a9'tab_color' a0"},
        Encoded{"u64 beyond 32 bits", value(named("", 4294967296)),
                "83 a4'name' a0 a4'rows' 90 a7'max_col' cf 00 00 00 01 00 00 00 00"},
        Encoded{"empty list left out, shared list written", value(node("r")), "82 a4'name' a1'r' a4'tags' 90"},
        Encoded{"free JSON with sorted keys", value(with_free(R"({"b":1,"a":[true,null]})")),
                "87 a6'letter' a1'a' a4'pair' 92 00 a0 a5'bytes' 90 a4'free' 82 a1'a' 92 c3 c0 a1'b' 01 a5'small' 00 "
                "a6'single' ca 00 00 00 00 a7'by_name' 80"},
        Encoded{"internal tag first", value(top_n(10)), "82 a4'type' a5'top_n' a4'rank' 0a"},
        Encoded{"internal with flattened keys counted",
                value(cell_is_between("A", true)),
                "84 a4'type' a7'cell_is' a8'operator' a7'between' a7'formula' a1'A' a4'bold' c3"},
        Encoded{"internal unit", value(Rule{std::monostate{}}), "81 a4'type' a4'none'"},
        Encoded{"adjacent unit", value(Cell{std::monostate{}}), "81 a4'type' a5'empty'"},
        Encoded{"adjacent", value(Cell{Number{3}}), "82 a4'type' a6'number' a5'value' cb 40 08 00 00 00 00 00 00"},
        Encoded{"external newtype", value(Shape{2.5}), "81 a6'Circle' cb 40 04 00 00 00 00 00 00"},
        Encoded{"external struct", value(Shape{Rect{1, 2}}), "81 a4'Rect' 82 a1'w' 01 a1'h' 02"},
        Encoded{"external unit", value(Shape{std::monostate{}}), "a5'Empty'"},
        Encoded{"untagged", value(Coord{std::string("w")}), "a1'w'"},
        Encoded{"field with only a hand-written codec", value(Timer{"t", Seconds{90}}), "82 a4'name' a1't' a5'after' a3'90s'"},
        Encoded{"member behind accessors, hash map in key order",
                [] {
                    Sparse s;
                    s.name = "a";
                    s.note_mut() = "x";
                    s.hidden = {{7, true}, {2, false}, {300, true}};
                    return to_msgpack(s);
                },
                "83 a4'name' a1'a' a4'note' a1'x' a6'hidden' 83 02 c2 07 c3 cd 01 2c c3"}));

class FromMsgpack : public testing::TestWithParam<Case> {};

TEST_P(FromMsgpack, Reads) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

constexpr const char* kMinimalSheet = R"({"name":"a","rows":[],"max_col":0})";
const std::string kSheetTail = " a4'rows' 90 a7'max_col' 00";

std::string nested_arrays(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += "91 ";
    return out + "00";
}

INSTANTIATE_TEST_SUITE_P(
    Records, FromMsgpack,
    testing::Values(
        Case{"map", from_msgpack_spec<Sheet>, "83 a4'name' a1'a'" + kSheetTail, kMinimalSheet},
        Case{"keys by position", from_msgpack_spec<Sheet>, "83 00 a1'a' 01 90 02 00", kMinimalSheet},
        Case{"position as uint 64", from_msgpack_spec<Sheet>, "83 cf 00 00 00 00 00 00 00 00 a1'a' 01 90 02 00", kMinimalSheet},
        Case{"position past the fields is skipped", from_msgpack_spec<Sheet>,
             "84 00 a1'a' 01 90 02 00 cf 00 00 00 01 2a 05 f2 00 91 c0", kMinimalSheet},
        Case{"key as signed integer", from_msgpack_spec<Sheet>, "81 d0 00 00", "invalid type: integer `0`, expected field identifier"},
        Case{"key as nil", from_msgpack_spec<Sheet>, "81 c0 00", "invalid type: unit value, expected field identifier"},
        Case{"key as array", from_msgpack_spec<Sheet>, "81 90 00", "invalid type: sequence, expected field identifier"},
        Case{"key as bin", from_msgpack_spec<Sheet>, "83 c4 04'name' a1'a'" + kSheetTail, kMinimalSheet},
        Case{"key not UTF-8 is skipped with its value", from_msgpack_spec<Sheet>,
             "84 a2 ff fe 91 91 91 00 a4'name' a1'a'" + kSheetTail, kMinimalSheet},
        Case{"missing field", from_msgpack_spec<Sheet>, "82 a4'name' a1'a' a4'rows' 90", "missing field `max_col`"},
        Case{"member behind accessors by position", from_msgpack_spec<Sparse>, "83 00 a1'a' 01 a1'x' 02 81 05 c3",
             R"({"name":"a","note":"x","hidden":{"5":true}})"},
        Case{"repeated field before its value is read", from_msgpack_spec<Sheet>, "84 a4'name' a1'a' a4'name' c1",
             "duplicate field `name`"},
        Case{"array short", from_msgpack_spec<Sheet>, "92 a1'a' 90", "invalid length 2, expected struct Sheet with 11 elements"},
        Case{"array long", from_msgpack_spec<Merge>, "93 01 02 03", "array had incorrect length, expected 2"},
        Case{"optional without default is positional", from_msgpack_spec<Positional>, "91 01",
             "invalid length 1, expected struct Positional with 3 elements"},
        Case{"optional as nil", from_msgpack_spec<Positional>, "92 01 c0", R"({"a":1,"b":null,"c":9})"},
        Case{"bytes as a record", from_msgpack_spec<Merge>, "c4 02 01 02", R"({"start_row":1,"end_row":2})"},
        Case{"bytes past the fields ignored", from_msgpack_spec<Merge>, "c4 03 01 02 03", R"({"start_row":1,"end_row":2})"},
        Case{"bytes short", from_msgpack_spec<Merge>, "c4 01 05", "invalid length 1, expected struct Merge with 2 elements"},
        Case{"bytes for an optional", from_msgpack_spec<Positional>, "c4 02 01 05", "invalid type: integer `5`, expected option"},
        Case{"bytes for a text", from_msgpack_spec<Gap>, "c4 01 41", "invalid type: integer `65`, expected a string"},
        Case{"empty bytes, all defaulted", from_msgpack_spec<AllDefaults>, "c4 00", R"({"locked":true,"password":""})"},
        Case{"bytes as a list", from_msgpack_spec<Sheet>, "83 a4'name' a1'a' a4'rows' c4 02 01 02 a7'max_col' 00",
             R"({"name":"a","rows":[1,2],"max_col":0})"},
        Case{"empty bytes as a list of records", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " a6'merges' c4 00",
             kMinimalSheet},
        Case{"bytes as a list of records", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " a6'merges' c4 01 05",
             "invalid type: integer `5`, expected struct Merge"},
        Case{"u32 from uint 64", from_msgpack_spec<Merge>, "81 a9'start_row' cf 00 00 00 01 00 00 00 00",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"u32 from int 8", from_msgpack_spec<Merge>, "81 a9'start_row' d0 ff", "invalid value: integer `-1`, expected u32"},
        Case{"u32 from int 64", from_msgpack_spec<Merge>, "82 a9'start_row' d3 00 00 00 00 00 00 00 07 a7'end_row' 00",
             R"({"start_row":7,"end_row":0})"},
        Case{"u32 from float", from_msgpack_spec<Merge>, "81 a9'start_row' cb 40 08 00 00 00 00 00 00",
             "invalid type: floating point `3.0`, expected u32"},
        Case{"u32 from nil", from_msgpack_spec<Merge>, "81 a9'start_row' c0", "invalid type: unit value, expected u32"},
        Case{"u32 from boolean", from_msgpack_spec<Merge>, "81 a9'start_row' c3", "invalid type: boolean `true`, expected u32"},
        Case{"u32 from text", from_msgpack_spec<Merge>, "81 a9'start_row' a1'x'", "wrong msgpack marker FixStr(1)"},
        Case{"u32 from array", from_msgpack_spec<Merge>, "81 a9'start_row' 90", "wrong msgpack marker FixArray(0)"},
        Case{"flag from text", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " ab'rows_loaded' a3'yes'",
             "wrong msgpack marker FixStr(3)"},
        Case{"flag from integer", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " ab'rows_loaded' 01",
             "invalid type: integer `1`, expected a boolean"},
        Case{"f64 from integer", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " b2'default_row_height' 03",
             R"({"name":"a","rows":[],"max_col":0,"default_row_height":3.0})"},
        Case{"f64 from float 32", from_msgpack_spec<Sheet>,
             "84 a4'name' a1'a'" + kSheetTail + " b2'default_row_height' ca 3f c0 00 00",
             R"({"name":"a","rows":[],"max_col":0,"default_row_height":1.5})"},
        Case{"f64 from text", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " b2'default_row_height' a1'x'",
             "wrong msgpack marker FixStr(1)"},
        Case{"text from bin", from_msgpack_spec<Sheet>, "83 a4'name' c4 01'a'" + kSheetTail, kMinimalSheet},
        Case{"bin not UTF-8", from_msgpack_spec<Sheet>, "83 a4'name' c4 01 ff" + kSheetTail,
             "invalid value: byte array, expected a string"},
        Case{"str not UTF-8", from_msgpack_spec<Sheet>, "83 a4'name' d9 01 ff" + kSheetTail,
             "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0"},
        Case{"str cut inside a sequence", from_msgpack_spec<Sheet>, "83 a4'name' a3 61 e2 82" + kSheetTail,
             "string found to be invalid utf8: incomplete utf-8 byte sequence from index 1"},
        Case{"text from array", from_msgpack_spec<Sheet>, "83 a4'name' 91 00", "invalid type: sequence, expected a string"},
        Case{"text from ext", from_msgpack_spec<Sheet>, "83 a4'name' d4 01 00", "invalid type: newtype struct, expected a string"},
        Case{"list from map", from_msgpack_spec<Sheet>, "83 a4'name' a1'a' a4'rows' 80", "invalid type: map, expected a sequence"},
        Case{"list from nil", from_msgpack_spec<Sheet>, "83 a4'name' a1'a' a4'rows' c0", "invalid type: unit value, expected a sequence"},
        Case{"map from array", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " ad'column_widths' 90",
             "invalid type: sequence, expected a map"},
        Case{"map from bytes", from_msgpack_spec<Sheet>, "84 a4'name' a1'a'" + kSheetTail + " ad'column_widths' c4 00",
             "invalid type: byte array, expected a map"},
        Case{"map key as text", from_msgpack_spec<Sheet>,
             "84 a4'name' a1'a'" + kSheetTail + " ad'column_widths' 81 a1'3' cb 3f f0 00 00 00 00 00 00",
             "wrong msgpack marker FixStr(1)"},
        Case{"map key repeated keeps the last", from_msgpack_spec<Sheet>,
             "84 a4'name' a1'a'" + kSheetTail + " ad'column_widths' 82 02 cb 3f f0 00 00 00 00 00 00 02 cb 40 08 00 00 00 00 00 00",
             R"({"name":"a","rows":[],"max_col":0,"column_widths":{"2":3.0}})"},
        Case{"input ends inside a text", from_msgpack_spec<Sheet>, "83 a4'na'", "IO error while reading data: unexpected end of file"},
        Case{"input ends before a marker", from_msgpack_spec<Sheet>, "83", "IO error while reading marker: failed to fill whole buffer"},
        Case{"input ends inside a number", from_msgpack_spec<Sheet>, "83 a4'name' a1'a' a4'rows' 90 a7'max_col' cd 01",
             "IO error while reading data: failed to fill whole buffer"},
        Case{"reserved marker", from_msgpack_spec<Sheet>, "81 a4'name' c1", "wrong msgpack marker Reserved"},
        Case{"reserved marker while skipping", from_msgpack_spec<Sheet>, "81 a1'z' c1", "wrong msgpack marker Reserved"},
        Case{"1023 levels", from_msgpack_spec<Sheet>, "84 a1'z' " + nested_arrays(1022) + " a4'name' a1'a'" + kSheetTail,
             kMinimalSheet},
        Case{"1024 levels", from_msgpack_spec<Sheet>, "84 a1'z' " + nested_arrays(1023) + " a4'name' a1'a'" + kSheetTail,
             "depth limit exceeded"},
        Case{"bytes after the value are not read", from_msgpack_spec<Sheet>, "83 a4'name' a1'a'" + kSheetTail + " c1 ff",
             kMinimalSheet}));

const std::string kVisibility = "84 a4'name' a1'a'" + kSheetTail + " aa'visibility' ";
constexpr const char* kHidden = R"({"name":"a","rows":[],"max_col":0,"visibility":"hidden"})";
const std::string kCellIs = "a4'type' a7'cell_is' ";
const std::string kScale = "84 a4'type' ab'color_scale' a9'min_color' a1'a' a9'max_color' a1'c' a5'cfvos' ";

INSTANTIATE_TEST_SUITE_P(
    Enums, FromMsgpack,
    testing::Values(
        Case{"unit by name", from_msgpack_spec<Sheet>, kVisibility + "a6'hidden'", kHidden},
        Case{"unit by position", from_msgpack_spec<Sheet>, kVisibility + "01", kHidden},
        Case{"unit position out of range", from_msgpack_spec<Sheet>, kVisibility + "09",
             "invalid value: integer `9`, expected variant index 0 <= i < 3"},
        Case{"unit by negative number", from_msgpack_spec<Sheet>, kVisibility + "ff",
             "invalid type: integer `-1`, expected variant identifier"},
        Case{"unit as one-entry map", from_msgpack_spec<Sheet>, kVisibility + "81 a6'hidden' c0", kHidden},
        Case{"unit map with a value", from_msgpack_spec<Sheet>, kVisibility + "81 a6'hidden' c3", "wrong msgpack marker True"},
        Case{"unit map of two entries", from_msgpack_spec<Sheet>, kVisibility + "82 a6'hidden' c0 a6'hidden' c0",
             "array had incorrect length, expected 2"},
        Case{"unit by bin name", from_msgpack_spec<Sheet>, kVisibility + "c4 06'hidden'", kHidden},
        Case{"unit by bin name that is no name", from_msgpack_spec<Sheet>, kVisibility + "c4 01 ff",
             "unknown variant `\xEF\xBF\xBD`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"unit by unknown name", from_msgpack_spec<Sheet>, kVisibility + "a6'Hidden'",
             "unknown variant `Hidden`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"internal, tag last", from_msgpack_spec<Rule>, "82 a4'rank' 0a a4'type' a5'top_n'", R"({"type":"top_n","rank":10})"},
        Case{"internal, tag twice", from_msgpack_spec<Rule>, "83 a4'type' a5'top_n' a4'type' a5'top_n' a4'rank' 01",
             "duplicate field `type`"},
        Case{"internal without tag", from_msgpack_spec<Rule>, "81 a4'rank' 0a", "missing field `type`"},
        Case{"internal empty array", from_msgpack_spec<Rule>, "90", "missing field `type`"},
        Case{"internal tag by position", from_msgpack_spec<Rule>, "82 a4'type' 00 a4'rank' 0a", R"({"type":"top_n","rank":10})"},
        Case{"internal tag position out of range", from_msgpack_spec<Rule>, "81 a4'type' 04",
             "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        Case{"internal tag as map", from_msgpack_spec<Rule>, "81 a4'type' 81 a5'top_n' c0",
             "invalid type: map, expected variant identifier"},
        Case{"buffered key uint 8 is a position", from_msgpack_spec<Rule>, "82 a4'type' a5'top_n' cc 00 0a",
             R"({"type":"top_n","rank":10})"},
        Case{"buffered key uint 16 is not", from_msgpack_spec<Rule>, "82 a4'type' a5'top_n' cd 00 00 0a",
             "invalid type: integer `0`, expected field identifier"},
        Case{"buffered position past the fields", from_msgpack_spec<Rule>, "83 a4'type' a5'top_n' a4'rank' 0a 09 c3",
             R"({"type":"top_n","rank":10})"},
        Case{"internal array form", from_msgpack_spec<Rule>, "92 a5'top_n' 0a", R"({"type":"top_n","rank":10})"},
        Case{"internal array short", from_msgpack_spec<Rule>, "91 a5'top_n'",
             "invalid length 0, expected struct variant Rule::TopN with 4 elements"},
        Case{"internal array long", from_msgpack_spec<Rule>, "97 a5'top_n' 01 c2 c2 c0 05 06",
             "invalid length 6, expected 4 elements in sequence"},
        Case{"internal from text", from_msgpack_spec<Rule>, "a1'x'", "invalid type: string \"x\", expected internally tagged enum Rule"},
        Case{"internal from bytes", from_msgpack_spec<Rule>, "c4 00", "invalid type: byte array, expected internally tagged enum Rule"},
        Case{"buffered integer from text", from_msgpack_spec<Rule>, "82 a4'type' a5'top_n' a4'rank' a1'x'",
             "invalid type: string \"x\", expected u32"},
        Case{"buffered flag from integer", from_msgpack_spec<Rule>, "83 a4'type' a5'top_n' a4'rank' 0a a6'bottom' 01",
             "invalid type: integer `1`, expected a boolean"},
        Case{"flattened key twice", from_msgpack_spec<Rule>,
             "85 " + kCellIs + "a8'operator' a7'between' a7'formula' a1'A' a4'bold' c3 a4'bold' c2", "duplicate field `bold`"},
        Case{"integer key set aside; bare position refused for a buffered unit enum", from_msgpack_spec<Rule>,
             "85 " + kCellIs + "00 a1'x' a8'operator' 02 a7'formula' a1'A' a4'bold' c3",
             "invalid type: integer `2`, expected string or map"},
        Case{"buffered unit enum map", from_msgpack_spec<Rule>,
             "84 " + kCellIs + "00 a1'x' a8'operator' 81 02 c0 a7'formula' a1'A'",
             R"({"type":"cell_is","operator":"between","formula":"A"})"},
        Case{"buffered unit enum map value", from_msgpack_spec<Rule>, "83 " + kCellIs + "a8'operator' 81 a7'between' 01 a7'formula' a1'A'",
             "invalid type: integer `1`, expected unit"},
        Case{"buffered unit enum map of two", from_msgpack_spec<Rule>,
             "83 " + kCellIs + "a8'operator' 82 a7'between' c0 a4'less' c0 a7'formula' a1'A'",
             "invalid value: map, expected map with a single key"},
        Case{"a flattening variant has no array form", from_msgpack_spec<Rule>, "93 a7'cell_is' a7'between' a1'A'",
             "invalid type: sequence, expected struct variant Rule::CellIs"},
        Case{"adjacent in a buffered list", from_msgpack_spec<Rule>,
             kScale + "95 82 a5'value' 32 a4'type' a3'num' 81 a4'type' a3'min' 92 a3'min' c0 82 00 a7'formula' 01 a2'A1' "
                      "82 02 00 a4'type' a3'max'",
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"num","value":50.0},{"type":"min"},)"
             R"({"type":"min"},{"type":"formula","value":"A1"},{"type":"max"}]})"},
        Case{"adjacent without content", from_msgpack_spec<Rule>, kScale + "91 81 a4'type' a3'num'", "missing field `value`"},
        Case{"adjacent array of the tag alone", from_msgpack_spec<Rule>, kScale + "91 91 a3'min'",
             "invalid length 1, expected adjacently tagged enum Cfvo"},
        Case{"adjacent unit with a value", from_msgpack_spec<Rule>, kScale + "91 82 a4'type' a3'min' a5'value' 00",
             "invalid type: integer `0`, expected unit variant Cfvo::Min"},
        Case{"buffered adjacent array long", from_msgpack_spec<Rule>, kScale + "91 93 a3'num' 01 02",
             "invalid length 3, expected 2 elements in sequence"},
        Case{"adjacent key of another kind", from_msgpack_spec<Rule>, kScale + "91 81 cd 00 00 c0",
             "invalid type: integer `0`, expected \"type\", \"value\", or other ignored fields"},
        Case{"adjacent content twice", from_msgpack_spec<Rule>, kScale + "91 82 a5'value' 01 a5'value' 02",
             "duplicate field `value`"},
        Case{"a record check fails the read", from_msgpack_spec<Span>, "92 02 01", "fim antes do início"},
        Case{"a required float reads nil as NaN", from_msgpack_spec<Measure>, "81 a3'val' c0", R"({"val":null})"},
        Case{"a required float still refuses text", from_msgpack_spec<Measure>, "81 a3'val' a1'1'",
             "wrong msgpack marker FixStr(1)"},
        Case{"adjacent array", from_msgpack_spec<Cell>, "92 a6'string' a1'x'", R"({"type":"string","value":"x"})"},
        Case{"adjacent array long", from_msgpack_spec<Cell>, "93 a4'bool' c3 c3", "array had incorrect length, expected 2"},
        Case{"adjacent from bytes", from_msgpack_spec<Cell>, "c4 02 01 07", R"({"type":"number","value":7.0})"},
        Case{"adjacent from bytes, content kind", from_msgpack_spec<Cell>, "c4 02 02 05", "invalid type: integer `5`, expected a boolean"},
        Case{"adjacent content first", from_msgpack_spec<Cell>, "82 a5'value' a1'x' a4'type' a6'string'",
             R"({"type":"string","value":"x"})"},
        Case{"adjacent keys by position", from_msgpack_spec<Cell>, "82 00 a5'empty' 01 c0", R"({"type":"empty"})"},
        Case{"adjacent tag twice", from_msgpack_spec<Cell>, "82 a4'type' a5'empty' a4'type' a5'empty'", "duplicate field `type`"},
        Case{"adjacent key nil", from_msgpack_spec<Cell>, "81 c0 c0",
             "invalid type: unit value, expected \"type\", \"value\", or other ignored fields"},
        Case{"adjacent from text", from_msgpack_spec<Cell>, "a1'x'", "invalid type: string \"x\", expected adjacently tagged enum Cell"},
        Case{"external newtype", from_msgpack_spec<Shape>, "81 a6'Circle' cb 40 04 00 00 00 00 00 00", R"({"Circle":2.5})"},
        Case{"external struct array", from_msgpack_spec<Shape>, "81 a4'Rect' 92 01 02", R"({"Rect":{"w":1,"h":2}})"},
        Case{"external unit by position", from_msgpack_spec<Shape>, "02", R"("Empty")"},
        Case{"external data variant alone", from_msgpack_spec<Shape>, "00", "invalid type: unit variant, expected newtype variant"},
        Case{"untagged number", from_msgpack_spec<Coord>, "05", "5.0"},
        Case{"untagged text", from_msgpack_spec<Coord>, "a1'w'", R"("w")"},
        Case{"untagged none fits", from_msgpack_spec<Coord>, "c0", "data did not match any variant of untagged enum Coord"}));

// Writing then reading gives the value back, in both formats.
TEST(EngineRoundTrip, SheetInBothFormats) {
    const Sheet sheet = full_sheet();
    const auto from_bytes = from_msgpack<Sheet>(to_msgpack(sheet));
    ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
    EXPECT_EQ(to_json(*from_bytes), to_json(sheet));
    const auto from_text = from_json_text<Sheet>(to_json(sheet));
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
    EXPECT_EQ(to_json(*from_text), to_json(sheet));
}

}  // namespace
}  // namespace ondrel::serde

// The engine on JSON: each row reads one input into a toy type and shows the value written back as
// compact JSON, or the exact error text.
#include "serde/tests/support.hpp"
#include "serde/tests/toys.hpp"

#include <gtest/gtest.h>

namespace ondrel::serde {
namespace {

using namespace toys;
using testing_support::Case;
using testing_support::from_text;
using testing_support::from_tree;

class FromTree : public testing::TestWithParam<Case> {};

TEST_P(FromTree, ReadsAndWritesBack) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

constexpr const char* kMinimal = R"({"name":"Plan1","rows":[],"max_col":0})";

INSTANTIATE_TEST_SUITE_P(
    Records, FromTree,
    testing::Values(
        Case{"object", from_tree<Sheet>, kMinimal, kMinimal},
        Case{"array form", from_tree<Sheet>, R"(["Plan1",[],0])", kMinimal},
        Case{"array short of a required field", from_tree<Sheet>, R"(["Plan1",[]])",
             "invalid length 2, expected struct Sheet with 11 elements"},
        Case{"array too long", from_tree<Sheet>, R"(["P",[],0,[],null,null,null,{},"visible",false,null,1])",
             "invalid length 12, expected fewer elements in array"},
        Case{"array with every field", from_tree<Sheet>, R"(["P",[1],2,[[0,1]],true,3,1.5,{"1":2},"hidden",true,"red"])",
             R"({"name":"P","rows":[1],"max_col":2,"merges":[{"start_row":0,"end_row":1}],"show_gridlines":true,"zoom":3,)"
             R"("default_row_height":1.5,"column_widths":{"1":2.0},"visibility":"hidden","rows_loaded":true,"tab_color":"red"})"},
        Case{"missing required field", from_tree<Sheet>, R"({"name":"P","rows":[]})", "missing field `max_col`"},
        Case{"first missing in declaration order", from_tree<Sheet>, R"({"max_col":0})", "missing field `name`"},
        Case{"keys are case-sensitive, unknown ones skipped", from_tree<Sheet>,
             R"({"Name":"P","rows":[],"max_col":0,"other":{"deep":[1]}})", "missing field `name`"},
        Case{"a wrong value wins over a missing field", from_tree<Sheet>, R"({"rows":5,"max_col":0})",
             "invalid type: integer `5`, expected a sequence"},
        Case{"of two bad values the first key in byte order", from_tree<Sheet>, R"({"rows":[],"name":1,"max_col":"x"})",
             "invalid type: string \"x\", expected usize"},
        Case{"the last of repeated keys", from_tree<Sheet>, R"({"name":"a","name":"b","rows":[],"max_col":0})",
             R"({"name":"b","rows":[],"max_col":0})"},
        Case{"null for optionals is absent", from_tree<Sheet>,
             R"({"name":"Plan1","rows":[],"max_col":0,"zoom":null,"tab_color":null,"show_gridlines":null})", kMinimal},
        Case{"null for a list", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"merges":null})",
             "invalid type: null, expected a sequence"},
        Case{"null for a map", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":null})",
             "invalid type: null, expected a map"},
        Case{"null for a defaulted flag", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"rows_loaded":null})",
             "invalid type: null, expected a boolean"},
        Case{"present optionals are written whatever they hold", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"zoom":0,"show_gridlines":false,"tab_color":""})",
             R"({"name":"P","rows":[],"max_col":0,"show_gridlines":false,"zoom":0,"tab_color":""})"},
        Case{"false flag not written", from_tree<Sheet>, R"({"name":"Plan1","rows":[],"max_col":0,"rows_loaded":false})", kMinimal},
        Case{"u16 too large", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"zoom":65536})",
             "invalid value: integer `65536`, expected u16"},
        Case{"u16 negative", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"zoom":-1})",
             "invalid value: integer `-1`, expected u16"},
        Case{"u16 fraction", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"zoom":1.5})",
             "invalid type: floating point `1.5`, expected u16"},
        Case{"usize negative", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":-1})",
             "invalid value: integer `-1`, expected usize"},
        Case{"a whole float is no integer", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":3.0})",
             "invalid type: floating point `3.0`, expected usize"},
        Case{"usize largest", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":18446744073709551615})",
             R"({"name":"P","rows":[],"max_col":18446744073709551615})"},
        Case{"element of a list", from_tree<Sheet>, R"({"name":"P","rows":[1,"x"],"max_col":0})",
             "invalid type: string \"x\", expected u32"},
        Case{"integer into f64", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"default_row_height":15})",
             R"({"name":"P","rows":[],"max_col":0,"default_row_height":15.0})"},
        Case{"a required float reads null as NaN, written as null", from_tree<Measure>, R"({"val":null})", R"({"val":null})"},
        Case{"a required float null in the array form", from_tree<Measure>, "[null,null]", R"({"val":null})"},
        Case{"a required float still refuses text", from_tree<Measure>, R"({"val":"1"})",
             "invalid type: string \"1\", expected f64"},
        Case{"a required float still required", from_tree<Measure>, R"({"extra":1})", "missing field `val`"},
        Case{"a record check passes", from_tree<Span>, R"({"first":1,"last":1})", R"({"first":1,"last":1})"},
        Case{"a record check fails the read", from_tree<Span>, "[2,1]", "fim antes do início"},
        Case{"a field error comes before the check", from_tree<Span>, R"({"first":2})", "missing field `last`"},
        Case{"unit enum at default not written", from_tree<Sheet>,
             R"({"name":"Plan1","rows":[],"max_col":0,"visibility":"visible"})", kMinimal},
        Case{"unit enum name", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"visibility":"veryHidden"})",
             R"({"name":"P","rows":[],"max_col":0,"visibility":"veryHidden"})"},
        Case{"unit enum unknown name", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"visibility":"Hidden"})",
             "unknown variant `Hidden`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"unit enum as one-key object", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"visibility":{"hidden":null}})",
             R"({"name":"P","rows":[],"max_col":0,"visibility":"hidden"})"},
        Case{"unit enum object with a value", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"visibility":{"hidden":1}})", "invalid type: integer `1`, expected unit"},
        Case{"unit enum object with {} off the buffered path", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"visibility":{"hidden":{}}})", "invalid type: map, expected unit"},
        Case{"unit enum empty object", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"visibility":{}})",
             "invalid value: map, expected map with a single key"},
        Case{"unit enum object of two keys", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"visibility":{"hidden":null,"visible":null}})",
             "invalid value: map, expected map with a single key"},
        Case{"unit enum number", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"visibility":5})",
             "invalid type: integer `5`, expected string or map"},
        Case{"number-keyed map, ascending on output", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"column_widths":{"10":1,"9":2.5,"4294967295":3}})",
             R"({"name":"P","rows":[],"max_col":0,"column_widths":{"9":2.5,"10":1.0,"4294967295":3.0}})"},
        Case{"number key not a number", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"x":1}})",
             "invalid value: expected key to be a number in quotes"},
        Case{"number key with a space", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{" 1":1}})",
             "invalid value: expected key to be a number in quotes"},
        Case{"number key with a tail", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"1 ":1}})",
             "invalid value: expected key to be a number in quotes"},
        Case{"number key negative", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"-1":1}})",
             "invalid value: integer `-1`, expected u32 at line 1 column 2"},
        Case{"number key fraction", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"1.5":1}})",
             "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
        Case{"number key too large", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"column_widths":{"4294967296":1}})",
             "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        Case{"map value null", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"1":null}})",
             "invalid type: null, expected f64"},
        Case{"string instead of a record", from_tree<Sheet>, R"("Plan1")", "invalid type: string \"Plan1\", expected struct Sheet"},
        Case{"null instead of a record", from_tree<Sheet>, "null", "invalid type: null, expected struct Sheet"},
        Case{"nested record in both forms", from_tree<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"merges":[[1,2],{"end_row":4,"start_row":3}]})",
             R"({"name":"P","rows":[],"max_col":0,"merges":[{"start_row":1,"end_row":2},{"start_row":3,"end_row":4}]})"},
        Case{"nested error travels unchanged", from_tree<Sheet>, R"({"name":"P","rows":[],"max_col":0,"merges":[[1]]})",
             "invalid length 1, expected struct Merge with 2 elements"},
        Case{"short array names the required position past a default", from_tree<Gap>, R"(["a"])",
             "invalid length 2, expected struct Gap with 3 elements"},
        Case{"defaulted key takes the record's default", from_tree<Gap>, R"({"c":"y","a":"x"})", R"({"a":"x","b":7,"c":"y"})"},
        Case{"optional without default is positional", from_tree<Positional>, "[1]",
             "invalid length 1, expected struct Positional with 3 elements"},
        Case{"optional without default, given", from_tree<Positional>, "[1,null]", R"({"a":1,"b":null,"c":9})"},
        Case{"optional without default, absent key", from_tree<Positional>, R"({"a":1})", R"({"a":1,"b":null,"c":9})"},
        Case{"one element, singular", from_tree<One>, "[]", "invalid length 0, expected struct One with 1 element"},
        Case{"all defaulted, empty array", from_tree<AllDefaults>, "[]", R"({"locked":true,"password":""})"},
        Case{"unknown key refused", from_tree<Strict>, R"({"x":1,"zz":2})", "unknown field `zz`, expected `x` or `color`"},
        Case{"alias", from_tree<Strict>, R"({"x":1,"colour":"red"})", R"({"x":1,"color":"red"})"},
        Case{"alias and key together", from_tree<Strict>, R"({"x":1,"colour":"red","color":"blue"})", "duplicate field `color`"},
        Case{"i32 below range", from_tree<Strict>, R"({"x":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
        Case{"char of two", from_tree<Kinds>, R"({"letter":"ab"})", "invalid value: string \"ab\", expected a character"},
        Case{"char empty", from_tree<Kinds>, R"({"letter":""})", "invalid value: string \"\", expected a character"},
        Case{"char not text", from_tree<Kinds>, R"({"letter":5})", "invalid type: integer `5`, expected a character"},
        Case{"pair short", from_tree<Kinds>, R"({"pair":[1]})", "invalid length 1, expected a tuple of size 2"},
        Case{"pair long", from_tree<Kinds>, R"({"pair":[1,"x",3]})", "invalid length 3, expected fewer elements in array"},
        Case{"pair not an array", from_tree<Kinds>, R"({"pair":{}})", "invalid type: map, expected a tuple of size 2"},
        Case{"byte out of range", from_tree<Kinds>, R"({"bytes":[0,256]})", "invalid value: integer `256`, expected u8"},
        Case{"i16 out of range", from_tree<Kinds>, R"({"small":40000})", "invalid value: integer `40000`, expected i16"},
        Case{"every kind", from_tree<Kinds>,
             R"({"letter":"é","pair":[1,"x"],"bytes":[0,255],"free":{"b":1,"a":[true,null,-2.5]},"small":-3,"single":0.1,)"
             R"("by_name":{"k":-5}})",
             R"({"letter":"é","pair":[1,"x"],"bytes":[0,255],"free":{"a":[true,null,-2.5],"b":1},"small":-3,"single":0.1,)"
             R"("by_name":{"k":-5}})"},
        Case{"itself in a list, a shared list", from_tree<Node>,
             R"({"name":"r","children":[{"name":"a","children":[{"name":"b"}]}],"tags":["t"]})",
             R"({"name":"r","children":[{"name":"a","children":[{"name":"b","tags":[]}],"tags":[]}],"tags":["t"]})"},
        Case{"shared list refuses null", from_tree<Node>, R"({"name":"r","tags":null})", "invalid type: null, expected a sequence"},
        Case{"member behind accessors, hash map in key order", from_tree<Sparse>,
             R"({"hidden":{"7":true,"2":false,"10":true},"note":"x","name":"a"})",
             R"({"name":"a","note":"x","hidden":{"2":false,"7":true,"10":true}})"},
        Case{"member behind accessors in the array form", from_tree<Sparse>, R"(["a",null,{"1":true}])",
             R"({"name":"a","hidden":{"1":true}})"},
        Case{"field with only a hand-written codec", from_tree<Timer>, R"({"after":"90s","name":"t"})",
             R"({"name":"t","after":"90s"})"},
        Case{"field with only a hand-written codec, defaulted", from_tree<Timer>, R"(["t"])", R"({"name":"t","after":"0s"})"},
        Case{"field with only a hand-written codec, its error", from_tree<Timer>, R"({"name":"t","after":"9m"})",
             "duração ilegível: 9m"},
        Case{"member behind accessors, error", from_tree<Sparse>, R"({"name":"a","note":1})",
             "invalid type: integer `1`, expected a string"}));

// A member behind accessors lives in a side record that only a present key allocates.
TEST(AccessorField, AllocatesOnlyForAPresentKey) {
    const auto without = from_json_text<Sparse>(R"({"name":"a"})");
    ASSERT_TRUE(without.has_value()) << without.error().message();
    EXPECT_FALSE(without->has_side());
    const auto with = from_json_text<Sparse>(R"({"name":"a","note":"x"})");
    ASSERT_TRUE(with.has_value()) << with.error().message();
    EXPECT_TRUE(with->has_side());
    EXPECT_EQ(with->note(), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Enums, FromTree,
    testing::Values(
        Case{"adjacent", from_tree<Cell>, R"({"value":3,"type":"number"})", R"({"type":"number","value":3.0})"},
        Case{"adjacent, hand-written content", from_tree<Cell>, R"({"type":"number","value":"NaN"})",
             R"({"type":"number","value":"NaN"})"},
        Case{"adjacent, hand-written content's error", from_tree<Cell>, R"({"type":"number","value":"3,5"})",
             "número ilegível: string \"3,5\""},
        Case{"adjacent unit", from_tree<Cell>, R"({"type":"empty"})", R"({"type":"empty"})"},
        Case{"adjacent unit with null", from_tree<Cell>, R"({"type":"empty","value":null})", R"({"type":"empty"})"},
        Case{"adjacent unit with a value", from_tree<Cell>, R"({"type":"empty","value":0})",
             "invalid type: integer `0`, expected unit variant Cell::Empty"},
        Case{"adjacent without content", from_tree<Cell>, R"({"type":"number"})", "missing field `value`"},
        Case{"adjacent without tag", from_tree<Cell>, R"({"value":1})", "missing field `type`"},
        Case{"adjacent empty object", from_tree<Cell>, "{}", "missing field `type`"},
        Case{"adjacent unknown tag", from_tree<Cell>, R"({"type":"Number","value":1})",
             "unknown variant `Number`, expected one of `string`, `number`, `bool`, `empty`"},
        Case{"adjacent tag as one-key object", from_tree<Cell>, R"({"type":{"string":null},"value":"abc"})",
             R"({"type":"string","value":"abc"})"},
        Case{"adjacent tag object with a value", from_tree<Cell>, R"({"type":{"string":true},"value":"abc"})",
             "invalid type: boolean `true`, expected unit"},
        Case{"adjacent tag of the wrong kind", from_tree<Cell>, R"({"type":5,"value":1})",
             "invalid type: integer `5`, expected string or map"},
        Case{"adjacent content of the wrong kind", from_tree<Cell>, R"({"type":"bool","value":1})",
             "invalid type: integer `1`, expected a boolean"},
        Case{"adjacent other keys skipped", from_tree<Cell>, R"({"type":"string","value":"x","style":1})",
             R"({"type":"string","value":"x"})"},
        Case{"adjacent array", from_tree<Cell>, R"(["bool",true])", R"({"type":"bool","value":true})"},
        Case{"adjacent array empty", from_tree<Cell>, "[]", "invalid length 0, expected adjacently tagged enum Cell"},
        Case{"adjacent array of the tag alone", from_tree<Cell>, R"(["empty"])",
             "invalid length 1, expected adjacently tagged enum Cell"},
        Case{"adjacent array too long", from_tree<Cell>, R"(["bool",true,1])", "invalid length 3, expected fewer elements in array"},
        Case{"adjacent array tag by position is buffered only", from_tree<Cell>, "[1,5]",
             "invalid type: integer `1`, expected variant identifier"},
        Case{"adjacent neither object nor array", from_tree<Cell>, R"("x")",
             "invalid type: string \"x\", expected adjacently tagged enum Cell"},
        Case{"internal", from_tree<Rule>, R"({"rank":10,"type":"top_n","bottom":true})",
             R"({"type":"top_n","rank":10,"bottom":true})"},
        Case{"internal array form", from_tree<Rule>, R"(["top_n",10])", R"({"type":"top_n","rank":10})"},
        Case{"internal array short", from_tree<Rule>, R"(["top_n"])",
             "invalid length 0, expected struct variant Rule::TopN with 4 elements"},
        Case{"internal array long", from_tree<Rule>, R"(["top_n",1,false,false,null,5])",
             "invalid length 5, expected 4 elements in sequence"},
        Case{"internal without tag", from_tree<Rule>, R"({"rank":10})", "missing field `type`"},
        Case{"internal empty array", from_tree<Rule>, "[]", "missing field `type`"},
        Case{"internal tag as object", from_tree<Rule>, R"({"type":{"top_n":null}})", "invalid type: map, expected variant identifier"},
        Case{"internal tag by position off the buffered path", from_tree<Rule>, R"({"type":0,"rank":2})",
             "invalid type: integer `0`, expected variant identifier"},
        Case{"internal unknown tag", from_tree<Rule>, R"({"type":"topN"})",
             "unknown variant `topN`, expected one of `top_n`, `color_scale`, `cell_is`, `none`"},
        Case{"internal not a map", from_tree<Rule>, R"("x")", "invalid type: string \"x\", expected internally tagged enum Rule"},
        Case{"internal unit ignores other keys", from_tree<Rule>, R"({"type":"none","junk":1})", R"({"type":"none"})"},
        Case{"internal unit array of the tag alone", from_tree<Rule>, R"(["none"])", R"({"type":"none"})"},
        Case{"internal unit array takes no more", from_tree<Rule>, R"(["none",1])", "invalid length 1, expected 0 elements in sequence"},
        Case{"internal field error", from_tree<Rule>, R"({"type":"top_n","rank":"x"})", "invalid type: string \"x\", expected u32"},
        Case{"internal missing field", from_tree<Rule>, R"({"type":"top_n"})", "missing field `rank`"},
        Case{"variant array names the position past a default", from_tree<Rule>, R"(["color_scale","#f00"])",
             "invalid length 2, expected struct variant Rule::ColorScale with 4 elements"},
        Case{"variant array", from_tree<Rule>, R"(["color_scale","a","b","c"])",
             R"({"type":"color_scale","min_color":"a","mid_color":"b","max_color":"c"})"},
        Case{"buffered adjacent list", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"num","value":50},{"type":"min"},[2,5],["formula","A1"]]})",
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"num","value":50.0},{"type":"min"},)"
             R"({"type":"num","value":5.0},{"type":"formula","value":"A1"}]})"},
        Case{"buffered unit variant with a value", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"min","value":0}]})",
             "invalid type: integer `0`, expected unit variant Cfvo::Min"},
        Case{"buffered number given as text", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"num","value":"5"}]})",
             "invalid type: string \"5\", expected f64"},
        Case{"buffered position out of range", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[[6,5]]})",
             "invalid value: integer `6`, expected variant index 0 <= i < 4"},
        Case{"buffered adjacent array too long", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[["num",5,1]]})",
             "invalid length 3, expected 2 elements in sequence"},
        Case{"buffered without content", from_tree<Rule>,
             R"({"type":"color_scale","min_color":"a","max_color":"c","cfvos":[{"type":"num"}]})", "missing field `value`"},
        Case{"flattened keys", from_tree<Rule>,
             R"({"type":"cell_is","operator":"between","formula":"A1","bold":true,"junk":1})",
             R"({"type":"cell_is","operator":"between","formula":"A1","bold":true})"},
        Case{"buffered unit enum takes {}", from_tree<Rule>, R"({"type":"cell_is","operator":{"between":{}},"formula":"x"})",
             R"({"type":"cell_is","operator":"between","formula":"x"})"},
        Case{"unit enum number", from_tree<Rule>, R"({"type":"cell_is","operator":6,"formula":"x"})",
             "invalid type: integer `6`, expected string or map"},
        Case{"own fields are checked before flattened ones", from_tree<Rule>, R"({"type":"cell_is","formula":"x","bold":"y"})",
             "missing field `operator`"},
        Case{"flattened field error", from_tree<Rule>, R"({"type":"cell_is","operator":"less_than","formula":"x","bold":"y"})",
             "invalid type: string \"y\", expected a boolean"},
        Case{"a flattening variant has no array form", from_tree<Rule>, R"(["cell_is","between","A1"])",
             "invalid type: sequence, expected struct variant Rule::CellIs"},
        Case{"untagged number", from_tree<Coord>, "5", "5.0"},
        Case{"untagged text", from_tree<Coord>, R"("w")", R"("w")"},
        Case{"untagged none fits", from_tree<Coord>, "null", "data did not match any variant of untagged enum Coord"},
        Case{"untagged none fits either", from_tree<Coord>, "[1]", "data did not match any variant of untagged enum Coord"},
        Case{"external unit", from_tree<Shape>, R"("Empty")", R"("Empty")"},
        Case{"external unit as object", from_tree<Shape>, R"({"Empty":null})", R"("Empty")"},
        Case{"external newtype", from_tree<Shape>, R"({"Circle":2.5})", R"({"Circle":2.5})"},
        Case{"external struct", from_tree<Shape>, R"({"Rect":{"h":2,"w":1}})", R"({"Rect":{"w":1,"h":2}})"},
        Case{"external struct array short", from_tree<Shape>, R"({"Rect":[1]})",
             "invalid length 1, expected struct variant Shape::Rect with 2 elements"},
        Case{"external data variant by name alone", from_tree<Shape>, R"("Circle")",
             "invalid type: unit variant, expected newtype variant"},
        Case{"external unknown", from_tree<Shape>, R"({"Nope":1})", "unknown variant `Nope`, expected one of `Circle`, `Rect`, `Empty`"},
        Case{"external unit with a value", from_tree<Shape>, R"({"Empty":1})", "invalid type: integer `1`, expected unit"}));

class FromText : public testing::TestWithParam<Case> {};

TEST_P(FromText, ReadsAndWritesBack) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, FromText,
    testing::Values(
        Case{"object", from_text<Sheet>, R"( {"rows":[],"max_col":0,"name":"Plan1"} )", kMinimal},
        Case{"array form", from_text<Sheet>, R"(["Plan1",[],0])", kMinimal},
        Case{"repeated key", from_text<Sheet>, R"({"name":"a","name":"b","rows":[],"max_col":0})",
             "duplicate field `name` at line 1 column 20"},
        Case{"missing field where the object ends", from_text<Sheet>, R"({"rows":[],"max_col":0})",
             "missing field `name` at line 1 column 24"},
        Case{"of two bad values the first in the text", from_text<Sheet>, R"({"name":1,"max_col":"x","rows":[]})",
             "invalid type: integer `1`, expected a string at line 1 column 10"},
        Case{"lines and columns", from_text<Sheet>, "{\n  \"name\": \"á\",\n  \"rows\": [],\n  \"max_col\": -1\n}",
             "invalid value: integer `-1`, expected usize at line 4 column 16"},
        Case{"array too long", from_text<Sheet>, R"(["P",[],0,[],null,null,null,{},"visible",false,null,1,2])",
             "invalid length 13, expected fewer elements in array at line 1 column 57"},
        Case{"unit enum object of two keys", from_text<Sheet>,
             R"({"name":"P","rows":[],"max_col":0,"visibility":{"hidden":null,"x":null}})",
             "invalid value: map, expected map with a single key at line 1 column 63"},
        Case{"number key", from_text<Sheet>, R"({"name":"P","rows":[],"max_col":0,"column_widths":{"-1":1}})",
             "invalid value: integer `-1`, expected u32 at line 1 column 57"},
        Case{"not JSON", from_text<Sheet>, R"({"name":"a",})", "esperava uma chave entre aspas na linha 1, coluna 13"},
        Case{"text after the value", from_text<Sheet>, R"({"name":"a","rows":[],"max_col":0} x)",
             "texto depois do fim do valor JSON na linha 1, coluna 36"},
        Case{"internal tag twice", from_text<Rule>, R"({"type":"top_n","type":"top_n","rank":1})",
             "duplicate field `type` at line 1 column 24"},
        Case{"internal field twice in the buffered copy", from_text<Rule>, R"({"rank":10,"rank":11,"type":"top_n"})",
             "duplicate field `rank` at line 1 column 37"},
        Case{"internal tag anywhere", from_text<Rule>, R"({"rank":10,"type":"top_n"})", R"({"type":"top_n","rank":10})"},
        Case{"flattened key twice", from_text<Rule>,
             R"({"type":"cell_is","operator":"between","formula":"A","bold":true,"bold":false})",
             "duplicate field `bold` at line 1 column 79"},
        Case{"adjacent content first", from_text<Cell>, R"({"value":"x","type":"string"})", R"({"type":"string","value":"x"})"},
        Case{"adjacent content twice", from_text<Cell>, R"({"type":"string","value":"x","value":"y"})",
             "duplicate field `value` at line 1 column 38"},
        Case{"untagged", from_text<Coord>, R"("w")", R"("w")"},
        Case{"untagged none fits", from_text<Coord>, "true", "data did not match any variant of untagged enum Coord at line 1 column 5"},
        Case{"deep nesting", from_text<Kinds>, R"({"free":)" + std::string(1100, '[') + std::string(1100, ']') + "}",
             "aninhamento de arrays e objetos fundo demais na linha 1, coluna 1032"}));

}  // namespace
}  // namespace ondrel::serde

namespace ondrel::serde {
namespace {

TEST(Writing, IndentedForFilesPeopleRead) {
    toys::Sheet sheet;
    sheet.name = "P";
    sheet.rows = {1, 2};
    sheet.merges = {{0, 1}};
    sheet.column_widths = {{2, 8.5}};
    sheet.visibility = toys::Visibility::Hidden;
    EXPECT_EQ(to_json_pretty(sheet),
              "{\n  \"name\": \"P\",\n  \"rows\": [\n    1,\n    2\n  ],\n  \"max_col\": 0,\n  \"merges\": [\n    {\n"
              "      \"start_row\": 0,\n      \"end_row\": 1\n    }\n  ],\n  \"column_widths\": {\n    \"2\": 8.5\n  },\n"
              "  \"visibility\": \"hidden\"\n}");
    toys::Kinds kinds;
    kinds.free = *parse_json(R"({"b":[],"a":{"x":[1]}})");
    EXPECT_EQ(to_json_pretty(kinds),
              "{\n  \"letter\": \"a\",\n  \"pair\": [\n    0,\n    \"\"\n  ],\n  \"bytes\": [],\n  \"free\": {\n"
              "    \"a\": {\n      \"x\": [\n        1\n      ]\n    },\n    \"b\": []\n  },\n  \"small\": 0,\n"
              "  \"single\": 0.0,\n  \"by_name\": {}\n}");
}

}  // namespace
}  // namespace ondrel::serde

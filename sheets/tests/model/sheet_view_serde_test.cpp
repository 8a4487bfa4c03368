// A sheet's tables, visibility, row and column index maps and the size and hidden runs of a window
// in JSON: golden texts written from the key tables, then the edge cases of each family as one
// table.
#include "sheets/api/cell_window.hpp"
#include "sheets/model/sheet.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Tables = std::vector<SheetsTable>;
using Levels = IndexMap<std::uint8_t>;
using Flags = IndexMap<bool>;
using Sizes = IndexMap<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    SheetView, Goldens,
    testing::Values(
        golden_json<SheetsTable>("SheetsTable, defaults", [] { return SheetsTable{}; }, R"({"has_header_row":true})"),
        golden_json<SheetsTable>(
            "SheetsTable, every field; the parts as read stay behind",
            [] {
                return SheetsTable{"Tabela1",     "Vendas",   "A1:C10", {"Região", "Mês", "Total"},
                                   TableStyleInfo{"TableStyleMedium2", true, false, true, false},
                                   false,         true,       {'<', 't', '/', '>'}, {'<', 'r', '/', '>'}};
            },
            R"({"name":"Tabela1","display_name":"Vendas","range":"A1:C10","columns":["Região","Mês","Total"],)"
            R"("style":{"name":"TableStyleMedium2","show_row_stripes":true,"show_column_stripes":false,)"
            R"("show_first_column":true,"show_last_column":false},"has_header_row":false,"has_totals_row":true})"),
        golden_json<TableStyleInfo>("TableStyleInfo, unnamed", [] { return TableStyleInfo{}; },
                                    R"({"show_row_stripes":false,"show_column_stripes":false,"show_first_column":false,)"
                                    R"("show_last_column":false})"),
        golden_json<SheetVisibility>("SheetVisibility, very hidden", [] { return SheetVisibility::very_hidden; },
                                     R"("veryHidden")"),
        golden_json<Sizes>("column widths, ascending whatever the insertion order",
                           [] {
                               Sizes widths;
                               widths[4294967295u] = 1.5;
                               widths[3] = 12.5;
                               widths[10] = 10.0;
                               widths[0] = 0.0;
                               return widths;
                           },
                           R"({"0":0.0,"3":12.5,"10":10.0,"4294967295":1.5})"),
        golden_json<Levels>("outline levels, ascending",
                            [] { return Levels{{200, 7}, {4, 2}, {0, 0}, {9, 255}}; },
                            R"({"0":0,"4":2,"9":255,"200":7})"),
        golden_json<Flags>("hidden flags keep false entries", [] { return Flags{{3, false}, {2, true}}; },
                           R"({"2":true,"3":false})"),
        golden_json<std::vector<SizeRange>>(
            "size runs of a window: equal neighbours join, a gap or another size starts a run",
            [] {
                Sizes widths{{2, 12.5}, {3, 12.5}, {5, 12.5}, {6, 13.0}, {7, kNaN}};
                return size_ranges(widths, 0, 10);
            },
            R"([{"first":2,"last":3,"size":12.5},{"first":5,"last":5,"size":12.5},)"
            R"({"first":6,"last":6,"size":13.0},{"first":7,"last":7,"size":null}])"),
        golden_json<std::vector<HiddenRange>>("hidden runs of a window",
                                              [] {
                                                  Flags hidden{{1, true}, {2, true}, {3, false}, {4294967294u, true}};
                                                  return hidden_ranges(hidden, 0, 4294967295u);
                                              },
                                              R"([{"first":1,"last":2},{"first":4294967294,"last":4294967294}])")));

INSTANTIATE_TEST_SUITE_P(
    TableJson, Reads,
    testing::Values(
        Case{"no tables", from_tree<Tables>, "[]", "[]"},
        Case{"tables as object", from_tree<Tables>, "{}", "invalid type: map, expected a sequence"},
        Case{"table empty object", from_tree<SheetsTable>, "{}", R"({"has_header_row":true})"},
        Case{"table empty array", from_tree<SheetsTable>, "[]", R"({"has_header_row":true})"},
        Case{"table as number", from_tree<Tables>, "[1]", "invalid type: integer `1`, expected struct SheetsTable"},
        Case{"table without header row", from_tree<SheetsTable>, R"({"has_header_row":false})",
             R"({"has_header_row":false})"},
        Case{"table totals false not written", from_tree<SheetsTable>, R"({"has_totals_row":false})",
             R"({"has_header_row":true})"},
        Case{"table style null", from_tree<SheetsTable>, R"({"style":null})", R"({"has_header_row":true})"},
        Case{"table style empty", from_tree<SheetsTable>, R"({"style":{}})",
             R"({"style":{"show_row_stripes":false,"show_column_stripes":false,"show_first_column":false,)"
             R"("show_last_column":false},"has_header_row":true})"},
        Case{"table style unnamed with row stripes", from_tree<TableStyleInfo>, R"({"name":null,"show_row_stripes":true})",
             R"({"show_row_stripes":true,"show_column_stripes":false,"show_first_column":false,"show_last_column":false})"},
        Case{"table style as text", from_tree<SheetsTable>, R"({"style":"TableStyleLight1"})",
             "invalid type: string \"TableStyleLight1\", expected struct TableStyleInfo"},
        Case{"table style array of five", from_tree<TableStyleInfo>, R"(["S",true,false,true,false])",
             R"({"name":"S","show_row_stripes":true,"show_column_stripes":false,"show_first_column":true,)"
             R"("show_last_column":false})"},
        Case{"table style array of six", from_tree<TableStyleInfo>, R"([null,false,false,false,false,true])",
             "invalid length 6, expected fewer elements in array"},
        Case{"table style flag null", from_tree<TableStyleInfo>, R"({"show_last_column":null})",
             "invalid type: null, expected a boolean"},
        Case{"table name null", from_tree<SheetsTable>, R"({"name":null})", "invalid type: null, expected a string"},
        Case{"table column as number", from_tree<SheetsTable>, R"({"columns":["a",1]})",
             "invalid type: integer `1`, expected a string"},
        Case{"table array of three", from_tree<SheetsTable>, R"(["T","T","A1:B2"])",
             R"({"name":"T","display_name":"T","range":"A1:B2","has_header_row":true})"},
        Case{"table array of eight", from_tree<SheetsTable>, R"(["","","",[],null,true,false,1])",
             "invalid length 8, expected fewer elements in array"},
        Case{"second table failing fails the list", from_tree<Tables>, R"([{"name":"A"},{"has_header_row":1}])",
             "invalid type: integer `1`, expected a boolean"},
        // visibility
        Case{"visibility very hidden", from_tree<SheetVisibility>, R"("veryHidden")", R"("veryHidden")"},
        Case{"visibility with underscore", from_tree<SheetVisibility>, R"("very_hidden")",
             "unknown variant `very_hidden`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"visibility capitalised", from_tree<SheetVisibility>, R"("Hidden")",
             "unknown variant `Hidden`, expected one of `visible`, `hidden`, `veryHidden`"},
        Case{"visibility as one-key object", from_tree<SheetVisibility>, R"({"hidden":null})", R"("hidden")"},
        Case{"visibility object value true", from_tree<SheetVisibility>, R"({"hidden":true})",
             "invalid type: boolean `true`, expected unit"}));

INSTANTIATE_TEST_SUITE_P(
    IndexMapJson, Reads,
    testing::Values(
        Case{"level of row 4", from_tree<Levels>, R"({"4":2})", R"({"4":2})"},
        Case{"level 256", from_tree<Levels>, R"({"4":256})", "invalid value: integer `256`, expected u8"},
        Case{"level -1", from_tree<Levels>, R"({"4":-1})", "invalid value: integer `-1`, expected u8"},
        Case{"level null", from_tree<Levels>, R"({"4":null})", "invalid type: null, expected u8"},
        Case{"key a", from_tree<Levels>, R"({"a":1})", "invalid value: expected key to be a number in quotes"},
        Case{"key with a leading zero", from_tree<Levels>, R"({"04":1})",
             "invalid value: expected key to be a number in quotes"},
        Case{"key with a leading blank", from_tree<Levels>, R"({" 4":1})",
             "invalid value: expected key to be a number in quotes"},
        Case{"key with a fraction", from_tree<Levels>, R"({"4.0":1})",
             "invalid type: floating point `4.0`, expected u32 at line 1 column 3"},
        Case{"key negative", from_tree<Flags>, R"({"-1":true})", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
        Case{"key past u32", from_tree<Flags>, R"({"4294967296":true})",
             "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        Case{"key largest", from_tree<Flags>, R"({"4294967295":true})", R"({"4294967295":true})"},
        Case{"empty map", from_tree<Levels>, "{}", "{}"},
        Case{"map as null", from_tree<Flags>, "null", "invalid type: null, expected a map"},
        Case{"map as array", from_tree<Flags>, "[]", "invalid type: sequence, expected a map"},
        Case{"hidden true and false kept", from_tree<Flags>, R"({"3":false,"2":true})", R"({"2":true,"3":false})"},
        Case{"hidden as 1", from_tree<Flags>, R"({"2":1})", "invalid type: integer `1`, expected a boolean"},
        Case{"width integer becomes float", from_tree<Sizes>, R"({"3":12})", R"({"3":12.0})"},
        // runs, read back only by tests and tools: null stands for a size that was not finite
        Case{"size run null size", from_tree<SizeRange>, R"({"first":1,"last":2,"size":null})",
             R"({"first":1,"last":2,"size":null})"},
        Case{"size run without size", from_tree<SizeRange>, R"({"first":1,"last":2})", "missing field `size`"},
        Case{"hidden run without last", from_tree<HiddenRange>, R"({"first":1})", "missing field `last`"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

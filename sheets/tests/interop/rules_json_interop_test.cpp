// A workbook written by openpyxl with a colour scale, a data bar, an icon set, a top-10 rule, an
// expression rule with a fill, an auto filter with custom and top-10 criteria, a sort state, two
// validations and sheet protection, opened by the reader and written as JSON by the records' own
// writers. Every key and value in the table below is what the script wrote; what the reader
// changes on purpose is noted beside its row (colours lose their alpha, openpyxl's operator
// words become the filter's short names, the protection's "select" flags are turned into
// permissions).
#include "core/tests/interop/zip_tools.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

#include <charconv>

namespace ondrel::sheets::reader {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using testing::member_at;

const std::string kRulesScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/rules_json_workbook.py";

// One expected member: in `record` (the element whose "range" or "sqref" is `element`, for the
// list records), at the "/"-separated `path` of keys and indices, the JSON text `json`.
struct ExpectedMember {
    std::string_view record;
    std::string_view element;
    std::string_view path;
    std::string_view json;
};

const ExpectedMember kExpectedRules[] = {
    // ColorScaleRule(min F8696B, percentile 40 FFEB84, max 63BE7B) on B2:B20
    {"conditional_formats", "B2:B20", "priority", "1"},
    {"conditional_formats", "B2:B20", "kind/type", R"("color_scale")"},
    {"conditional_formats", "B2:B20", "kind/min_color", R"("F8696B")"},
    {"conditional_formats", "B2:B20", "kind/mid_color", R"("FFEB84")"},
    {"conditional_formats", "B2:B20", "kind/max_color", R"("63BE7B")"},
    {"conditional_formats", "B2:B20", "kind/cfvos",
     R"([{"type":"min"},{"type":"percentile","value":40},{"type":"max"}])"},
    // DataBarRule(num 2, max, 638EC6) on C2:C20
    {"conditional_formats", "C2:C20", "priority", "2"},
    {"conditional_formats", "C2:C20", "kind/type", R"("data_bar")"},
    {"conditional_formats", "C2:C20", "kind/min", R"({"type":"num","value":2})"},
    {"conditional_formats", "C2:C20", "kind/max", R"({"type":"max"})"},
    {"conditional_formats", "C2:C20", "kind/color", R"("638EC6")"},
    // IconSetRule("3Arrows", percent 0, 30, 70) on D2:D20
    {"conditional_formats", "D2:D20", "kind/type", R"("icon_set")"},
    {"conditional_formats", "D2:D20", "kind/icon_set", R"("3Arrows")"},
    {"conditional_formats", "D2:D20", "kind/cfvos",
     R"([{"type":"percent","value":0},{"type":"percent","value":30},{"type":"percent","value":70}])"},
    // top10 rank 4 percent, first differential style, on E2:E20
    {"conditional_formats", "E2:E20", "priority", "4"},
    {"conditional_formats", "E2:E20", "kind/type", R"("top_n")"},
    {"conditional_formats", "E2:E20", "kind/rank", "4"},
    {"conditional_formats", "E2:E20", "kind/percent", "true"},
    {"conditional_formats", "E2:E20", "kind/bottom", "null"},
    {"conditional_formats", "E2:E20", "kind/dxf_id", "0"},
    // FormulaRule("$F2>$E2", fill FFC7CE), second differential style, on F2:F20
    {"conditional_formats", "F2:F20", "priority", "5"},
    {"conditional_formats", "F2:F20", "kind/type", R"("expression")"},
    {"conditional_formats", "F2:F20", "kind/formula", R"("$F2>$E2")"},
    {"conditional_formats", "F2:F20", "kind/dxf_id", "1"},
    {"conditional_formats", "F2:F20", "kind/background_color", R"("FFC7CE")"},
    {"conditional_formats", "F2:F20", "stop_if_true", "null"},
    // auto filter A1:F20: column 1 custom >= 4 and < 30, column 3 bottom 5 items
    {"auto_filter", "", "range", R"("A1:F20")"},
    {"auto_filter", "", "filter_columns/0/col_id", "1"},
    {"auto_filter", "", "filter_columns/0/conditions", R"([{"op":"gte","value":"4"},{"op":"lt","value":"30"}])"},
    {"auto_filter", "", "filter_columns/0/conditions_and", "true"},
    {"auto_filter", "", "filter_columns/1/col_id", "3"},
    {"auto_filter", "", "filter_columns/1/top10", R"({"top":false,"val":5})"},
    // sort state on C2:C20, descending
    {"sort_state", "", "range", R"("C2:C20")"},
    {"sort_state", "", "conditions", R"([{"col_ref":"C2:C20","descending":true}])"},
    // the list validation on G2:G20
    {"data_validations", "G2:G20", "type", R"("list")"},
    {"data_validations", "G2:G20", "formula1", R"("\"alto,médio,baixo\"")"},
    {"data_validations", "G2:G20", "allow_blank", "false"},
    {"data_validations", "G2:G20", "show_input_message", "true"},
    {"data_validations", "G2:G20", "prompt_title", R"("Nível")"},
    {"data_validations", "G2:G20", "prompt", R"("Escolha um nível")"},
    {"data_validations", "G2:G20", "show_error_alert", "true"},
    {"data_validations", "G2:G20", "error_title", R"("Valor inválido")"},
    {"data_validations", "G2:G20", "error", R"("Escolha da lista")"},
    // the decimal validation on H2:H20
    {"data_validations", "H2:H20", "type", R"("decimal")"},
    {"data_validations", "H2:H20", "operator", R"("greaterThan")"},
    {"data_validations", "H2:H20", "formula1", R"("0.5")"},
    {"data_validations", "H2:H20", "error_style", R"("warning")"},
    // protection: openpyxl's legacy hash of "segredo"; the file's flags say what is locked, so
    // selectLockedCells=True forbids selecting locked cells, and sort=False leaves sorting free
    {"protection", "", "sheet", "true"},
    {"protection", "", "password_hash", R"("E906")"},
    {"protection", "", "allow_select_locked_cells", "false"},
    {"protection", "", "flags/sort", "false"},
    {"protection", "", "flags/auto_filter", "false"},
    {"protection", "", "flags/insert_rows", "false"},
    {"protection", "", "flags/format_cells", "true"},
};

// The record as the JSON writer gives it, parsed.
template <class T>
serde::Json written(const T& record) {
    const std::string text = serde::to_json(record);
    auto parsed = serde::parse_json(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? std::move(*parsed) : serde::Json{};
}

const serde::Json* element_with(const serde::Json& list, std::string_view key, std::string_view value) {
    for (const serde::Json& e : list.items()) {
        const serde::Json* v = e.find(key);
        if (v && v->get_string() == value) return &e;
    }
    return nullptr;
}

TEST(RulesJsonInterop, OpenpyxlRulesFilterValidationsAndProtectionWriteTheExpectedJson) {
    ScratchDir dir;
    const auto path = dir.path() / "regras.xlsx";
    const auto made = run("timeout 120 /usr/bin/python3 " + sh(kRulesScript) + " " + sh(path));
    ASSERT_EQ(made.status, 0) << made.output;
    auto read = read_workbook(std::make_shared<const std::string>(slurp(path)), std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->sheets.size(), 1u);
    const Sheet& sheet = read->sheets[0];
    ASSERT_TRUE(sheet.auto_filter && sheet.sort_state && sheet.protection);

    const serde::Json rules = written(sheet.conditional_formats);
    const serde::Json validations = written(sheet.data_validations);
    const serde::Json filter = written(*sheet.auto_filter);
    const serde::Json sort = written(*sheet.sort_state);
    const serde::Json protection = written(*sheet.protection);
    EXPECT_EQ(rules.items().size(), 5u) << serde::to_json(sheet.conditional_formats);
    EXPECT_EQ(validations.items().size(), 2u);
    EXPECT_EQ(filter.find("filter_columns") ? member_at(filter, "filter_columns").items().size() : 0u, 2u);

    for (const ExpectedMember& e : kExpectedRules) {
        SCOPED_TRACE(std::string(e.record) + " " + std::string(e.element) + " " + std::string(e.path));
        const serde::Json* record = nullptr;
        if (e.record == "conditional_formats") {
            record = element_with(rules, "range", e.element);
        } else if (e.record == "data_validations") {
            record = element_with(validations, "sqref", e.element);
        } else if (e.record == "auto_filter") {
            record = &filter;
        } else if (e.record == "sort_state") {
            record = &sort;
        } else if (e.record == "protection") {
            record = &protection;
        }
        ASSERT_NE(record, nullptr);
        const auto expected = serde::parse_json(e.json);
        ASSERT_TRUE(expected);
        const serde::Json& ours = member_at(*record, e.path);
        EXPECT_TRUE(testing::same_json(ours, *expected)) << "ours: " << serde::to_json_text(ours) << ", expected: " << e.json;
    }
}

}  // namespace
}  // namespace ondrel::sheets::reader

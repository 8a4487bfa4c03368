// Sheet and workbook protection in JSON: golden texts written from the key tables, then the edge
// cases of the three records as one table.
#include "sheets/model/page.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <optional>

namespace ondrel::sheets::testing_serde {
namespace {

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
SheetProtectionFlags every_flag() {
    SheetProtectionFlags f;
    f.format_cells = true;
    f.format_columns = false;
    f.format_rows = true;
    f.insert_columns = false;
    f.insert_rows = true;
    f.insert_hyperlinks = false;
    f.delete_columns = true;
    f.delete_rows = false;
    f.sort = true;
    f.auto_filter = false;
    f.pivot_tables = true;
    f.objects = false;
    f.scenarios = true;
    return f;
}

namespace {

constexpr const char* kEveryFlag =
    R"({"format_cells":true,"format_columns":false,"format_rows":true,"insert_columns":false,"insert_rows":true,)"
    R"("insert_hyperlinks":false,"delete_columns":true,"delete_rows":false,"sort":true,"auto_filter":false,)"
    R"("pivot_tables":true,"objects":false,"scenarios":true})";

INSTANTIATE_TEST_SUITE_P(
    Protection, Goldens,
    testing::Values(
        golden_json<WorkbookProtection>("WorkbookProtection, defaults", [] { return WorkbookProtection{}; }, "{}"),
        golden_json<WorkbookProtection>(
            "WorkbookProtection, every field",
            [] { return WorkbookProtection{true, true, true, "CC1A", "SHA-512", "a+b/c==", "x/y+z=", 100000}; },
            R"({"lock_structure":true,"lock_windows":true,"lock_revision":true,"password_hash":"CC1A",)"
            R"("algorithm_name":"SHA-512","salt_value":"a+b/c==","hash_value":"x/y+z=","spin_count":100000})"),
        golden_json<SheetProtection>(
            "SheetProtection, defaults", [] { return SheetProtection{}; },
            R"({"sheet":false,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true})"),
        golden_json<SheetProtection>(
            "SheetProtection, every field",
            [] { return SheetProtection{true, false, false, "83AF", "SHA-512", "c2FsdA==", "aGFzaA==", 0, every_flag()}; },
            std::string(R"({"sheet":true,"allow_select_locked_cells":false,"allow_select_unlocked_cells":false,)"
                        R"("password_hash":"83AF","algorithm_name":"SHA-512","salt_value":"c2FsdA==",)"
                        R"("hash_value":"aGFzaA==","spin_count":0,"flags":)") +
                kEveryFlag + "}"),
        golden_json<SheetProtectionFlags>("SheetProtectionFlags, defaults", [] { return SheetProtectionFlags{}; }, "{}"),
        golden_json<SheetProtectionFlags>("SheetProtectionFlags, every field", every_flag, kEveryFlag),
        golden_json<std::optional<SheetProtection>>("no sheet protection, as a command answers it",
                                                    [] { return std::optional<SheetProtection>{}; }, "null"),
        golden_json<std::optional<WorkbookProtection>>("no workbook protection, as a command answers it",
                                                       [] { return std::optional<WorkbookProtection>{}; }, "null")));

constexpr const char* kSheetOnly =
    R"({"sheet":true,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true})";

INSTANTIATE_TEST_SUITE_P(
    ProtectionJson, Reads,
    testing::Values(
        Case{"sheet alone", from_tree<SheetProtection>, R"({"sheet":true})", kSheetOnly},
        Case{"sheet alone, positional", from_tree<SheetProtection>, "[true]", kSheetOnly},
        Case{"sheet missing", from_tree<SheetProtection>, "{}", "missing field `sheet`"},
        Case{"sheet empty array", from_tree<SheetProtection>, "[]",
             "invalid length 0, expected struct SheetProtection with 9 elements"},
        Case{"sheet array of ten", from_tree<SheetProtection>, "[true,true,true,null,null,null,null,null,null,1]",
             "invalid length 10, expected fewer elements in array"},
        Case{"sheet as null", from_tree<std::optional<SheetProtection>>, "null", "null"},
        Case{"sheet as text", from_tree<SheetProtection>, R"("on")", "invalid type: string \"on\", expected struct SheetProtection"},
        Case{"selection flag null", from_tree<SheetProtection>, R"({"sheet":true,"allow_select_locked_cells":null})",
             "invalid type: null, expected a boolean"},
        Case{"flags empty object is kept", from_tree<SheetProtection>, R"({"sheet":false,"flags":{}})",
             R"({"sheet":false,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true,"flags":{}})"},
        Case{"flags null is none", from_tree<SheetProtection>, R"({"sheet":false,"flags":null})",
             R"({"sheet":false,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true})"},
        Case{"flags with sort false alone", from_tree<SheetProtectionFlags>, R"({"sort":false})", R"({"sort":false})"},
        Case{"flag null is not set", from_tree<SheetProtectionFlags>, R"({"format_cells":null,"objects":true})",
             R"({"objects":true})"},
        Case{"flag as text", from_tree<SheetProtectionFlags>, R"({"sort":"yes"})",
             "invalid type: string \"yes\", expected a boolean"},
        Case{"flags array of fourteen", from_tree<SheetProtectionFlags>,
             "[null,null,null,null,null,null,null,null,null,null,null,null,null,true]",
             "invalid length 14, expected fewer elements in array"},
        Case{"flags as number", from_tree<SheetProtectionFlags>, "1",
             "invalid type: integer `1`, expected struct SheetProtectionFlags"},
        Case{"a failing flags record fails the protection", from_tree<SheetProtection>,
             R"({"sheet":true,"flags":{"sort":1}})", "invalid type: integer `1`, expected a boolean"},
        Case{"spin_count largest", from_tree<SheetProtection>, R"({"sheet":true,"spin_count":4294967295})",
             R"({"sheet":true,"allow_select_locked_cells":true,"allow_select_unlocked_cells":true,"spin_count":4294967295})"},
        Case{"spin_count past u32", from_tree<SheetProtection>, R"({"sheet":true,"spin_count":4294967296})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"spin_count negative", from_tree<WorkbookProtection>, R"({"spin_count":-1})",
             "invalid value: integer `-1`, expected u32"},
        Case{"spin_count as float", from_tree<WorkbookProtection>, R"({"spin_count":100000.0})",
             "invalid type: floating point `100000.0`, expected u32"},
        Case{"verifier text as number", from_tree<WorkbookProtection>, R"({"hash_value":5})",
             "invalid type: integer `5`, expected a string"},
        Case{"workbook empty object", from_tree<WorkbookProtection>, "{}", "{}"},
        Case{"workbook empty array", from_tree<WorkbookProtection>, "[]", "{}"},
        Case{"workbook lock false not written", from_tree<WorkbookProtection>, R"({"lock_structure":false})", "{}"},
        Case{"workbook lock null", from_tree<WorkbookProtection>, R"({"lock_windows":null})",
             "invalid type: null, expected a boolean"},
        Case{"workbook array of nine", from_tree<WorkbookProtection>, "[true,false,false,null,null,null,null,null,1]",
             "invalid length 9, expected fewer elements in array"},
        Case{"workbook verifier null is absent", from_tree<WorkbookProtection>,
             R"({"lock_revision":true,"password_hash":null,"salt_value":""})",
             R"({"lock_revision":true,"salt_value":""})"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde

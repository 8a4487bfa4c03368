#include "sheets/api/reconcile.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"
#include "storage/tests/schema_helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace ondrel::sheets {
namespace {

Sheet loaded_sheet(const std::string& name, double value) {
    Sheet sheet = new_sheet(name);
    sheet.rows = RowList({Row{}});
    sheet.rows.make_mut()[0].cells.emplace_back(CellValue::number(value));
    sheet.source_name = name;
    return sheet;
}

Sheet unloaded(Sheet sheet) {
    sheet.rows = RowList();
    sheet.rows_loaded = false;
    return sheet;
}

Workbook workbook_of(std::vector<Sheet> sheets) {
    Workbook workbook = default_workbook();
    workbook.sheets = std::move(sheets);
    return workbook;
}

std::string error_text(const Result<Workbook, SheetsError>& result) {
    return result ? std::string("(ok)") : result.error().message();
}

TEST(ReconcileWithOpeningSnapshot, ChoosesTheReferenceOrRefuses) {
    const Workbook snapshot = opening_snapshot(workbook_of({loaded_sheet("A", 1), loaded_sheet("B", 2)}));
    const std::filesystem::path missing = "/nao/existe/livro.xlsx";
    struct Case {
        std::string what;
        Workbook workbook;
        const Workbook* snapshot;
        std::optional<std::filesystem::path> source;
        std::string expected;  // the error text, or "(ok)"
    };
    Workbook from_sqlite = workbook_of({unloaded(loaded_sheet("A", 1))});
    from_sqlite.origem_sqlite = OrigemSqlite{"/dados//base.db", {}};
    std::vector<Case> cases;
    cases.push_back({"nothing to reconcile", workbook_of({loaded_sheet("A", 1)}), nullptr, std::nullopt, "(ok)"});
    cases.push_back({"source gone, nothing unloaded", workbook_of({loaded_sheet("A", 1)}), nullptr, missing, "(ok)"});
    cases.push_back({"unloaded without a source", workbook_of({unloaded(loaded_sheet("A", 1))}), nullptr, std::nullopt,
                     SheetsError{SheetsError::UnloadedSheetsWithoutSource{{"A"}}}.message()});
    cases.push_back({"unloaded, source gone", workbook_of({loaded_sheet("B", 1), unloaded(loaded_sheet("A", 1))}),
                     nullptr, missing, SheetsError{SheetsError::SourceUnavailable{missing.string(), {"A"}}}.message()});
    cases.push_back({"unloaded, snapshot without rows, source gone", workbook_of({unloaded(loaded_sheet("A", 1))}),
                     &snapshot, missing, SheetsError{SheetsError::SourceUnavailable{missing.string(), {"A"}}}.message()});
    cases.push_back({"database path is no package source", std::move(from_sqlite), nullptr,
                     std::filesystem::path("/dados/base.db"),
                     SheetsError{SheetsError::UnloadedSheetsWithoutSource{{"A"}}}.message()});
    for (Case& c : cases) {
        const Workbook before = c.workbook;
        auto result = reconcile_with_opening_snapshot(std::move(c.workbook), c.snapshot, c.source);
        EXPECT_EQ(error_text(result), c.expected) << c.what;
        if (result && c.snapshot == nullptr) {
            EXPECT_EQ(*result, before) << c.what;
        }
    }
}

TEST(ReconcileWithOpeningSnapshot, UnloadedSheetsTakeTheirRowsFromTheSourceFile) {
    testing::TempDir dir;
    const auto path = dir.path() / "livro.xlsx";
    styles::testing::Entries entries = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
         "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         styles::testing::workbook_rels({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet2.xml"}})},
    };
    for (const char* n : {"1", "2"}) {
        entries.emplace_back(std::string("xl/worksheets/sheet") + n + ".xml",
                             std::string("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                         "<sheetData><row r=\"1\"><c r=\"A1\"><v>") + n +
                                 "</v></c></row></sheetData></worksheet>");
    }
    const std::string package = *styles::testing::make_package(entries);
    std::ofstream(path, std::ios::binary) << package;

    auto db = storage::testing::migrated_database();
    auto opened = api::open_xlsx_progressive(path, db);
    ASSERT_TRUE(opened);
    Workbook workbook = std::move(opened->workbook);
    const Workbook snapshot = opening_snapshot(workbook);
    // The unloaded sheet B is renamed and moved first; its rows still come from the source.
    std::swap(workbook.sheets[0], workbook.sheets[1]);
    workbook.sheets[0].name = "B2";
    const Workbook edited = workbook;
    auto saved = reconcile_with_opening_snapshot(std::move(workbook), &snapshot, path);
    ASSERT_TRUE(saved) << error_text(saved);
    ASSERT_EQ(saved->sheets.size(), 2u);
    EXPECT_EQ(saved->sheets[0].name, "B2");
    ASSERT_TRUE(saved->sheets[0].rows_loaded);
    EXPECT_EQ(saved->sheets[0].rows->at(0).cells.at(0).value, CellValue::number(2));
    EXPECT_EQ(saved->sheets[1].rows->at(0).cells.at(0).value, CellValue::number(1));

    // Another program replaces the file: its rows are refused rather than mixed in.
    const auto replacement = dir.path() / "outro.xlsx";
    entries.emplace_back("xl/outro.xml", "<outro/>");
    std::ofstream(replacement, std::ios::binary) << *styles::testing::make_package(entries);
    std::filesystem::rename(replacement, path);
    auto refused = reconcile_with_opening_snapshot(edited, &snapshot, path);
    const SheetsError changed{SheetsError::SourceChanged{path.string(), {"B2"}}};
    EXPECT_EQ(error_text(refused), changed.message());
}

// A reference of sheets A, B, C whose blocks are keyed by position; the current workbook has
// B renamed "Nova" and moved first, then A; C was deleted.
struct MovedSheets {
    Workbook reference = workbook_of({loaded_sheet("A", 1), loaded_sheet("B", 2), loaded_sheet("C", 3)});
    Workbook current = workbook_of({loaded_sheet("B", 20), loaded_sheet("A", 10)});

    MovedSheets() {
        reference.workbook_xml_raw =
            "<workbook><definedNames>"
            "<definedName name=\"x\" localSheetId=\"0\">A!$A$1</definedName>"
            "<definedName name=\"y\" localSheetId=\"+1\">B!$A$1</definedName>"
            "<definedName name=\"z\" localSheetId=\"2\">C!$A$1</definedName>"
            "<definedName name=\"n\" localSheetId=\"-1\">1</definedName>"
            "<definedName name=\"e\" localSheetId=\"\">1</definedName>"
            "<definedName name=\"f\" localSheetId=\"7\">1</definedName>"
            "<definedName name=\"s\" localSheetId='0'>1</definedName>"
            "<definedName name=\"w\">1</definedName>"
            "</definedNames></workbook>";
        PreservedParts& parts = reference.preserved_parts;
        parts.sheet_drawing_targets = {{0, "d1"}, {1, "d2"}, {2, "d3"}};
        parts.sheet_table_targets = {{1, {"t2"}}, {2, {"t3"}}};
        parts.extra_relationships = {{"xl/worksheets/_rels/sheet1.xml.rels", {"r1"}},
                                     {"xl/worksheets/_rels/sheet2.xml.rels", {"r2"}},
                                     {"xl/worksheets/_rels/sheet3.xml.rels", {"r3"}},
                                     {"xl/worksheets/_rels/sheet0.xml.rels", {"r0"}},
                                     {"xl/_rels/workbook.xml.rels", {"w"}}};
        reference.named_ranges = make_named_ranges({
            NamedRange{"_xlnm._FilterDatabase", "=B!$A$1:$C$9", 1, true, {}},
            NamedRange{"_xlnm._FilterDatabase", "=C!$A$1:$C$9", 2, true, {}},
            NamedRange{"Livro", "=A!$A$1", std::nullopt, true, {}},
        });
        reference.sheets[1].print_setup_raw = "<pageSetup/>";
        current.sheets[0].name = "Nova";
    }
};

TEST(ReconcileWithReference, BlocksFollowRenamedMovedAndDeletedSheets) {
    MovedSheets f;
    auto result = reconcile_with_reference(std::move(f.current), f.reference);
    ASSERT_TRUE(result) << error_text(result);
    EXPECT_EQ(*result->workbook_xml_raw,
              "<workbook><definedNames>"
              "<definedName name=\"x\" localSheetId=\"1\">A!$A$1</definedName>"
              "<definedName name=\"y\" localSheetId=\"0\">B!$A$1</definedName>"
              "<definedName name=\"n\" localSheetId=\"-1\">1</definedName>"
              "<definedName name=\"e\" localSheetId=\"\">1</definedName>"
              "<definedName name=\"f\" localSheetId=\"7\">1</definedName>"
              "<definedName name=\"s\" localSheetId='0'>1</definedName>"
              "<definedName name=\"w\">1</definedName>"
              "</definedNames></workbook>");
    const PreservedParts& parts = result->preserved_parts;
    EXPECT_EQ(parts.sheet_drawing_targets, (std::unordered_map<std::uint64_t, std::string>{{0, "d2"}, {1, "d1"}}));
    EXPECT_EQ(parts.sheet_table_targets, (std::unordered_map<std::uint64_t, std::vector<std::string>>{{0, {"t2"}}}));
    EXPECT_EQ(parts.extra_relationships,
              (std::unordered_map<std::string, std::vector<std::string>>{
                  {"xl/worksheets/_rels/sheet2.xml.rels", {"r1"}},
                  {"xl/worksheets/_rels/sheet1.xml.rels", {"r2"}},
                  {"xl/worksheets/_rels/sheet0.xml.rels", {"r0"}},
                  {"xl/_rels/workbook.xml.rels", {"w"}}}));
    const std::vector<NamedRange> names = {
        NamedRange{"_xlnm._FilterDatabase", "=Nova!$A$1:$C$9", 0, true, {}},
        NamedRange{"Livro", "=A!$A$1", std::nullopt, true, {}},
    };
    EXPECT_EQ(*result->named_ranges, names);
    EXPECT_EQ(result->sheets[0].print_setup_raw, "<pageSetup/>");
    EXPECT_EQ(result->sheets[0].rows->at(0).cells.at(0).value, CellValue::number(20));
}

TEST(ReconcileWithReference, OwnBlocksOfTheCurrentWorkbookWin) {
    MovedSheets f;
    f.current.workbook_xml_raw = "<workbook/>";
    f.current.preserved_parts.sheet_drawing_targets = {{0, "propria"}};
    f.current.sheets[0].print_setup_raw = "<pageSetup orientation=\"landscape\"/>";
    auto result = reconcile_with_reference(std::move(f.current), f.reference);
    ASSERT_TRUE(result) << error_text(result);
    EXPECT_EQ(result->workbook_xml_raw, "<workbook/>");
    EXPECT_EQ(result->preserved_parts.sheet_drawing_targets,
              (std::unordered_map<std::uint64_t, std::string>{{0, "propria"}}));
    EXPECT_EQ(result->sheets[0].print_setup_raw, "<pageSetup orientation=\"landscape\"/>");
}

TEST(ReconcileWithReference, UnloadedAndUnreadSheets) {
    const Workbook reference = workbook_of({loaded_sheet("A", 1), loaded_sheet("B", 2)});
    {
        // A sheet never loaded and then deleted is simply gone.
        auto result = reconcile_with_reference(workbook_of({loaded_sheet("A", 1)}), reference);
        EXPECT_TRUE(result) << error_text(result);
    }
    {
        Sheet renamed = unloaded(loaded_sheet("B", 0));
        renamed.name = "Outra";
        renamed.source_name.reset();
        auto result = reconcile_with_reference(workbook_of({std::move(renamed)}), reference);
        EXPECT_EQ(error_text(result), SheetsError{SheetsError::UnloadedSheetMissingFromSource{"Outra"}}.message());
    }
    {
        auto result = reconcile_with_reference(workbook_of({unloaded(loaded_sheet("A", 0))}), opening_snapshot(reference));
        EXPECT_EQ(error_text(result), SheetsError{SheetsError::SnapshotWithoutCells{"A"}}.message());
    }
    {
        Workbook origin = reference;
        origin.sheets[1].merges = {MergeRange{0, 0, 1, 1}};
        origin.sheets[1].zoom = 150;
        origin.sheets[1].tab_color = "FF0000";
        origin.sheets[1].max_col = 9;
        origin.sheets[1].data_validations_raw = "<dataValidations/>";
        Workbook current = workbook_of({loaded_sheet("A", 1), unloaded(loaded_sheet("B", 0))});
        current.unread_sheets = {"B"};
        current.sheets[1].zoom = 80;
        current.sheets[1].tab_color = "00FF00";
        current.sheets[1].visibility = SheetVisibility::hidden;
        current.sheets[0].data_validations = {DataValidation{}};
        origin.sheets[0].data_validations_raw = "<dataValidations count=\"0\"/>";
        auto result = reconcile_with_reference(std::move(current), origin);
        ASSERT_TRUE(result) << error_text(result);
        const Sheet& b = result->sheets[1];
        EXPECT_EQ(b.merges, origin.sheets[1].merges);
        EXPECT_EQ(b.zoom, 150);
        EXPECT_EQ(b.tab_color, "00FF00");
        EXPECT_EQ(b.max_col, 9u);
        EXPECT_EQ(b.visibility, SheetVisibility::hidden);
        EXPECT_EQ(b.data_validations_raw, "<dataValidations/>");
        EXPECT_TRUE(b.rows.same_list(origin.sheets[1].rows));
        // Validations changed since the open: the kept raw block no longer describes them.
        EXPECT_EQ(result->sheets[0].data_validations_raw, std::nullopt);
    }
}

}  // namespace
}  // namespace ondrel::sheets

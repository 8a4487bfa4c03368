#include "sheets/api/reconcile.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"
#include "storage/tests/schema_helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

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


Bytes bytes_of_text(std::string_view text) { return Bytes(text.begin(), text.end()); }

SheetsTable named_table(std::string name, std::string_view raw = "", std::string_view rels = "") {
    SheetsTable table;
    table.name = std::move(name);
    table.raw_xml = bytes_of_text(raw);
    table.raw_rels_xml = bytes_of_text(rels);
    return table;
}

DataTable data_table(std::string sheet, std::string range) {
    DataTable table;
    table.sheet = std::move(sheet);
    table.range = std::move(range);
    return table;
}

Sheet copy_of_sheet(const Sheet& source, const std::string& name) {
    Sheet copy = source;
    copy.name = name;
    copy.source_name = "[copia]" + source.name;
    copy.print_setup_raw.reset();
    copy.data_validations_raw.reset();
    copy.worksheet_ext_lst_raw.reset();
    return copy;
}

// Sheet "Vendas" with a drawing (one chart), a table, a pivot, a rich note, a validation pointing
// at itself and the raw blocks that come with them; sheet "Base" beside it.
struct CopiedSheets {
    Workbook reference = workbook_of({loaded_sheet("Vendas", 1), loaded_sheet("Base", 2)});

    CopiedSheets() {
        Sheet& vendas = reference.sheets[0];
        vendas.tables = {named_table("T1", "<table/>", "<r/>")};
        PivotTable pivot;
        pivot.name = "P1";
        pivot.raw_parts = PivotRawParts{bytes_of_text("<pivotTableDefinition/>"), {}, {}, {}, {}};
        pivot.kept_unread = true;
        vendas.pivot_tables = {pivot};
        vendas.cell_comments = {CellComment{0, 0, "nota", "Ana", "<r><t>nota</t></r>"}};
        vendas.data_validations.resize(1);
        vendas.data_validations[0].formula1 = "Vendas!$A$1:$A$3";
        vendas.data_validations_raw = "<dataValidations><dataValidation><formula1>Vendas!$A$1:$A$3</formula1>"
                                      "</dataValidation></dataValidations>";
        vendas.worksheet_ext_lst_raw = "<extLst><xm:f>Vendas!A1</xm:f><xm:f>Base!A1</xm:f></extLst>";
        vendas.print_setup_raw = "<pageSetup/>";
        PreservedParts& parts = reference.preserved_parts;
        parts.parts = {{"xl/drawings/drawing1.xml", bytes_of_text("<xdr:wsDr/>")},
                       {"xl/drawings/_rels/drawing1.xml.rels",
                        bytes_of_text("<Relationships><Relationship Id=\"rId1\" Target=\"../charts/chart1.xml\"/>"
                                      "</Relationships>")},
                       {"xl/charts/chart1.xml", bytes_of_text("<c:chartSpace/>")}};
        parts.sheet_drawing_targets = {{0, "../drawings/drawing1.xml"}};
        parts.drawing_remnants = {{0, DrawingRemnant{{}, {std::string("<xdr:pic/>")}, {}}}};
        parts.sheet_table_targets = {{0, {"../tables/table1.xml"}}};
    }

    // The copy as the front end sends it: modelled content, none of the raw blocks.
    Sheet front_end_copy(const std::string& name) const {
        Sheet copy = copy_of_sheet(reference.sheets[0], name);
        copy.tables[0].raw_xml.clear();
        copy.tables[0].raw_rels_xml.clear();
        copy.pivot_tables[0].raw_parts.reset();
        copy.pivot_tables[0].kept_unread = false;
        copy.cell_comments[0].rich_text_xml.reset();
        copy.data_validations[0].formula1 = "'" + name + "'!$A$1:$A$3";
        return copy;
    }
};

TEST(ReconcileWithReference, CopiedSheetsGetBlocksOfTheirOwn) {
    CopiedSheets f;
    // Vendas kept, copied twice; Base renamed "Dados".
    Workbook current = workbook_of({f.reference.sheets[0], f.front_end_copy("Vendas (2)"), f.front_end_copy("Cópia"),
                                    loaded_sheet("Dados", 2)});
    current.sheets[3].source_name = "Base";
    for (Sheet& s : current.sheets) {
        s.print_setup_raw.reset();
    }
    auto result = reconcile_with_reference(std::move(current), f.reference);
    ASSERT_TRUE(result) << error_text(result);
    const PreservedParts& parts = result->preserved_parts;
    EXPECT_EQ(parts.sheet_drawing_targets, (std::unordered_map<std::uint64_t, std::string>{
                                               {0, "../drawings/drawing1.xml"},
                                               {1, "../drawings/drawing2.xml"},
                                               {2, "../drawings/drawing3.xml"}}));
    EXPECT_EQ(parts.parts.at("xl/drawings/_rels/drawing2.xml.rels"),
              bytes_of_text("<Relationships><Relationship Id=\"rId1\" Target=\"../charts/chart2.xml\"/></Relationships>"));
    EXPECT_EQ(parts.parts.at("xl/drawings/_rels/drawing3.xml.rels"),
              bytes_of_text("<Relationships><Relationship Id=\"rId1\" Target=\"../charts/chart3.xml\"/></Relationships>"));
    EXPECT_EQ(parts.drawing_remnants.size(), 3u);
    EXPECT_EQ(parts.drawing_remnants.at(2), f.reference.preserved_parts.drawing_remnants.at(0));
    // Tables stay linked to the source alone; the copies carry their tables' own raw parts.
    EXPECT_EQ(parts.sheet_table_targets, f.reference.preserved_parts.sheet_table_targets);

    const Sheet& source = f.reference.sheets[0];
    for (std::size_t i : {1u, 2u}) {
        const Sheet& copy = result->sheets[i];
        SCOPED_TRACE(copy.name);
        EXPECT_EQ(copy.tables[0].raw_xml, source.tables[0].raw_xml);
        EXPECT_EQ(copy.tables[0].raw_rels_xml, source.tables[0].raw_rels_xml);
        EXPECT_EQ(copy.pivot_tables[0].raw_parts, source.pivot_tables[0].raw_parts);
        EXPECT_TRUE(copy.pivot_tables[0].kept_unread);
        EXPECT_EQ(copy.cell_comments[0].rich_text_xml, source.cell_comments[0].rich_text_xml);
        EXPECT_EQ(copy.print_setup_raw, "<pageSetup/>");
        const std::string quoted = xml_postprocess::quote_sheet_name(copy.name);
        EXPECT_EQ(copy.data_validations_raw, "<dataValidations><dataValidation><formula1>" + quoted +
                                                 "!$A$1:$A$3</formula1></dataValidation></dataValidations>");
        // References to the source name the copy; those to a renamed sheet follow the rename.
        EXPECT_EQ(copy.worksheet_ext_lst_raw, "<extLst><xm:f>" + quoted + "!A1</xm:f><xm:f>Dados!A1</xm:f></extLst>");
    }
    EXPECT_EQ(result->sheets[0].print_setup_raw, "<pageSetup/>");
}

TEST(ReconcileWithReference, WhatACopyIsNotGiven) {
    const struct Case {
        std::string what;
        std::function<void(Workbook& reference, Workbook& current)> edit;
        std::function<void(const Workbook& result)> check;
    } cases[] = {
        {"source deleted since the copy",
         [](Workbook&, Workbook& current) { current.sheets.erase(current.sheets.begin()); },
         [](const Workbook& r) {
             EXPECT_EQ(r.preserved_parts.sheet_drawing_targets,
                       (std::unordered_map<std::uint64_t, std::string>{{0, "../drawings/drawing2.xml"}}));
             EXPECT_EQ(r.sheets[0].tables[0].raw_xml, bytes_of_text("<table/>"));
         }},
        {"validations changed in the copy",
         [](Workbook&, Workbook& current) { current.sheets[1].data_validations[0].formula1 = "Base!A1"; },
         [](const Workbook& r) { EXPECT_EQ(r.sheets[1].data_validations_raw, std::nullopt); }},
        {"extension list holding a relationship id",
         [](Workbook& reference, Workbook&) { reference.sheets[0].worksheet_ext_lst_raw = "<extLst r:id=\"rId3\"/>"; },
         [](const Workbook& r) { EXPECT_EQ(r.sheets[1].worksheet_ext_lst_raw, std::nullopt); }},
        {"marker naming no reference sheet",
         [](Workbook&, Workbook& current) { current.sheets[1].source_name = "[copia]Nova"; },
         [](const Workbook& r) {
             EXPECT_TRUE(r.sheets[1].tables[0].raw_xml.empty());
             EXPECT_EQ(r.preserved_parts.sheet_drawing_targets.size(), 1u);
         }},
        {"bare marker", [](Workbook&, Workbook& current) { current.sheets[1].source_name = "[copia]"; },
         [](const Workbook& r) { EXPECT_EQ(r.sheets[1].print_setup_raw, std::nullopt); }},
        {"package of the workbook's own: no re-keying, no new drawing",
         [](Workbook&, Workbook& current) { current.preserved_parts.parts = {{"xl/theme/theme1.xml", {}}}; },
         [](const Workbook& r) {
             EXPECT_TRUE(r.preserved_parts.sheet_drawing_targets.empty());
             EXPECT_EQ(r.sheets[1].tables[0].raw_xml, bytes_of_text("<table/>"));
         }},
    };
    for (const Case& c : cases) {
        CopiedSheets f;
        Workbook current = workbook_of({f.reference.sheets[0], f.front_end_copy("Vendas (2)")});
        c.edit(f.reference, current);
        auto result = reconcile_with_reference(std::move(current), f.reference);
        ASSERT_TRUE(result) << c.what << ": " << error_text(result);
        SCOPED_TRACE(c.what);
        c.check(*result);
    }
}

TEST(ReconcileWithReference, UnloadedCopyIsRefused) {
    CopiedSheets f;
    auto result = reconcile_with_reference(workbook_of({unloaded(f.front_end_copy("Vendas (2)"))}), f.reference);
    EXPECT_EQ(error_text(result), SheetsError{SheetsError::UnloadedSheetMissingFromSource{"Vendas (2)"}}.message());
}

TEST(ReconcileWithReference, MissingElementBlocksOfMatchedSheets) {
    CopiedSheets f;
    Sheet vendas = f.front_end_copy("Vendas");
    vendas.source_name = "Vendas";
    vendas.tables.push_back(named_table("Nova"));
    SheetsTable own = f.reference.sheets[0].tables[0];
    own.name = "T2";
    own.raw_xml = bytes_of_text("<table id=\"2\"/>");
    vendas.tables.push_back(own);
    auto result = reconcile_with_reference(workbook_of({std::move(vendas)}), f.reference);
    ASSERT_TRUE(result) << error_text(result);
    const Sheet& s = result->sheets[0];
    EXPECT_EQ(s.tables[0].raw_xml, bytes_of_text("<table/>"));
    EXPECT_TRUE(s.tables[1].raw_xml.empty());
    EXPECT_EQ(s.tables[2].raw_xml, bytes_of_text("<table id=\"2\"/>"));
    EXPECT_EQ(s.pivot_tables[0].raw_parts, f.reference.sheets[0].pivot_tables[0].raw_parts);
    // A matched sheet keeps its own unread flag.
    EXPECT_FALSE(s.pivot_tables[0].kept_unread);
    EXPECT_EQ(s.cell_comments[0].rich_text_xml, "<r><t>nota</t></r>");
}

TEST(ReconcileWithReference, DataTablesAndFormulasOfUnreadSheets) {
    Workbook reference = workbook_of({loaded_sheet("A", 1), loaded_sheet("B", 2)});
    reference.sheets[1].sparklines = {Sparkline{"A!A1:A5", "B!C1", SparkKind::line}};
    reference.data_tables = {
        data_table("B", "B2:C4"),    // overlaps an own table: skipped
        data_table("B", "E1:E2"),    // taken under the new name
        data_table("B", "nada"),     // unparsable, no identical own range: taken
        data_table("B", "tambem"),   // identical own range: skipped
        data_table("A", "A1:A2"),    // sheet A was read
        data_table("C", "A1:A2"),    // sheet gone
    };
    Workbook current = workbook_of({loaded_sheet("Primeira", 1), unloaded(loaded_sheet("Segunda", 0))});
    current.sheets[0].source_name = "A";
    current.sheets[1].source_name = "B";
    current.unread_sheets = {"B", "C"};
    current.data_tables = {data_table("Segunda", "C4:D5"), data_table("Segunda", "tambem")};
    auto result = reconcile_with_reference(std::move(current), reference);
    ASSERT_TRUE(result) << error_text(result);
    std::vector<std::pair<std::string, std::string>> tables;
    for (const DataTable& t : result->data_tables) tables.emplace_back(t.sheet, t.range);
    EXPECT_EQ(tables, (std::vector<std::pair<std::string, std::string>>{
                          {"Segunda", "C4:D5"}, {"Segunda", "tambem"}, {"Segunda", "E1:E2"}, {"Segunda", "nada"}}));
    // The unread sheet's formulas follow the renames of both sheets.
    EXPECT_EQ(result->sheets[1].sparklines, (std::vector<Sparkline>{{"Primeira!A1:A5", "Segunda!C1", SparkKind::line}}));
}

TEST(ReconcileWithReference, KeptPartsAreSharedNotCopied) {
    Workbook opened = workbook_of({loaded_sheet("A", 1)});
    opened.preserved_parts.parts = {{"xl/media/image1.png", Bytes(1 << 20, 7)}};
    const SharedBytes& picture = opened.preserved_parts.parts.at("xl/media/image1.png");
    const Workbook snapshot = opening_snapshot(opened);
    EXPECT_TRUE(snapshot.preserved_parts.parts.at("xl/media/image1.png").same_buffer(picture));
    // The front end's workbook comes back without the package; it takes the snapshot's buffers.
    auto result = reconcile_with_reference(workbook_of({loaded_sheet("A", 1)}), snapshot);
    ASSERT_TRUE(result) << error_text(result);
    EXPECT_TRUE(result->preserved_parts.parts.at("xl/media/image1.png").same_buffer(picture));

    // A copied sheet's duplicated chart shares the bytes too; replacing them leaves the source's.
    CopiedSheets f;
    auto copied = reconcile_with_reference(workbook_of({f.reference.sheets[0], f.front_end_copy("Cópia")}), f.reference);
    ASSERT_TRUE(copied) << error_text(copied);
    auto& parts = copied->preserved_parts.parts;
    EXPECT_TRUE(parts.at("xl/charts/chart2.xml").same_buffer(f.reference.preserved_parts.parts.at("xl/charts/chart1.xml")));
    parts.at("xl/charts/chart2.xml") = bytes_of_text("<c:chartSpace editado=\"1\"/>");
    EXPECT_EQ(parts.at("xl/charts/chart1.xml"), bytes_of_text("<c:chartSpace/>"));
}

}  // namespace
}  // namespace ondrel::sheets

#include "sheets/api/save.hpp"

#include "core/tests/temp_dir.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/vba.hpp"
#include "storage/recent_documents.hpp"
#include "storage/settings.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"
#include "storage/tests/schema_helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace ondrel::sheets {
namespace {

Workbook two_sheet_workbook() {
    Workbook workbook = api::empty_workbook();
    workbook.sheets[0].rows = RowList({row_from_values(std::vector<CellValue>{CellValue::number(7)})});
    workbook.sheets.push_back(new_sheet("Resumo"));
    return workbook;
}

std::string entry_text(const std::filesystem::path& path, std::string_view name) {
    auto archive = zip::Archive::open_file(path);
    if (!archive) return "(no package)";
    const auto index = archive->find(name);
    if (!index) return "(no entry)";
    return archive->read_up_to(*index, 1 << 20)->bytes;
}

std::size_t recent_count(storage::sqlite::Connection& db) { return storage::list_recent_documents(db, 50)->size(); }

TEST(SaveXlsx, TargetExtensionDecidesTheWorkbookTypeAndRefusesOthers) {
    testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    struct Case {
        std::string file;
        std::string expected_type;  // empty: refused, nothing written
    };
    const std::vector<Case> cases = {
        {"livro.xlsx", std::string(kPlainWorkbookType)},
        {"livro.XLSM", std::string(kMacroEnabledWorkbookType)},
        {"modelo.xltx", std::string(kTemplateWorkbookType)},
        {"modelo.xltm", ""},
        {"texto.docx", ""},
    };
    for (const Case& c : cases) {
        const auto path = dir.path() / c.file;
        auto saved = api::save_xlsx(path, two_sheet_workbook(), db);
        if (c.expected_type.empty()) {
            ASSERT_FALSE(saved) << c.file;
            EXPECT_TRUE(std::holds_alternative<SheetsError::UnsupportedExtension>(saved.error().v)) << c.file;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.file;
            continue;
        }
        ASSERT_TRUE(saved) << c.file << ": " << saved.error().message();
        EXPECT_EQ(saved->identity, current_source_identity(path)) << c.file;
        EXPECT_NE(entry_text(path, "[Content_Types].xml").find(c.expected_type), std::string::npos) << c.file;
        auto reopened = open_workbook_path(path);
        ASSERT_TRUE(reopened) << c.file;
        ASSERT_EQ(reopened->sheets.size(), 2u);
        EXPECT_EQ(reopened->sheets[0].rows->at(0).cells.at(0).value, CellValue::number(7)) << c.file;
    }
    EXPECT_EQ(recent_count(db), 3u);
}

TEST(SaveXlsx, StampsTheAuthorAndKeepsTheOldFileWhenTheWriteFails) {
    testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ASSERT_TRUE(storage::set_app_setting(db, kAuthorSettingKey, "  Ana Souza "));
    const auto path = dir.path() / "livro.xlsx";
    ASSERT_TRUE(api::save_xlsx(path, two_sheet_workbook(), db));
    EXPECT_NE(entry_text(path, "docProps/core.xml").find(">Ana Souza<"), std::string::npos);
    EXPECT_NE(entry_text(path, "docProps/app.xml").find("<Application>Ondrel</Application>"), std::string::npos);
    EXPECT_NE(entry_text(path, "[Content_Types].xml").find("/docProps/app.xml"), std::string::npos);

    auto failed = api::save_xlsx(dir.path() / "nao_existe" / "livro.xlsx", two_sheet_workbook(), db);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(std::holds_alternative<SheetsError::Robustness>(failed.error().v));
    EXPECT_EQ(recent_count(db), 1u);

    // A database without settings: the author is left out and the save goes on.
    auto bare = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(bare);
    FidelityScope outer;
    record_fidelity_warning("antes", "registrado antes do save");
    EXPECT_TRUE(api::save_xlsx(path, two_sheet_workbook(), *bare));
    const auto outer_report = outer.take_fidelity_report();
    ASSERT_EQ(outer_report.size(), 1u);
    EXPECT_EQ(outer_report[0].kind, "antes");
}

TEST(ResolveWireCellFormats, ReplacesIndicesWithoutTouchingSharedRows) {
    Workbook workbook = api::empty_workbook();
    Row row;
    for (std::uint32_t id : {1u, 0u, 1u}) {
        Cell cell(CellValue::number(id));
        cell.format = make_format_index(id);
        row.cells.push_back(std::move(cell));
    }
    row.cells.emplace_back(CellValue::number(9));
    workbook.sheets[0].rows = RowList({row});
    CellFormat bold;
    bold.bold = true;
    workbook.cell_formats = {CellFormat{}, bold};
    const Workbook snapshot_holder = workbook;  // shares the row list

    auto replaced = resolve_wire_cell_formats(workbook);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, 3u);
    EXPECT_TRUE(workbook.cell_formats.empty());
    const auto& cells = workbook.sheets[0].rows->at(0).cells;
    EXPECT_EQ(cells[0].format->format, bold);
    EXPECT_EQ(cells[0].format, cells[2].format);
    EXPECT_EQ(cells[3].format, nullptr);
    EXPECT_TRUE(snapshot_holder.sheets[0].rows->at(0).cells[0].format->format_id.has_value());

    Workbook out_of_table = snapshot_holder;
    out_of_table.cell_formats.resize(1);
    auto mismatch = resolve_wire_cell_formats(out_of_table);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error(), (FormatTableMismatch{1, 1}));

    // Without a table the references stay, and the writer refuses them.
    Workbook no_table = snapshot_holder;
    no_table.cell_formats.clear();
    EXPECT_EQ(resolve_wire_cell_formats(no_table), 0u);
    auto autosave = serialize_xlsx_for_autosave_reconciled(nullptr, std::nullopt, no_table);
    ASSERT_FALSE(autosave);
    EXPECT_TRUE(std::holds_alternative<SheetsError::Write>(autosave.error().v));
}

TEST(AutosaveWithCsvFallback, SheetsAboveTheRowCapacityBecomeACsvCopy) {
    const auto sheet_of_rows = [](std::string name, std::size_t rows) {
        Sheet sheet = new_sheet(name);
        sheet.rows = RowList(std::vector<Row>(rows));
        sheet.rows.make_mut()[0] = row_from_values(std::vector<CellValue>{CellValue::string(name)});
        return sheet;
    };
    struct Case {
        std::size_t first_rows;
        bool accept_truncation;
        std::optional<std::string> csv_sheet;
    };
    const std::vector<Case> cases = {
        {kXlsxMaxRows + 1, false, "Grande"},
        {kXlsxMaxRows, false, "Segunda"},
        {kXlsxMaxRows + 1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        Workbook workbook = default_workbook();
        workbook.sheets.push_back(sheet_of_rows("Grande", c.first_rows));
        workbook.sheets.push_back(sheet_of_rows("Segunda", c.accept_truncation ? 2 : kXlsxMaxRows + 1));
        workbook.accept_row_truncation = c.accept_truncation;
        auto result = autosave_with_csv_fallback(nullptr, std::nullopt, std::move(workbook));
        ASSERT_TRUE(result) << c.first_rows << ": " << result.error().message();
        const auto* csv = std::get_if<AutosaveXlsxResult::Csv>(&result->v);
        if (!c.csv_sheet) {
            EXPECT_TRUE(std::holds_alternative<AutosaveXlsxResult::Xlsx>(result->v));
            continue;
        }
        ASSERT_NE(csv, nullptr) << c.first_rows;
        EXPECT_EQ(csv->sheet, *c.csv_sheet);
        EXPECT_TRUE(csv->csv.starts_with(*c.csv_sheet)) << c.first_rows;
    }
}

// An open leaves the kept parts compressed in the package: a progressive open's preview never
// inflates them. Its save, and the save of a full open, still write every one byte for byte,
// stored or compressed in the source, and the unloaded sheet comes from the source.
TEST(SaveXlsx, DeferredKeptPartsSaveByteForByte) {
    testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    std::string picture;
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < 300'000; ++i) {
        seed = seed * 1'103'515'245u + 12'345u;
        picture.push_back(static_cast<char>(seed >> 24));
    }
    struct Kept {
        std::string name;
        std::string bytes;
        zip::Method method;
    };
    const std::vector<Kept> kept = {
        {"xl/media/image1.png", picture, zip::Method::Deflate},
        {"xl/media/image2.jpeg", picture.substr(1000, 5000) + std::string(3, '\0'), zip::Method::Stored},
        {"xl/embeddings/oleObject1.bin", std::string(70'000, '\x7f'), zip::Method::Deflate},
        {"customXml/item1.xml", "<dados>sem BOM</dados>", zip::Method::Stored},
    };
    zip::Writer writer(time::UtcTime{1'600'000'000, 0});
    std::vector<std::string> ids;
    std::vector<styles::testing::Rel> rels;
    for (const std::string n : {"1", "2"}) {
        ids.push_back("rId" + n);
        rels.push_back({"rId" + n, "worksheets/sheet" + n + ".xml"});
        ASSERT_TRUE(writer.add("xl/worksheets/sheet" + n + ".xml",
                               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                               "<row r=\"1\"><c r=\"A1\"><v>" + n + "</v></c></row></sheetData></worksheet>"));
    }
    ASSERT_TRUE(writer.add("xl/workbook.xml", styles::testing::workbook_xml(ids)));
    ASSERT_TRUE(writer.add("xl/_rels/workbook.xml.rels", styles::testing::workbook_rels(rels)));
    for (const Kept& k : kept) ASSERT_TRUE(writer.add(k.name, k.bytes, {.method = k.method}));
    const auto source = dir.path() / "livro.xlsx";
    std::ofstream(source, std::ios::binary) << *writer.finish();

    auto opened = api::open_xlsx_progressive(source, db);
    ASSERT_TRUE(opened) << opened.error().message();
    auto full = api::open_xlsx(source, db);
    ASSERT_TRUE(full) << full.error().message();
    for (const PreservedParts* parts : {&opened->workbook.preserved_parts, &full->preserved_parts}) {
        for (const Kept& k : kept) {
            ASSERT_TRUE(parts->parts.contains(k.name)) << k.name;
            EXPECT_FALSE(parts->parts.at(k.name).loaded()) << k.name;
            EXPECT_EQ(parts->parts.at(k.name).footprint(), k.bytes.size()) << k.name;
        }
    }
    // The progressive open is saved as the front end sends it back: without the kept parts and
    // with an unloaded sheet. The full open is saved as it is, inflating its deferred parts.
    const Workbook snapshot = opening_snapshot(opened->workbook);
    Workbook sent = opened->workbook;
    sent.preserved_parts = PreservedParts{};
    ASSERT_FALSE(sent.sheets.at(1).rows_loaded);
    const auto target = dir.path() / "salvo.xlsx";
    auto saved = save_xlsx_reconciled(target, &snapshot, source, std::move(sent), db);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto whole = dir.path() / "inteiro.xlsx";
    ASSERT_TRUE(api::save_xlsx(whole, *full, db));
    EXPECT_TRUE(full->preserved_parts.parts.at(kept[0].name).loaded());

    for (const auto& path : {target, whole}) {
        auto archive = zip::Archive::open_file(path);
        ASSERT_TRUE(archive) << path;
        for (const Kept& k : kept) {
            const auto index = archive->find(k.name);
            ASSERT_TRUE(index) << path << " " << k.name;
            EXPECT_TRUE(archive->read_up_to(*index, 1 << 20)->bytes == k.bytes) << path << " " << k.name;
        }
    }
    auto reopened = open_workbook_path(target);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->sheets.size(), 2u);
    EXPECT_EQ(reopened->sheets[1].rows->at(0).cells.at(0).value, CellValue::number(2));
}

}  // namespace
}  // namespace ondrel::sheets

#include "sheets/api/open.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tests/schema_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace ondrel::sheets {
namespace {

using styles::testing::Entries;

// Three sheets with one number each; the workbook view names sheet 2 ("Oculta", hidden) active.
std::string three_sheet_package() {
    const std::vector<std::string> names = {"Vendas", "Oculta", "Resumo"};
    std::string wb = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>";
    std::vector<styles::testing::Rel> rels;
    Entries entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        wb += "<sheet name=\"" + names[i] + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
              (i == 1 ? " state=\"hidden\"" : "") + "/>";
        rels.push_back({"rId" + n, "worksheets/sheet" + n + ".xml"});
        entries.emplace_back("xl/worksheets/sheet" + n + ".xml",
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\"><v>" + n + "</v></c></row></sheetData></worksheet>");
    }
    entries.emplace_back("xl/workbook.xml", wb + "</sheets></workbook>");
    entries.emplace_back("xl/_rels/workbook.xml.rels", styles::testing::workbook_rels(rels));
    return *styles::testing::make_package(entries);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string message_of(const SheetsError& error) { return error.message(); }

std::size_t recent_count(storage::sqlite::Connection& db) { return storage::list_recent_documents(db, 50)->size(); }

TEST(WorkbookOpen, ExtensionCheckRefusesOtherKindsWithTheirText) {
    const std::string prefix = "extensão de arquivo não suportada (esperado .xlsx): ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"relatorio.DOC", "docx"}, {"apresentacao.potx", "pptx"}, {"notas.csv", "csv"},
        {"modelo.xltm", "xltm"},   {"semponto", ""},               {".oculto", ""},
        {"termina.", ""},          {"dados.Csv", "Csv"},
    };
    for (const auto& [name, shown] : cases) {
        auto opened = open_workbook_path(std::filesystem::path("/nao/existe") / name);
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(message_of(opened.error()), prefix + quoted_text(shown)) << name;
    }
    for (const char* name : {"a.xlsx", "b.XLSM", "c.xltx"}) {
        EXPECT_TRUE(check_workbook_extension(name)) << name;
    }
}

TEST(WorkbookOpen, SizeAndPasswordChecksRunBeforeTheBodyIsRead) {
    testing::TempDir dir;
    const std::string compound_signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    struct Case {
        std::uint64_t size;
        bool signature;
        std::optional<std::uint64_t> too_large_mb;  // absent: the password check refuses it
    };
    // Sparse files: only the signature is written, so no case costs disk or memory.
    const std::vector<Case> cases = {
        {kMaxWorkbookFileBytes, true, std::nullopt},
        {kMaxWorkbookFileBytes + 1, true, 500},
        {600ull * 1'048'576, false, 600},
        {1'048'576 + 524'288, false, std::nullopt},  // well under the limit: read whole
    };
    for (const Case& c : cases) {
        const auto path = dir.path() / "grande.xlsx";
        write_file(path, c.signature ? compound_signature : std::string("PK"));
        std::filesystem::resize_file(path, c.size);
        auto source = read_workbook_source(path);
        if (!c.signature && !c.too_large_mb) {
            EXPECT_TRUE(source) << c.size;
            continue;
        }
        ASSERT_FALSE(source) << c.size;
        const auto* robust = std::get_if<SheetsError::Robustness>(&source.error().v);
        ASSERT_NE(robust, nullptr) << c.size;
        if (c.too_large_mb) {
            EXPECT_EQ(robust->cause, fs::FileRobustnessError(fs::FileRobustnessError::TooLarge{*c.too_large_mb, 500}));
        } else {
            EXPECT_TRUE(robust->cause.is<fs::FileRobustnessError::Encrypted>()) << c.size;
        }
    }
    auto missing = read_workbook_source(dir.path() / "nada.xlsx");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(std::holds_alternative<SheetsError::Robustness>(missing.error().v));
}

TEST(WorkbookOpen, FullOpenSetsSourceNamesAndRegistersTheFileOnlyOnSuccess) {
    testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    const auto good = dir.path() / "Livro.XLSM";
    write_file(good, three_sheet_package());
    const auto bad = dir.path() / "quebrado.xlsx";
    write_file(bad, "isto não é um zip");

    auto refused = api::open_xlsx(bad, db);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(message_of(refused.error()).starts_with("falha ao parsear .xlsx: ")) << message_of(refused.error());
    EXPECT_EQ(recent_count(db), 0u);

    auto opened = api::open_xlsx(good, db);
    ASSERT_TRUE(opened) << message_of(opened.error());
    ASSERT_EQ(opened->sheets.size(), 3u);
    for (const Sheet& sheet : opened->sheets) {
        EXPECT_EQ(sheet.source_name, sheet.name);
        EXPECT_TRUE(sheet.rows_loaded);
        ASSERT_EQ(sheet.rows->size(), 1u) << sheet.name;
    }
    EXPECT_EQ(recent_count(db), 1u);

    // A database without the recent-documents table: the entry fails, the open does not.
    auto bare = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(api::open_xlsx(good, *bare));
}

TEST(WorkbookOpen, ProgressiveOpenReadsTheVisibleActiveSheetAndKeepsTheBytes) {
    testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    const auto path = dir.path() / "livro.xlsx";
    const std::string bytes = three_sheet_package();
    write_file(path, bytes);

    auto opened = api::open_xlsx_progressive(path, db);
    ASSERT_TRUE(opened) << message_of(opened.error());
    // The active tab names a hidden sheet, so the first sheet is read.
    EXPECT_EQ(opened->aba, 0u);
    ASSERT_EQ(opened->workbook.sheets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Sheet& sheet = opened->workbook.sheets[i];
        EXPECT_EQ(sheet.source_name, sheet.name);
        EXPECT_EQ(sheet.rows_loaded, i == 0) << i;
        EXPECT_EQ(sheet.rows->empty(), i != 0) << i;
    }
    ASSERT_NE(opened->source, nullptr);
    EXPECT_EQ(*opened->source, bytes);
    EXPECT_EQ(recent_count(db), 1u);

    auto single = parse_single_sheet(opened->source, 2);
    ASSERT_TRUE(single);
    ASSERT_TRUE(single->has_value());
    EXPECT_EQ((*single)->sheet.name, "Resumo");
    EXPECT_EQ((*single)->sheet.source_name, "Resumo");
    ASSERT_EQ((*single)->sheet.rows->size(), 1u);
    EXPECT_EQ((*single)->sheet.rows->at(0).cells.at(0).value, CellValue::number(3));

    auto past_end = parse_single_sheet(opened->source, 3);
    ASSERT_TRUE(past_end);
    EXPECT_FALSE(past_end->has_value());

    auto refused = api::open_xlsx_progressive(dir.path() / "livro.docm", db);
    ASSERT_FALSE(refused);
    EXPECT_EQ(recent_count(db), 1u);
}

TEST(WorkbookOpen, SourceIdentityChangesWhenTheFileIsReplaced) {
    testing::TempDir dir;
    const auto path = dir.path() / "livro.xlsx";
    write_file(path, three_sheet_package());
    auto first = read_workbook_source(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(current_source_identity(path), first->identity);
    const auto replacement = dir.path() / "novo.xlsx";
    write_file(replacement, three_sheet_package() + "x");
    std::filesystem::rename(replacement, path);
    EXPECT_NE(current_source_identity(path), first->identity);
    EXPECT_EQ(current_source_identity(dir.path() / "nada.xlsx"), std::nullopt);
}

TEST(WorkbookOpen, PreviewHiddenNamesSwitchReadsTheEnvironmentEachCall) {
    constexpr const char* kVariable = "ONDREL_XLSX_PREVIA_SEM_NOMES_OCULTOS";
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {std::nullopt, true}, {"", true},     {"   ", true},   {"  OFF \t", false}, {"False", false},
        {"0", false},         {"no", true},   {"1", true},     {"desligado", true},
    };
    for (const auto& [value, expected] : cases) {
        if (value) {
            ::setenv(kVariable, value->c_str(), 1);
        } else {
            ::unsetenv(kVariable);
        }
        EXPECT_EQ(preview_hides_hidden_names(), expected) << value.value_or("(unset)");
    }
    ::unsetenv(kVariable);
}

}  // namespace
}  // namespace ondrel::sheets

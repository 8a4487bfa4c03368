#include "sheets/api/construction.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/json_import.hpp"

#include "core/tests/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ondrel::sheets {
namespace {

void escrever(const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(DataFiles, RecoveryCopySheetNames) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"Vendas", "Vendas"},
        {"a*b/c:d?e[f]g\\h", "abcdefgh"},
        {"***", "Plan1"},
        {"", "Plan1"},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901"},
        {"çççççççççççççççççççççççççççççççççç", "ççççççççççççççççççççççççççççççç"},  // 31 characters, not bytes
    };
    for (const auto& [nome, aba] : casos) EXPECT_EQ(autosave_sheet_name(nome), aba) << nome;
}

TEST(DataFiles, RecoveryCopyOpens) {
    testing::TempDir dir;
    escrever(dir / "Relatório [v2].CSV", "\xEF\xBB\xBF" "1.5,x\r\n=A1,007");
    const auto sheet = open_autosave_csv(dir / "Relatório [v2].CSV");
    ASSERT_TRUE(sheet.has_value()) << sheet.error();
    EXPECT_EQ(sheet->name, "Relatório v2");
    EXPECT_EQ(cell_at(*sheet, 0, 0)->value, CellValue::number(1.5));
    EXPECT_EQ(cell_at(*sheet, 1, 0)->value, CellValue::string("'=A1"));
    EXPECT_EQ(cell_at(*sheet, 1, 1)->value, CellValue::string("007"));

    escrever(dir / "dados.xlsx", "1");
    EXPECT_EQ(open_autosave_csv(dir / "dados.xlsx").error(), "não é uma cópia CSV de recuperação: " + (dir / "dados.xlsx").string());
    escrever(dir / "vazio.csv", "");
    EXPECT_EQ(open_autosave_csv(dir / "vazio.csv").error(), "CSV vazio (sem linhas detectadas)");
    EXPECT_EQ(open_autosave_csv(dir / "falta.csv").error(),
              "falha ao ler o arquivo " + (dir / "falta.csv").string() + ": No such file or directory (os error 2)");
}

TEST(DataFiles, ReadingInTheNamedEncoding) {
    testing::TempDir dir;
    escrever(dir / "f.csv", "caf\xE9");
    EXPECT_EQ(*read_csv_file(dir / "f.csv", CsvEncoding::windows_1252), "caf\xC3\xA9");
    EXPECT_EQ(*read_csv_file(dir / "f.csv", CsvEncoding::utf_8), "caf\xEF\xBF\xBD");
}

TEST(DataFiles, SavedFileDelimiterAndWholeSheets) {
    const std::pair<std::string_view, char32_t> casos[] = {
        {"/x/a.tsv", U'\t'}, {"/x/a.TsV", U'\t'}, {"/x/a.csv", U','}, {"/x/tsv", U','}, {"/x.tsv/a.txt", U','}, {"a.tsv.csv", U','},
    };
    for (const auto& [caminho, delimitador] : casos) EXPECT_EQ(csv_delimiter_for(caminho), delimitador) << caminho;
    Sheet sheet = new_sheet("Vendas");
    EXPECT_FALSE(partial_sheet_refusal(sheet).has_value());
    sheet.rows_loaded = false;
    EXPECT_EQ(partial_sheet_refusal(sheet), "a planilha Vendas não chegou inteira — nada foi gravado");
}

TEST(DataFiles, JsonFileText) {
    testing::TempDir dir;
    escrever(dir / "a.json", "{\"a\": \"\xFF\"}");
    const auto texto = read_json_file(dir / "a.json");
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto, "{\"a\": \"\xEF\xBF\xBD\"}");
    // A sparse file just over the limit is refused before it is read.
    {
        std::ofstream grande(dir / "grande.json", std::ios::binary);
        grande.seekp(static_cast<std::streamoff>(kMaiorArquivoJson));
        grande.put('x');
    }
    EXPECT_EQ(read_json_file(dir / "grande.json").error(), "o arquivo tem 268435457 bytes; o máximo é 268435456");
}

}  // namespace
}  // namespace ondrel::sheets

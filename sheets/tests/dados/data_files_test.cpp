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
        {"   ", "Plan1"},
        {" [x]", " x"},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901"},
        {"çççççççççççççççççççççççççççççççççç", "ççççççççççççççççççççççççççççççç"},  // 31 characters, not bytes
    };
    for (const auto& [nome, aba] : casos) EXPECT_EQ(autosave_sheet_name(nome), aba) << nome;
}

TEST(DataFiles, RecoveryCopyOpens) {
    testing::TempDir dir;
    escrever(dir / "Relatório [v2].CSV", "\xEF\xBB\xBF" "1.5,x\r\n=A1,007");
    const auto sheet = open_autosave_csv(dir / "Relatório [v2].CSV", "Relatório v2");
    ASSERT_TRUE(sheet.has_value()) << sheet.error();
    EXPECT_EQ(sheet->name, "Relatório v2");
    EXPECT_EQ(cell_at(*sheet, 0, 0)->value, CellValue::number(1.5));
    EXPECT_EQ(cell_at(*sheet, 1, 0)->value, CellValue::string("'=A1"));
    EXPECT_EQ(cell_at(*sheet, 1, 1)->value, CellValue::string("007"));

    escrever(dir / "dados.xlsx", "1");
    EXPECT_EQ(open_autosave_csv(dir / "dados.xlsx", "x").error(), "não é uma cópia CSV de recuperação: " + (dir / "dados.xlsx").string());
    EXPECT_EQ(open_autosave_csv(dir / ".csv", "x").error(), "não é uma cópia CSV de recuperação: " + (dir / ".csv").string());
    escrever(dir / "vazio.csv", "");
    EXPECT_EQ(open_autosave_csv(dir / "vazio.csv", "x").error(), "CSV vazio (sem linhas detectadas)");
    EXPECT_EQ(open_autosave_csv(dir / "falta.csv", "x").error(),
              "falha ao ler '" + (dir / "falta.csv").string() + "': No such file or directory (os error 2)");
}

// A file of `size` bytes that takes no room on disk: a hole, then one byte.
void esparso(const std::filesystem::path& p, std::uint64_t size) {
    std::ofstream out(p, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - 1));
    out.put('\n');
}

TEST(DataFiles, ReadingInTheNamedEncoding) {
    testing::TempDir dir;
    const struct {
        std::string_view bytes;
        CsvEncoding encoding;
        std::string_view text;
    } casos[] = {
        {"caf\xE9", CsvEncoding::windows_1252, "caf\xC3\xA9"},
        {"caf\xE9", CsvEncoding::utf_8, "caf\xEF\xBF\xBD"},
        {"\x80\x81\x8D", CsvEncoding::windows_1252, "\xE2\x82\xAC\xC2\x81\xC2\x8D"},
        // A UTF-8 byte-order mark wins over the encoding asked for, and is dropped.
        {"\xEF\xBB\xBF" "caf\xC3\xA9", CsvEncoding::windows_1252, "caf\xC3\xA9"},
        {"", CsvEncoding::utf_8, ""},
    };
    for (const auto& c : casos) {
        escrever(dir / "f.csv", std::string(c.bytes));
        EXPECT_EQ(read_csv_file(dir / "f.csv", c.encoding), std::string(c.text)) << c.bytes;
    }
    EXPECT_EQ(read_csv_file(dir / "falta.csv", CsvEncoding::utf_8).error(),
              "falha ao ler o CSV " + (dir / "falta.csv").string() + ": No such file or directory (os error 2)");
    // The size limit is read from the metadata: a sparse file one byte over is refused unread.
    esparso(dir / "grande.csv", kMaiorCsvInteiro + 1);
    EXPECT_EQ(read_csv_file(dir / "grande.csv", CsvEncoding::utf_8).error(),
              "o CSV " + (dir / "grande.csv").string() + " tem 268435457 bytes — acima do limite de 268435456 para importar");
    esparso(dir / "limite.csv", kMaiorCsvInteiro);
    const auto limite = read_csv_file(dir / "limite.csv", CsvEncoding::windows_1252);
    ASSERT_TRUE(limite.has_value()) << limite.error();
    EXPECT_EQ(limite->size(), kMaiorCsvInteiro);
}

TEST(DataFiles, HeadCuts) {
    testing::TempDir dir;
    const std::string linha_de_95 = std::string(94, 'a') + "\n";
    const struct {
        std::string bytes;
        std::uint64_t limite;
        std::string cabeca;
    } casos[] = {
        {std::string(300, 'x'), 1048576, std::string(300, 'x')},
        {linha_de_95 + std::string(20, 'b'), 100, linha_de_95},         // cut after the last LF
        {std::string(120, 'c'), 100, std::string(100, 'c')},            // no LF: all of the limit
        {std::string(99, 'd') + "\n", 100, std::string(99, 'd') + "\n"},  // exactly the limit, ending in LF
        {"ab\nlonger line\n", 10, "ab\n"},
        {"abc\n", 0, ""},
        {"\xEF\xBB\xBFx,y\n", 100, "x,y\n"},
        {"abcdefghi\xC3\xA9", 10, "abcdefghi\xEF\xBF\xBD"},             // a character cut by the limit
    };
    for (const auto& c : casos) {
        escrever(dir / "h.csv", c.bytes);
        EXPECT_EQ(read_csv_head(dir / "h.csv", CsvEncoding::utf_8, c.limite), c.cabeca) << c.bytes << " / " << c.limite;
    }
    // Asking for more than the whole-file limit reads no more than that limit.
    esparso(dir / "grande.csv", kMaiorCsvInteiro + 10);
    const auto grande = read_csv_head(dir / "grande.csv", CsvEncoding::windows_1252, std::uint64_t{1} << 40);
    ASSERT_TRUE(grande.has_value());
    EXPECT_EQ(grande->size(), kMaiorCsvInteiro);
    EXPECT_EQ(read_csv_head(dir / "falta.csv", CsvEncoding::utf_8, 10).error(),
              "falha ao ler o CSV " + (dir / "falta.csv").string() + ": No such file or directory (os error 2)");
}

TEST(DataFiles, SavedFileDelimiterAndWholeSheets) {
    const std::pair<std::string_view, char32_t> casos[] = {
        {"/x/a.tsv", U'\t'}, {"/x/dados.TSV", U'\t'}, {"/x/a.TsV", U'\t'}, {"/x/a.csv", U','}, {"/x/a.txt", U','},
        {"/x/tsv", U','},    {"/x/.tsv", U','},       {"/x.tsv/a.txt", U','}, {"a.tsv.csv", U','}, {"/x/a.tsv.bak", U','},
    };
    for (const auto& [caminho, delimitador] : casos) EXPECT_EQ(csv_delimiter_for(caminho), delimitador) << caminho;
    Sheet sheet = new_sheet("Vendas \"2024\"");
    EXPECT_FALSE(partial_sheet_refusal(sheet).has_value());
    sheet.rows_loaded = false;
    EXPECT_EQ(partial_sheet_refusal(sheet), "a planilha \"Vendas \\\"2024\\\"\" não chegou inteira — nada foi gravado");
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

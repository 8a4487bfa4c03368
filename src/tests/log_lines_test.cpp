// Reading the log files' lines, counting them, and emptying a folder of its files.
#include "src/atualizacao/linhas_dos_logs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"

namespace ondrel::app::atualizacao {
namespace {
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

void write(const fs::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
}

// What the lines are by definition: every file whole, oldest first, the last n kept.
Lines reference_lines(const std::vector<std::string>& contents_oldest_first, std::uint64_t n) {
    Lines all;
    for (std::string_view text : contents_oldest_first) {
        while (!text.empty()) {
            const std::size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            all.emplace_back(line);
            if (nl == std::string_view::npos) break;
            text.remove_prefix(nl + 1);
        }
    }
    if (n != 0 && all.size() > n) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
    return all;
}

TEST(LogLines, FilesLinesAndLimits) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        std::uint64_t n;
        Lines lines;
        std::uint64_t count;
    };
    const Case cases[] = {
        {"no files", {}, 0, {}, 0},
        {"ondrel.log itself counts, look-alikes do not",
         {{"ondrel.log", "a\n"}, {"ondrel.lo", "b\n"}, {"errors.log", "c\n"}, {"crash-2025-01-01_00-00-00.log", "d\n"}},
         0, {"a"}, 1},
        {"older date first",
         {{"ondrel.log.2024-01-02", "novo1\nnovo2\n"}, {"ondrel.log.2024-01-01", "velho1\nvelho2\nvelho3\n"}},
         0, {"velho1", "velho2", "velho3", "novo1", "novo2"}, 5},
        {"limit spans two files",
         {{"ondrel.log.2024-01-02", "novo1\nnovo2\n"}, {"ondrel.log.2024-01-01", "velho1\nvelho2\nvelho3\n"}},
         4, {"velho2", "velho3", "novo1", "novo2"}, 5},
        {"limit inside the newest file", {{"ondrel.log.2024-01-02", "1\n2\n3\n"}, {"ondrel.log.2024-01-01", "0\n"}}, 2,
         {"2", "3"}, 4},
        {"limit above the line count", {{"ondrel.log", "1\n2\n3"}}, 5, {"1", "2", "3"}, 3},
        {"line endings",
         {{"ondrel.log", "crlf\r\nbare\rcr\n\nlast"}}, 0, {"crlf", "bare\rcr", "", "last"}, 4},
        {"a lone line feed is one empty line", {{"ondrel.log", "\n"}}, 0, {""}, 1},
        {"an empty file has no lines", {{"ondrel.log", ""}}, 0, {}, 0},
        {"a file that is not UTF-8 is skipped",
         {{"ondrel.log.2024-01-01", "bom\n"}, {"ondrel.log.2024-01-02", "mau \xff\n"}}, 0, {"bom"}, 1},
        {"a file cut inside a character is skipped", {{"ondrel.log.2024-01-01", "ok\n"}, {"ondrel.log.2024-01-02", "x\xc3"}},
         0, {"ok"}, 1},
    };
    for (const Case& c : cases) {
        ondrel::testing::TempDir temp;
        for (const auto& [name, content] : c.files) write(temp.path() / name, content);
        EXPECT_EQ(ler_linhas_recentes_dos_logs(temp.path(), c.n).value(), c.lines) << c.name;
        EXPECT_EQ(contar_linhas_dos_logs(temp.path()).value(), c.count) << c.name;
    }
}

TEST(LogLines, TailReadingAgreesWithReadingEverything) {
    // Files larger than a read block, with multi-byte characters and CRLF lines, so that the tail
    // reader's block and line boundaries fall everywhere.
    ondrel::testing::TempDir temp;
    std::vector<std::string> contents;
    for (int f = 0; f < 3; ++f) {
        std::string text;
        for (int i = 0; text.size() < 150'000u + static_cast<std::size_t>(f) * 40'000u; ++i) {
            text += "dia " + std::to_string(f) + " linha " + std::to_string(i);
            for (int k = 0; k < i % 37; ++k) text += "ç";
            text += i % 5 == 0 ? "\r\n" : "\n";
        }
        if (f == 2) text += "sem fim de linha";
        contents.push_back(text);
        write(temp.path() / ("ondrel.log.2024-03-0" + std::to_string(f + 1)), text);
    }
    const Lines everything = reference_lines(contents, 0);
    for (std::uint64_t n : {1ull, 2ull, 17ull, 999ull, 3001ull, 7000ull, 100'000ull, 0ull}) {
        EXPECT_EQ(ler_linhas_recentes_dos_logs(temp.path(), n).value(), reference_lines(contents, n)) << n;
    }
    EXPECT_EQ(contar_linhas_dos_logs(temp.path()).value(), everything.size());
}

TEST(LogLines, TheReadBudgetKeepsTheNewestWholeLines) {
    ondrel::testing::TempDir temp;
    write(temp.path() / "ondrel.log.2024-01-01", "antiga\n");
    std::string big;
    for (int i = 0; i < 1000; ++i) big += "linha " + std::to_string(i) + "\n";
    write(temp.path() / "ondrel.log.2024-01-02", big);
    const Lines lines = ler_linhas_recentes_dos_logs(temp.path(), 0, 100).value();
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 20u);
    EXPECT_EQ(lines.back(), "linha 999");
    const Lines all = reference_lines({big}, 0);
    EXPECT_EQ(lines, Lines(all.end() - static_cast<std::ptrdiff_t>(lines.size()), all.end()));
    // A huge limit is bounded by the budget too.
    EXPECT_EQ(ler_linhas_recentes_dos_logs(temp.path(), UINT64_MAX, 100).value(), lines);
}

TEST(LogLines, FoldersThatAreMissingOrUnreadable) {
    ondrel::testing::TempDir temp;
    EXPECT_TRUE(ler_linhas_recentes_dos_logs(temp.path() / "nada", 0).value().empty());
    EXPECT_EQ(contar_linhas_dos_logs(temp.path() / "nada").value(), 0u);
    EXPECT_EQ(apagar_arquivos_da_pasta(temp.path() / "nada").value(), 0u);
    write(temp.path() / "arquivo", "x");
    EXPECT_EQ(ler_linhas_recentes_dos_logs(temp.path() / "arquivo", 0).error(), std::errc::not_a_directory);
    EXPECT_EQ(contar_linhas_dos_logs(temp.path() / "arquivo").error(), std::errc::not_a_directory);
    EXPECT_EQ(apagar_arquivos_da_pasta(temp.path() / "arquivo").error(), std::errc::not_a_directory);
    // A pipe or a folder under a log file's name is passed over, not waited on.
    fs::create_directories(temp.path() / "logs" / "ondrel.log.2024-01-01");
    ASSERT_EQ(::mkfifo((temp.path() / "logs" / "ondrel.log.2024-01-02").c_str(), 0600), 0);
    write(temp.path() / "logs" / "ondrel.log.2024-01-03", "ok\n");
    EXPECT_EQ(ler_linhas_recentes_dos_logs(temp.path() / "logs", 0).value(), Lines{"ok"});
    EXPECT_EQ(contar_linhas_dos_logs(temp.path() / "logs").value(), 1u);
}

TEST(FolderClearing, DeletesFilesOnlyAndNothingOutside) {
    ondrel::testing::TempDir temp;
    const fs::path folder = temp.path() / "autosave";
    fs::create_directories(folder / "sub");
    write(folder / "sub" / "dentro", "x");
    write(folder / "a.autosave.1.docx", "x");
    write(folder / "b", "x");
    write(temp.path() / "fora", "x");
    fs::create_symlink(temp.path() / "fora", folder / "link-para-fora");
    fs::create_symlink(temp.path(), folder / "link-para-pasta");
    EXPECT_EQ(apagar_arquivos_da_pasta(folder).value(), 4u);
    EXPECT_TRUE(fs::exists(folder / "sub" / "dentro"));
    EXPECT_TRUE(fs::exists(temp.path() / "fora"));
    EXPECT_FALSE(fs::exists(folder / "b"));
    EXPECT_FALSE(fs::is_symlink(folder / "link-para-fora"));
    EXPECT_FALSE(fs::is_symlink(folder / "link-para-pasta")) << "a link is removed, not followed";
    EXPECT_TRUE(fs::exists(temp.path() / "fora"));
    EXPECT_EQ(apagar_arquivos_da_pasta(folder).value(), 0u);
}

TEST(FolderClearing, FolderThatIsALinkIsRemovedNotEmptied) {
    ondrel::testing::TempDir temp;
    const fs::path elsewhere = temp.path() / "documentos";
    fs::create_directories(elsewhere);
    write(elsewhere / "relatorio.docx", "x");
    write(elsewhere / "planilha.xlsx", "x");
    const fs::path folder = temp.path() / "autosave";
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_EQ(apagar_arquivos_da_pasta(folder).value(), 1u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(elsewhere / "relatorio.docx"));
    EXPECT_TRUE(fs::exists(elsewhere / "planilha.xlsx"));
}

}  // namespace
}  // namespace ondrel::app::atualizacao

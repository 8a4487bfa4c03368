// Autosave copies: names, parsing, the per-document pruning and the listing.
#include "src/autosave.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/tests/temp_dir.hpp"

namespace ondrel::app::autosave {
namespace {
namespace fs = std::filesystem;

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

TEST(AutosaveName, BaseAndExtensionComeFromTheDocumentsFileName) {
    struct Case {
        std::string_view module;
        std::optional<std::string_view> path;
        std::optional<std::string_view> override_ext;
        std::string base, ext;
    };
    const Case cases[] = {
        {"docs", std::nullopt, std::nullopt, "untitled", "docx"},
        {"sheets", std::nullopt, std::nullopt, "untitled", "xlsx"},
        {"slides", std::nullopt, std::nullopt, "untitled", "pptx"},
        {"Docs", std::nullopt, std::nullopt, "untitled", "bin"},
        {"macros", std::nullopt, std::nullopt, "untitled", "bin"},
        {"docs", "C:\\Dados\\Vendas.xlsm", std::nullopt, "Vendas", "xlsm"},
        {"docs", "C:\\Docs\\Relatório.final.docx", std::nullopt, "Relatório.final", "docx"},
        {"docs", "/home/ana/Relatório.DOCM", std::nullopt, "Relatório", "DOCM"},
        {"docs", "C:\\Docs\\Notas", std::nullopt, "untitled", "docx"},
        {"docs", "/home/ana/.profile", std::nullopt, "untitled", "docx"},
        {"docs", "/home/ana/nota.", std::nullopt, "untitled", "docx"},
        {"docs", "/home/ana/..docx", std::nullopt, ".", "docx"},
        {"docs", "/home/ana/pasta/", std::nullopt, "untitled", "docx"},
        {"docs", "/home/ana/Carta.docx/", std::nullopt, "Carta", "docx"},
        {"docs", "/home/ana/..", std::nullopt, "untitled", "docx"},
        {"docs", "", std::nullopt, "untitled", "docx"},
        {"slides", "  \t", std::nullopt, "untitled", "pptx"},
        {"docs", std::string_view("/x/a\0b.docx", 11), std::nullopt, "untitled", "docx"},
        // Separators of either kind never reach the name.
        {"docs", "../../../etc/passwd.docx", std::nullopt, "passwd", "docx"},
        {"docs", "C:/a\\b/../c.docx", std::nullopt, "c", "docx"},
        {"sheets", "/dados/Dados.xlsx", "csv", "Dados", "csv"},
        {"sheets", std::nullopt, "csv", "untitled", "csv"},
    };
    for (const Case& c : cases) {
        const std::string tag = document_tag(c.module, c.path, "main");
        const std::string name = autosave_file_name(c.module, c.path, tag, 1700000000123, c.override_ext);
        EXPECT_EQ(name, c.base + ".autosave-" + tag + ".1700000000123." + c.ext) << (c.path ? *c.path : "(none)");
        EXPECT_EQ(name.find_first_of(std::string_view("/\\\0", 3)), std::string::npos) << name;
        auto parsed = parse_autosave_file_name(name);
        ASSERT_TRUE(parsed) << name;
        EXPECT_EQ(*parsed, (AutosaveName{c.base, tag, 1700000000123, c.ext}));
    }
}

TEST(AutosaveName, ALongDocumentNameIsShortenedToFitTheFileSystem) {
    std::string stem(120, 'a');
    for (int i = 0; i < 100; ++i) stem += "é";  // 320 bytes in all
    const std::string path = "/docs/" + stem + ".docx";
    const std::string tag = document_tag("docs", path, "main");
    const std::string name = autosave_file_name("docs", path, tag, 1, std::nullopt);
    EXPECT_LE(name.size(), 255u);
    auto parsed = parse_autosave_file_name(name);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(stem.starts_with(parsed->base));
    EXPECT_GT(parsed->base.size(), 200u);
    EXPECT_EQ(parsed->extension, "docx");
}

TEST(AutosaveName, DocumentTagsTellDocumentsApart) {
    const std::string a = document_tag("docs", "C:\\A\\report.docx", "main");
    EXPECT_EQ(a, document_tag("docs", "C:\\A\\report.docx", "ondrel-doc-1"));  // the path decides
    EXPECT_NE(a, document_tag("docs", "C:\\B\\report.docx", "main"));
    EXPECT_NE(a, document_tag("docs", "C:\\A\\report.xlsx", "main"));
    const std::string untitled = document_tag("docs", std::nullopt, "ondrel-doc-1");
    EXPECT_EQ(untitled, document_tag("docs", "   ", "ondrel-doc-1"));
    EXPECT_NE(untitled, document_tag("docs", std::nullopt, "ondrel-doc-2"));
    EXPECT_NE(untitled, document_tag("sheets", std::nullopt, "ondrel-doc-1"));
    EXPECT_EQ(a.size(), 16u);
}

TEST(AutosaveName, Parsing) {
    struct Case {
        std::string_view name;
        std::optional<AutosaveName> parsed;
    };
    const Case cases[] = {
        {"a.b.autosave.12.docx", AutosaveName{"a.b", std::nullopt, 12, "docx"}},
        {"x.autosave.12.DOCX", AutosaveName{"x", std::nullopt, 12, "DOCX"}},
        {"x.autosave.+007.csv", AutosaveName{"x", std::nullopt, 7, "csv"}},
        {"x.autosave.18446744073709551615.bin", AutosaveName{"x", std::nullopt, 18446744073709551615ull, "bin"}},
        {"r.autosave-0123456789abcdef.5.pptx", AutosaveName{"r", "0123456789abcdef", 5, "pptx"}},
        {"r.autosave-0123456789abcdef.autosave-fedcba9876543210.5.pptx",
         AutosaveName{"r.autosave-0123456789abcdef", "fedcba9876543210", 5, "pptx"}},
        {"x.autosave.12", std::nullopt},
        {".autosave.12.docx", std::nullopt},
        {".autosave-0123456789abcdef.12.docx", std::nullopt},
        {"a.autosave.12.tar.gz", std::nullopt},
        {"x.autosave.12.", std::nullopt},
        {"x.autosave..docx", std::nullopt},
        {"x.autosave.+.docx", std::nullopt},
        {"x.autosave.-1.docx", std::nullopt},
        {"x.autosave.1e3.docx", std::nullopt},
        {"x.autosave.18446744073709551616.docx", std::nullopt},
        {"x.autosave-0123456789ABCDEF.5.docx", std::nullopt},
        {"x.autosave-0123456789abcde.5.docx", std::nullopt},
        {"x.autosaves.5.docx", std::nullopt},
        {"notes.txt", std::nullopt},
        {"x.docx.ondrel-tmp.1.2.3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_autosave_file_name(c.name), c.parsed) << c.name;
}

TEST(AutosaveName, ModuleOfAnExtension) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"docx", "docs"}, {"DOCX", "docs"},  {"xlsx", "sheets"},  {"csv", "sheets"},   {"CSV", "sheets"},
        {"pptx", "slides"}, {"xlsm", "unknown"}, {"docm", "unknown"}, {"potx", "unknown"}, {"bin", "unknown"},
    };
    for (const auto& [ext, module] : cases) EXPECT_EQ(autosave_module_name(ext), module) << ext;
}

class AutosaveFolder : public ::testing::Test {
protected:
    ondrel::testing::TempDir temp_;
    const fs::path folder_ = temp_.path() / "autosave";

    fs::path save(std::optional<std::string_view> path, std::uint64_t ts, std::string_view content = "PK",
                  std::string_view window = "main", std::string_view module = "docs",
                  std::optional<std::string_view> ext = std::nullopt) {
        auto written = save_autosave(folder_, module, path, window, ts, bytes_of(content), ext);
        EXPECT_TRUE(written) << written.error();
        return written.value_or(fs::path());
    }
    std::vector<std::uint64_t> times_of(std::string_view base) {
        std::vector<std::uint64_t> times;
        const auto entries = list_autosave_files(folder_).value();
        for (const AutosaveEntry& e : entries) {
            if (e.original_basename == base) times.push_back(e.timestamp_ms);
        }
        return times;
    }
};

TEST_F(AutosaveFolder, EachDocumentKeepsItsThreeNewestCopies) {
    const fs::path first = save("C:\\A\\report.docx", 100, "um");
    save("C:\\A\\report.docx", 200);
    save("C:\\A\\report.docx", 300);
    const fs::path fourth = save("C:\\A\\report.docx", 400, "quatro");
    EXPECT_EQ(fourth.parent_path(), folder_);
    EXPECT_TRUE(fs::exists(fourth));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(times_of("report"), (std::vector<std::uint64_t>{400, 300, 200}));
    std::ifstream in(fourth, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "quatro");
}

TEST_F(AutosaveFolder, DocumentsSharingANameDoNotPruneEachOther) {
    // Two report.docx in two folders, report.xlsx beside one of them, untitled documents in two
    // windows: five documents, each saved four times in turn.
    struct Doc {
        std::optional<std::string_view> path;
        std::string_view window;
        std::string_view module;
    };
    const Doc docs[] = {
        {"C:\\A\\report.docx", "main", "docs"},      {"/home/b/report.docx", "main", "docs"},
        {"C:\\A\\report.xlsx", "main", "sheets"},     {std::nullopt, "ondrel-doc-1", "docs"},
        {std::nullopt, "ondrel-doc-2", "docs"},
    };
    std::uint64_t ts = 1;
    for (int round = 0; round < 4; ++round) {
        for (const Doc& d : docs) save(d.path, ts++, "PK", d.window, d.module);
    }
    const auto entries = list_autosave_files(folder_).value();
    EXPECT_EQ(entries.size(), 15u);
    // The first round's copies are the ones that went.
    for (const AutosaveEntry& e : entries) EXPECT_GT(e.timestamp_ms, 5u) << e.path;
    EXPECT_EQ(times_of("report").size(), 9u);
    EXPECT_EQ(times_of("untitled").size(), 6u);
}

TEST_F(AutosaveFolder, CopiesOfOneDocumentShareTheCountWhateverTheirExtension) {
    save("/dados/Dados.xlsx", 1, "PK", "main", "sheets");
    save("/dados/Dados.xlsx", 2, "a;b", "main", "sheets", "csv");
    save("/dados/Dados.xlsx", 3, "PK", "main", "sheets");
    save("/dados/Dados.xlsx", 4, "a;b", "main", "sheets", "csv");
    EXPECT_EQ(times_of("Dados"), (std::vector<std::uint64_t>{4, 3, 2}));
}

TEST_F(AutosaveFolder, OlderUntaggedCopiesAreListedButNotPruned) {
    fs::create_directories(folder_);
    for (const char* name : {"report.autosave.1.docx", "report.autosave.2.docx", "report.autosave.3.docx"}) {
        std::ofstream(folder_ / name) << "antigo";
    }
    for (std::uint64_t ts = 10; ts < 15; ++ts) save("/docs/report.docx", ts);
    EXPECT_EQ(times_of("report"), (std::vector<std::uint64_t>{14, 13, 12, 3, 2, 1}));
}

TEST_F(AutosaveFolder, ListingReadsNamesSizesAndOrder) {
    EXPECT_TRUE(list_autosave_files(folder_).value().empty());  // no folder yet
    fs::create_directories(folder_ / "sub.autosave.9.docx");
    std::ofstream(folder_ / "notes.txt") << "x";
    std::ofstream(folder_ / "x.autosave.12.DOCX") << "12345";
    std::ofstream(folder_ / "Vendas.autosave-0123456789abcdef.30.xlsm") << "PK";
    std::ofstream(folder_ / std::string("bad\xff.autosave.40.docx")) << "x";
    const auto entries = list_autosave_files(folder_).value();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (AutosaveEntry{(folder_ / "Vendas.autosave-0123456789abcdef.30.xlsm").string(), "Vendas", 30,
                                         "unknown", "xlsm", 2}));
    EXPECT_EQ(entries[1].original_basename, "x");
    EXPECT_EQ(entries[1].timestamp_ms, 12u);
    EXPECT_EQ(entries[1].module, "docs");
    EXPECT_EQ(entries[1].extension, "DOCX");
    EXPECT_EQ(entries[1].size_bytes, 5u);
    EXPECT_EQ(entries[2].original_basename, "sub");  // folders are not told apart
}

TEST_F(AutosaveFolder, WritesLeaveNoTemporaryFilesAndAFailedWriteSaysSo) {
    save("/docs/a.docx", 1);
    save("/docs/a.docx", 2);
    for (const std::string& name : names_in(folder_)) EXPECT_TRUE(parse_autosave_file_name(name)) << name;
    // A data folder that is a file: the autosave folder cannot be made.
    std::ofstream(temp_.path() / "arquivo") << "x";
    auto blocked = save_autosave(temp_.path() / "arquivo" / "autosave", "docs", std::nullopt, "main", 1,
                                 bytes_of("PK"), std::nullopt);
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().starts_with("autosave write falhou: ")) << blocked.error();
}

TEST_F(AutosaveFolder, PruneOfAMissingFolderDeletesNothing) {
    EXPECT_EQ(prune_autosaves(folder_, "x", "0123456789abcdef", 3).value(), 0u);
    std::ofstream(temp_.path() / "plain") << "x";
    EXPECT_FALSE(prune_autosaves(temp_.path() / "plain", "x", "0123456789abcdef", 3));
}

}  // namespace
}  // namespace ondrel::app::autosave

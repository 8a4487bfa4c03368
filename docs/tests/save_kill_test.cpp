// A save killed at any moment leaves the old file or the new one, whole: a child process saves a
// large document over one path in a loop while the parent kills it at random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/zip/archive.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/package/zip_patch.hpp"
#include "sample_documents.hpp"

namespace ondrel::docs::api {
namespace {

Document large_document(const std::string& marker) {
    Document document;
    for (int i = 0; i < 4000; ++i) {
        document.blocks.push_back(docs::testing::text_paragraph(marker + " parágrafo " + std::to_string(i)));
    }
    return document;
}

TEST(SaveKill, KilledSaveLeavesAWholeFile) {
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_docxsave_kill";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "alvo.docx";
    ASSERT_TRUE(save_docx(path, std::nullopt, large_document("VERSAO-A"), nullptr, std::nullopt));
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delay_ms(0, 250);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const Document a = large_document("VERSAO-A");
            const Document b = large_document("VERSAO-B");
            for (int i = 0;; ++i) (void)save_docx(path, std::nullopt, i % 2 == 0 ? b : a, nullptr, std::nullopt);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        auto archive = zip::Archive::open_view(bytes);
        ASSERT_TRUE(archive) << "round " << round << ": " << archive.error().message();
        auto document = read_docx_entry(*archive, "word/document.xml");
        ASSERT_TRUE(document) << "round " << round;
        const bool a = document->find("VERSAO-A parágrafo 3999") != std::string::npos;
        const bool b = document->find("VERSAO-B parágrafo 3999") != std::string::npos;
        EXPECT_TRUE(a != b) << "round " << round;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::docs::api

// Renaming a document: the name rules, the extension kept, the refusals that leave the disk as it
// was, a file that appears under the new name surviving, and the recent list following the file.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/document_rename.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct TargetCase {
    std::string current;
    std::string new_name;
    std::string expected;  // the new path, or the message
};

TEST(DocumentRenameTarget, NamesAndRefusals) {
    const std::string kFolder = "/docs/Plano.docx";
    const std::vector<TargetCase> cases = {
        {kFolder, "  Relatório final  ", "/docs/Relatório final.docx"},
        {kFolder, "Relatório.DOCX", "/docs/Relatório.docx"},
        {kFolder, "Relatório.txt", "/docs/Relatório.txt.docx"},
        {kFolder, ".docx", "/docs/.docx.docx"},
        {kFolder, "\tNovo\t", "/docs/Novo.docx"},
        {kFolder, "\u00a0Novo\u2003", "/docs/Novo.docx"},
        {"/docs/Plano.DOCX", "Novo", "/docs/Novo.docx"},
        {"/docs/LEIAME", "Novo.txt", "/docs/Novo.txt"},
        {"/docs/.bashrc", "perfil", "/docs/perfil"},
        {"Plano.docx", "Novo", "Novo.docx"},
        {kFolder, "COM0", "/docs/COM0.docx"},
        {kFolder, "LPT10", "/docs/LPT10.docx"},
        {kFolder, "CON.txt", "/docs/CON.txt.docx"},
        {"", "Novo", "Caminho atual não tem diretório pai."},
        {"/", "Novo", "Caminho atual não tem diretório pai."},
        {kFolder, "   ", "O nome do documento não pode ficar vazio."},
        {kFolder, " .DOCX", "/docs/.DOCX.docx"},
        {kFolder, "a/b", "O nome não pode conter separadores de pasta."},
        {kFolder, "a\\b:c", "O nome não pode conter separadores de pasta."},
        {kFolder, ".", "Nome de documento inválido."},
        {kFolder, "..", "Nome de documento inválido."},
        {kFolder, "a:b", "O nome contém caracteres não permitidos."},
        {kFolder, "a|b", "O nome contém caracteres não permitidos."},
        {kFolder, "a\tb", "O nome contém caracteres não permitidos."},
        {kFolder, "a\nb", "O nome contém caracteres não permitidos."},
        {kFolder, "a?b", "O nome contém caracteres não permitidos."},
        {kFolder, "nome..docx", "O nome não pode terminar com ponto ou espaço."},
        {kFolder, "...", "O nome não pode terminar com ponto ou espaço."},
        {kFolder, "con", "Esse nome é reservado pelo sistema e não pode ser usado."},
        {kFolder, "Lpt9", "Esse nome é reservado pelo sistema e não pode ser usado."},
        {kFolder, "COM1.docx", "Esse nome é reservado pelo sistema e não pode ser usado."},
    };
    for (const TargetCase& c : cases) {
        auto target = document_rename_target(c.current, c.new_name);
        EXPECT_EQ(target ? target->string() : target.error(), c.expected) << c.current << " <- " << c.new_name;
    }
}

TEST(DocumentRenameTarget, PathComparisonByComponents) {
    EXPECT_TRUE(same_path_text("/docs/a.docx", "/docs//a.docx"));
    EXPECT_TRUE(same_path_text("/docs\\a.docx", "/docs/a.docx"));
    EXPECT_FALSE(same_path_text("/docs/a.docx", "/docs/A.docx"));
    EXPECT_FALSE(same_path_text("/docs/a.docx", "docs/a.docx"));
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(MoveDocumentFile, NeverReplacesAnotherFile) {
    ondrel::testing::TempDir dir;
    write_text(dir / "a.docx", "original");
    write_text(dir / "b.docx", "chegou antes");  // appears between the check and the move
    auto moved = move_document_file(dir / "a.docx", dir / "b.docx");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "Já existe um arquivo com esse nome nesta pasta.");
    EXPECT_EQ(ondrel::testing::read_file(dir / "a.docx"), "original");
    EXPECT_EQ(ondrel::testing::read_file(dir / "b.docx"), "chegou antes");
}

TEST(MoveDocumentFile, MissingSourceGivesTheSystemText) {
    ondrel::testing::TempDir dir;
    auto moved = move_document_file(dir / "sumiu.docx", dir / "novo.docx");
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().starts_with("Falha ao renomear o arquivo: ")) << moved.error();
    EXPECT_GT(moved.error().size(), std::string_view("Falha ao renomear o arquivo: ").size());
}

class RenameCommand : public ::testing::Test {
protected:
    RenameCommand() {
        db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(data_.path())));
        host_->state().manage(db_);
    }

    std::string run(const std::string& current, const std::string& new_name) {
        std::optional<platform::Reply> reply;
        platform::Invoke invoke;
        invoke.host = host_.get();
        invoke.message.command = "rename_document_file";
        invoke.message.args = Json::object({{"currentPath", current}, {"newName", new_name}});
        invoke.responder = platform::Responder("rename_document_file", [&](platform::Reply r) { reply = std::move(r); });
        EXPECT_TRUE(dispatcher_.invoke_handler(invoke));
        if (!reply) return "(sem resposta)";
        auto text = serde::parse_json(reply->json);
        const std::string value = text && text->is_string() ? std::string(text->as_string()) : reply->json;
        return reply->kind == platform::Reply::Kind::Error ? "erro: " + value : value;
    }

    std::vector<std::string> recent_paths() {
        auto connection = db_->lock();
        auto docs = storage::list_recent_documents(**connection, 100);
        std::vector<std::string> paths;
        for (const auto& d : *docs) paths.push_back(d.caminho);
        return paths;
    }

    void add_recent(const fs::path& path) {
        auto connection = db_->lock();
        ASSERT_TRUE(storage::touch_recent_document(**connection, path, *storage::recent_document_kind(path)));
    }

    ondrel::testing::TempDir data_;
    ondrel::testing::TempDir docs_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    commands::Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(RenameCommand, RenamesAndMovesTheRecentEntry) {
    write_text(docs_ / "Plano.docx", "conteúdo");
    add_recent(docs_ / "Plano.docx");
    EXPECT_EQ(run((docs_ / "Plano.docx").string(), " Relatório.DOCX "), (docs_ / "Relatório.docx").string());
    EXPECT_FALSE(fs::exists(docs_ / "Plano.docx"));
    EXPECT_EQ(ondrel::testing::read_file(docs_ / "Relatório.docx"), "conteúdo");
    EXPECT_EQ(recent_paths(), std::vector<std::string>{(docs_ / "Relatório.docx").string()});
}

TEST_F(RenameCommand, FileWithoutRecentKindLeavesTheListAlone) {
    write_text(docs_ / "notas.txt", "x");
    add_recent(docs_ / "Plano.docx");
    EXPECT_EQ(run((docs_ / "notas.txt").string(), "lembretes"), (docs_ / "lembretes.txt").string());
    EXPECT_EQ(recent_paths(), std::vector<std::string>{(docs_ / "Plano.docx").string()});
}

TEST_F(RenameCommand, RefusalsChangeNothing) {
    write_text(docs_ / "a.docx", "a");
    write_text(docs_ / "b.docx", "b");
    add_recent(docs_ / "a.docx");
    const std::string current = (docs_ / "a.docx").string();
    EXPECT_EQ(run(current, "b"), "erro: Já existe um arquivo com esse nome nesta pasta.");
    EXPECT_EQ(run(current, "CON"), "erro: Esse nome é reservado pelo sistema e não pode ser usado.");
    EXPECT_EQ(run(current, "x/y"), "erro: O nome não pode conter separadores de pasta.");
    EXPECT_EQ(ondrel::testing::read_file(docs_ / "a.docx"), "a");
    EXPECT_EQ(ondrel::testing::read_file(docs_ / "b.docx"), "b");
    EXPECT_EQ(recent_paths(), std::vector<std::string>{current});
}

TEST_F(RenameCommand, CurrentNameAnswersThePathAsGiven) {
    write_text(docs_ / "a.docx", "a");
    const std::string given = docs_.path().string() + "//a.docx";
    EXPECT_EQ(run(given, "a.DOCX"), given);
    EXPECT_EQ(ondrel::testing::read_file(docs_ / "a.docx"), "a");
    EXPECT_TRUE(recent_paths().empty());
}

}  // namespace
}  // namespace ondrel::app

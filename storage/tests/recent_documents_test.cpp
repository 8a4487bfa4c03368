#include <gtest/gtest.h>

#include <mutex>

#include "storage/recent_documents.hpp"
#include "storage/tests/log_capture.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::migrated_database;

TEST(RecentDocuments, KindFollowsTheLastExtensionOfTheFileName) {
    const std::pair<const char*, std::optional<RecentDocumentKind>> cases[] = {
        {"/d/relatorio.docx", RecentDocumentKind::Docx},  {"/d/RELATORIO.DOCX", RecentDocumentKind::Docx},
        {"/d/antigo.doc", RecentDocumentKind::Docx},      {"/d/macro.DocM", RecentDocumentKind::Docx},
        {"/d/a.tar.xlsx", RecentDocumentKind::Xlsx},      {"/d/modelo.xltx", RecentDocumentKind::Xlsx},
        {"/d/m.xlsm", RecentDocumentKind::Xlsx},          {"/d/s.pptx", RecentDocumentKind::Pptx},
        {"/d/s.potx", RecentDocumentKind::Pptx},          {"/d/modelo.dotx", std::nullopt},
        {"/d/a.xltm", std::nullopt},                      {"/d/a.pptm", std::nullopt},
        {"/d/dados.csv", std::nullopt},                   {"/d/.docx", std::nullopt},
        {"/d/nome.", std::nullopt},                       {"/d/semextensao", std::nullopt},
        {"/d/pasta.docx/..", std::nullopt},               {"/d/pasta.docx/", std::nullopt},
        {"", std::nullopt},                               {"/d/a.\xff\xfe", std::nullopt},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(recent_document_kind(path), kind) << path;
}

TEST(RecentDocuments, TouchingAgainKeepsTheEntryAndMovesItsLastAccess) {
    sqlite::Connection db = migrated_database();
    auto first = touch_recent_document(db, "/d/planilha.xlsx", RecentDocumentKind::Xlsx);
    ASSERT_TRUE(first.has_value()) << first.error().message();
    ASSERT_TRUE(pin_recent_document(db, *first));
    ASSERT_TRUE(db.execute("UPDATE documentos_recentes SET ultimo_acesso = '2000-01-01 00:00:00', "
                           "criado_em = '1999-01-01 00:00:00'"));
    auto second = touch_recent_document(db, "/d/planilha.xlsx", RecentDocumentKind::Docx);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
    auto list = list_recent_documents(db, 10);
    ASSERT_EQ(list->size(), 1u);
    const RecentDocument& entry = list->front();
    EXPECT_EQ(entry.tipo, "xlsx") << "the first kind stays";
    EXPECT_EQ(entry.criado_em, "1999-01-01 00:00:00");
    EXPECT_GT(entry.ultimo_acesso, "2026");
    EXPECT_TRUE(entry.pinned);
}

TEST(RecentDocuments, PathsThatAreNotUnicodeAreStoredWithReplacementCharacters) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(touch_recent_document(db, "/d/n\xe3o.docx", RecentDocumentKind::Docx));
    EXPECT_EQ(list_recent_documents(db, 1)->front().caminho, "/d/n\xef\xbf\xbdo.docx");
    ASSERT_TRUE(remove_recent_document(db, "/d/n\xe3o.docx"));
    EXPECT_TRUE(list_recent_documents(db, 1)->empty());
}

// Entries inserted with known times: pinned first, then newest first, cut at the limit.
TEST(RecentDocuments, ListingPutsPinnedFirstThenNewestWithinTheLimit) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO documentos_recentes (caminho, tipo, ultimo_acesso, pinned) VALUES "
        "('/a.docx', 'docx', '2026-01-05 10:00:00', 0), ('/b.docx', 'docx', '2026-01-01 10:00:00', 1),"
        "('/c.xlsx', 'xlsx', '2026-01-09 10:00:00', 0), ('/d.pptx', 'pptx', '2026-01-03 10:00:00', 1),"
        "('/e.docx', 'docx', '2026-01-02 10:00:00', 1);"));
    const std::pair<std::uint32_t, std::vector<std::string>> cases[] = {
        {10, {"/d.pptx", "/e.docx", "/b.docx", "/c.xlsx", "/a.docx"}},
        {2, {"/d.pptx", "/e.docx"}},
        {4, {"/d.pptx", "/e.docx", "/b.docx", "/c.xlsx"}},
        {0, {}},
    };
    for (const auto& [limit, expected] : cases) {
        auto list = list_recent_documents(db, limit);
        ASSERT_TRUE(list.has_value());
        std::vector<std::string> paths;
        for (const auto& doc : *list) paths.push_back(doc.caminho);
        EXPECT_EQ(paths, expected) << "limit " << limit;
    }
}

TEST(RecentDocuments, ClearKeepsPinnedAndRemoveTakesRevisionsAlong) {
    sqlite::Connection db = migrated_database();
    std::vector<std::int64_t> ids;
    for (const char* path : {"/1.docx", "/2.docx", "/3.docx", "/4.docx", "/5.docx", "/6.docx", "/7.docx"}) {
        ids.push_back(*touch_recent_document(db, path, RecentDocumentKind::Docx));
    }
    ASSERT_TRUE(pin_recent_document(db, ids[0]));
    ASSERT_TRUE(pin_recent_document(db, ids[1]));
    ASSERT_TRUE(pin_recent_document(db, ids[2]));
    ASSERT_TRUE(unpin_recent_document(db, ids[2]));
    ASSERT_TRUE(pin_recent_document(db, 9999)) << "a missing id is no error";
    ASSERT_TRUE(db.execute("INSERT INTO revisoes (documento_id, tipo, autor, texto) VALUES (?1, 'insert', 'Ana', 'x')",
                           ids[0]));

    EXPECT_EQ(*clear_unpinned_recent_documents(db), 5u);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM documentos_recentes WHERE pinned = 1"), 2);
    ASSERT_TRUE(remove_recent_document(db, "/1.docx"));
    ASSERT_TRUE(remove_recent_document(db, "/nao-existe.docx"));
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM documentos_recentes"), 1);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM revisoes"), 0);
}

// The hook is process-wide and can be filled once, so one test covers its whole life.
TEST(RecentDocuments, HookHearsOfSuccessfulTouchesOnly) {
    static std::mutex mutex;
    static std::vector<std::string> heard;
    set_recent_document_hook([](std::string_view path) {
        std::lock_guard lock(mutex);
        heard.emplace_back(path);
    });
    set_recent_document_hook([](std::string_view) { ADD_FAILURE() << "the second hook must not be kept"; });

    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(touch_recent_document(db, "/gancho/a.pptx", RecentDocumentKind::Pptx));
    ASSERT_TRUE(db.execute_batch("DROP TABLE revisoes; DROP TABLE documentos_recentes;"));
    EXPECT_FALSE(touch_recent_document(db, "/gancho/b.pptx", RecentDocumentKind::Pptx).has_value());
    auto& log = testing::LogCapture::instance();
    register_recent_document(db, "/gancho/c.pptx", RecentDocumentKind::Pptx);  // logs, does not fail
    EXPECT_NE(log.text().find(" WARN ondrel_storage: falha ao registrar o documento nos recentes — a operação segue, "
                              "o arquivo está íntegro error=\"erro de consulta SQL: no such table: documentos_recentes\" "
                              "path=/gancho/c.pptx\n"),
              std::string::npos)
        << log.text();

    std::lock_guard lock(mutex);
    std::vector<std::string> mine;
    for (const auto& path : heard) {
        if (path.starts_with("/gancho/")) mine.push_back(path);
    }
    EXPECT_EQ(mine, std::vector<std::string>{"/gancho/a.pptx"});
}

}  // namespace
}  // namespace ondrel::storage

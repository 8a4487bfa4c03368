// Whole-mailbox work on a real cache: exporting a folder to an mbox file (pages, the file left
// intact on failure), storing a body and finding its words, and the line ends an import sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <string>

#include "core/time/clock.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/mbox.hpp"
#include "storage/mail_cache.hpp"
#include "storage/mail_search.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

constexpr const char* kBoxAccount = "caixa@exemplo.test";

storage::CachedMessageRow box_row(std::uint32_t uid, std::string date, std::string subject) {
    storage::CachedMessageRow row;
    row.account_email = kBoxAccount;
    row.folder = "INBOX";
    row.uid = uid;
    row.uidvalidity = 3;
    row.subject = std::move(subject);
    row.from_addr = "Remetente <r@exemplo.test>";
    row.date_iso = std::move(date);
    row.snippet = "prévia " + std::to_string(uid);
    row.fetched_at = "2026-01-01T00:00:00Z";
    return row;
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MailboxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("mailbox-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }
    void cache(const storage::CachedMessageRow& row) {
        auto guard = db_.lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE(storage::upsert_email_message(**guard, row));
    }

    std::filesystem::path dir_;
    storage::DbState db_{storage::testing::migrated_database()};
    time::ManualClock clock_{time::UtcTime{1'765'000'000, 0}};
};

TEST_F(MailboxFiles, ExportWritesNewestFirstWithBodiesOrPreviews) {
    cache(box_row(1, "2025-01-01T10:00:00Z", "Antiga"));
    auto listed = box_row(2, "2025-06-01T10:00:00Z", "Nova");
    listed.to_addrs = R"(["a@x.test","B <b@y.test>"])";  // as the sync caches address lists
    listed.cc_addrs = "c@z.test";
    cache(listed);
    cache(box_row(3, "", "Sem data"));
    ASSERT_TRUE(index_body_locked(db_, kBoxAccount, "INBOX", 1, "corpo inteiro\nFrom linha", clock_));
    const auto path = dir_ / "saida.mbox";
    auto written = export_folder_mbox(db_, kBoxAccount, "INBOX", path);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, 3u);
    auto entries = split_mbox(read_whole(path));
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_NE((*entries)[0].bytes.find("X-Ondrel-UID: 2\n"), std::string::npos);
    EXPECT_NE((*entries)[0].bytes.find("\n\nprévia 2\n"), std::string::npos);
    EXPECT_NE((*entries)[0].bytes.find("\nTo: a@x.test, B <b@y.test>\nCc: c@z.test\n"), std::string::npos)
        << (*entries)[0].bytes;
    EXPECT_NE((*entries)[1].bytes.find("X-Ondrel-UID: 1\n"), std::string::npos);
    EXPECT_NE((*entries)[1].bytes.find("\n\ncorpo inteiro\nFrom linha\n"), std::string::npos);
    EXPECT_NE((*entries)[2].bytes.find("X-Ondrel-UID: 3\n"), std::string::npos);
    // Nothing of the temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

    // Another account's folder of the same name is not this one's.
    auto other = export_folder_mbox(db_, "outra@exemplo.test", "INBOX", dir_ / "vazio.mbox");
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, 0u);
    EXPECT_EQ(read_whole(dir_ / "vazio.mbox"), "");
}

TEST_F(MailboxFiles, ExportCrossesPagesWithoutLosingOrRepeatingRows) {
    {
        auto guard = db_.lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->execute("BEGIN"));
        for (std::uint32_t uid = 1; uid <= kExportPageRows + 5; ++uid) {
            ASSERT_TRUE(storage::upsert_email_message(**guard, box_row(uid, "2025-01-01T00:00:00Z", "m")));
        }
        ASSERT_TRUE((*guard)->execute("COMMIT"));
    }
    const auto path = dir_ / "grande.mbox";
    auto written = export_folder_mbox(db_, kBoxAccount, "INBOX", path);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, kExportPageRows + 5);
    auto entries = split_mbox(read_whole(path));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), kExportPageRows + 5);
    // Same date throughout: highest UID first, every UID once.
    EXPECT_NE(entries->front().bytes.find("X-Ondrel-UID: " + std::to_string(kExportPageRows + 5) + "\n"),
              std::string::npos);
    EXPECT_NE(entries->back().bytes.find("X-Ondrel-UID: 1\n"), std::string::npos);
}

TEST_F(MailboxFiles, ExportRefusalsLeaveTheOldFile) {
    cache(box_row(1, "2025-01-01T10:00:00Z", "Uma"));
    struct Case {
        std::string account;
        std::string folder;
        std::filesystem::path path;
        std::string error;
    } cases[] = {
        {"  ", "INBOX", dir_ / "a.mbox", "conta de email vazia"},
        {kBoxAccount, " \t", dir_ / "a.mbox", "nome de pasta vazio"},
        {kBoxAccount, "INBOX", "", "caminho de arquivo vazio"},
    };
    for (const Case& c : cases) {
        auto refused = export_folder_mbox(db_, c.account, c.folder, c.path);
        ASSERT_FALSE(refused) << c.error;
        EXPECT_EQ(refused.error(), c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.mbox"));

    // A folder the user cannot write to: the error names the file, and the old file stays whole.
    const auto locked = dir_ / "trancada";
    std::filesystem::create_directories(locked);
    { std::ofstream(locked / "velho.mbox") << "conteúdo antigo"; }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        auto failed = export_folder_mbox(db_, kBoxAccount, "INBOX", locked / "velho.mbox");
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().starts_with("escrever arquivo MBOX: ")) << failed.error();
        EXPECT_EQ(read_whole(locked / "velho.mbox"), "conteúdo antigo");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(MailboxFiles, IndexedBodyWordsAreFound) {
    cache(box_row(5, "2025-01-01T10:00:00Z", "Assunto comum"));
    auto missing = index_body_locked(db_, kBoxAccount, "INBOX", 6, "x", clock_);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "mensagem (account=caixa@exemplo.test, folder=INBOX, uid=6) não está no cache — sync primeiro");

    auto before = search_cached_messages(db_, kBoxAccount, "relatorio trimestral");
    ASSERT_TRUE(before) << before.error();
    EXPECT_TRUE(before->empty());
    ASSERT_TRUE(index_body_locked(db_, kBoxAccount, "INBOX", 5, "Segue o Relatório Trimestral anexo.", clock_));
    auto hits = search_cached_messages(db_, kBoxAccount, "relatorio trimestral");
    ASSERT_TRUE(hits) << hits.error();
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0].uid, 5u);
    EXPECT_NE((*hits)[0].snippet_excerpt.find("<mark>Relatório Trimestral</mark>"), std::string::npos)
        << (*hits)[0].snippet_excerpt;
    const std::string json = search_hits_json(*hits);
    EXPECT_TRUE(json.starts_with(R"([{"uid":5,"folder":"INBOX","subject":"Assunto comum","from_addr":)")) << json;

    // Storing again replaces the text: the old words are gone from the index.
    ASSERT_TRUE(index_body_locked(db_, kBoxAccount, "INBOX", 5, "outro texto", clock_));
    auto replaced = search_cached_messages(db_, kBoxAccount, "trimestral");
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->empty());

    // What a user types is searched as words, never as index syntax; another account sees nothing.
    for (const std::string query : {"\"outro", "outro OR texto", "outr*", "NEAR(outro texto)", "body_text:outro"}) {
        auto searched = search_cached_messages(db_, kBoxAccount, query);
        EXPECT_TRUE(searched) << query << ": " << searched.error();
    }
    auto foreign = search_cached_messages(db_, "CAIXA@exemplo.test", "outro texto");
    ASSERT_TRUE(foreign);
    EXPECT_TRUE(foreign->empty());
}

TEST_F(MailboxFiles, ABodyFillsOnlyAMissingPreview) {
    auto without = box_row(8, "2025-01-01T10:00:00Z", "Sem prévia");
    without.snippet.reset();
    cache(without);
    cache(box_row(9, "2025-01-01T10:00:00Z", "Com prévia"));
    ASSERT_TRUE(index_body_locked(db_, kBoxAccount, "INBOX", 8, "  Bom   dia,\n\n\tequipe ", clock_));
    ASSERT_TRUE(index_body_locked(db_, kBoxAccount, "INBOX", 9, "outro corpo", clock_));
    // A later folder pass brings the summary again, without a preview: the one stored stays.
    cache(without);
    auto guard = db_.lock();
    ASSERT_TRUE(guard);
    auto rows = storage::list_folder_messages(**guard, kBoxAccount, "INBOX", 10, 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    for (const auto& row : *rows) {
        EXPECT_EQ(row.snippet, row.uid == 8 ? "Bom dia, equipe" : "prévia 9") << row.uid;
    }
}

// HTML beyond 1 MiB is cut, never inside a character; the text is stored whole.
TEST_F(MailboxFiles, StoredHtmlIsCutAtOneMebibyteOnACharacterBoundary) {
    cache(box_row(4, "2025-01-01T10:00:00Z", "Grande"));
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string what;
        std::optional<std::string> html;
        std::optional<std::string> stored;
    } cases[] = {
        {"exactly the limit", std::string(kMaxStoredHtmlBytes, 'a'), std::string(kMaxStoredHtmlBytes, 'a')},
        {"one byte over, splitting a character", std::string(kMaxStoredHtmlBytes - 2, 'a') + euro,
         std::string(kMaxStoredHtmlBytes - 2, 'a')},
        {"one byte over, ASCII", std::string(kMaxStoredHtmlBytes + 1, 'b'), std::string(kMaxStoredHtmlBytes, 'b')},
        {"none over an earlier one", std::nullopt, std::nullopt},
    };
    const std::string text(2 * kMaxStoredHtmlBytes, 't');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto guard = db_.lock();
        ASSERT_TRUE(guard);
        const auto html = c.html ? std::optional<std::string_view>(*c.html) : std::nullopt;
        auto stored = index_message_body(**guard, kBoxAccount, "INBOX", 4, text, html, "2026-01-01T00:00:00Z");
        ASSERT_TRUE(stored) << stored.error().message();
        EXPECT_TRUE(*stored);
        auto body = storage::get_message_body(**guard, kBoxAccount, "INBOX", 3, 4);
        ASSERT_TRUE(body && *body);
        EXPECT_EQ((*body)->body_text.size(), text.size());
        EXPECT_EQ((*body)->body_html, c.stored);
    }
    auto guard = db_.lock();
    ASSERT_TRUE(guard);
    auto absent = index_message_body(**guard, kBoxAccount, "INBOX", 40, "x", std::nullopt, "2026-01-01T00:00:00Z");
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
}

TEST(MailboxImport, PreviewOfABody) {
    const std::string long_text = std::string(150, 'a') + "   " + std::string(100, 'b');
    struct Case {
        std::string body;
        std::string preview;
    } cases[] = {
        {"", ""},
        {" \n\t ", ""},
        {"uma\r\nduas", "uma duas"},
        {std::string(250, 'x'), std::string(200, 'x')},
        {long_text, std::string(150, 'a') + " " + std::string(49, 'b')},
        {std::string(199, 'c') + " d", std::string(199, 'c')},
        {"ação " + std::string(300, 'e'), "ação " + std::string(195, 'e')},
    };
    for (const Case& c : cases) EXPECT_EQ(preview_of_body(c.body), c.preview) << c.body;
}

TEST(MailboxImport, BareLineFeedsGoAsCrlf) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"\n\r\n\r", "\r\n\r\n\r"},
        {"", ""},
        {"só\rCR", "só\rCR"},
    };
    for (const Case& c : cases) EXPECT_EQ(with_crlf_line_ends(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ondrel::mail

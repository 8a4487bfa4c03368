// Folder synchronisation and the single-message operations against real Dovecot servers: one with
// its usual capabilities and one that does not announce MOVE. Passwords come from a private Secret
// Service, state on the server is checked with doveadm, the cache is a real migrated database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/tests/interop/zip_tools.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/text/ascii.hpp"
#include "mail/credentials.hpp"
#include "mail/draft_upload.hpp"
#include "mail/folder_sync.hpp"
#include "mail/imap/connection.hpp"
#include "mail/message_commands.hpp"
#include "mail/message_operations.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/base64.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSyncUser = "sincronia@exemplo.test";
constexpr const char* kOpsUser = "operacoes@exemplo.test";
constexpr const char* kNoMoveUser = "semmove@exemplo.test";
constexpr const char* kOpsPassword = "segredo-ops";
constexpr const char* kSuite = "MessageOperations";

struct OpsPeers {
    std::filesystem::path folder;
    testing_support::SecretServiceSession keyring;
    testing_support::TestPki pki;
    testing_support::DovecotServer dovecot;
    testing_support::DovecotServer no_move;  // imap_capability without MOVE
    std::string error;
};
OpsPeers* ops_peers = nullptr;

AccountConfig ops_account(const std::string& email, bool without_move = false) {
    return testing_support::dovecot_account(email, without_move ? ops_peers->no_move.port() : ops_peers->dovecot.port());
}

// An account whose server would refuse any connection: what fails with it never connected.
AccountConfig unreachable_account() {
    AccountConfig a = ops_account(kOpsUser);
    a.imap_port = 1;
    return a;
}

ConnectSettings ops_settings() { return testing_support::dovecot_settings(ops_peers->pki); }

std::string simple_message(const std::string& to, int n) { return testing_support::numbered_message(n, to); }

std::string binary_bytes() {
    std::string out;
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 256; ++b) out.push_back(static_cast<char>(b));
    }
    return out;
}
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const std::string kNoteText = "Ol\xC3\xA1, mundo = 100%\r\n" + std::string(100, 'x') + "\r\nfim\r\n";

std::string base64_lines(const std::string& bytes) {
    const std::string flat = platform::base64_encode(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    std::string out;
    for (std::size_t i = 0; i < flat.size(); i += 76) out += flat.substr(i, 76) + "\r\n";
    return out;
}

// Inline picture (1.2), a base64 attachment (2) and a quoted-printable one (3).
std::string message_with_attachments() {
    const std::string note_qp = "Ol=C3=A1, mundo =3D 100%\r\n" + std::string(70, 'x') + "=\r\n" + std::string(30, 'x') + "\r\nfim\r\n";
    return "From: Remetente <r@exemplo.test>\r\nTo: operacoes@exemplo.test\r\nCc: Copia <c@exemplo.test>\r\n"
           "Subject: Com anexos\r\nDate: Tue, 1 Jul 2025 10:00:00 -0300\r\nMessage-ID: <anexos@exemplo.test>\r\n"
           "In-Reply-To: <pai@exemplo.test>\r\nReferences: <avo@exemplo.test> <pai@exemplo.test>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\n"
           "--MIX\r\nContent-Type: multipart/related; boundary=\"REL\"\r\n\r\n"
           "--REL\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Veja <img src=\"cid:logo@x\"></p>\r\n"
           "--REL\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <logo@x>\r\n\r\n" +
           base64_lines(kPng) +
           "--REL--\r\n\r\n"
           "--MIX\r\nContent-Type: application/octet-stream; name=\"dados.bin\"\r\n"
           "Content-Disposition: attachment; filename=\"dados.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           base64_lines(binary_bytes()) +
           "--MIX\r\nContent-Type: text/plain; charset=utf-8; name=\"nota.txt\"\r\n"
           "Content-Disposition: attachment; filename=\"nota.txt\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
           note_qp + "\r\n--MIX--\r\n";
}

std::string fill(const AccountConfig& account, const std::string& password, const std::vector<std::string>& messages,
                 const std::vector<std::string>& folders) {
    return testing_support::fill_mailbox(account, password, ops_settings(), messages, folders);
}

// Peers only for a run that selects this file's tests: every test process of the executable
// would otherwise start two more servers.
bool suite_selected() {
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        if (std::string_view(suite->name()) == kSuite && suite->test_to_run_count() > 0) return true;
    }
    return false;
}

class OpsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!suite_selected()) return;
        ops_peers = new OpsPeers();
        auto& p = *ops_peers;
        p.folder = testing_support::make_temp_dir("ondrel-dovecot-ops");
        // Each server's own folder lies below this one, and Dovecot's unprivileged processes
        // must pass through it to reach theirs.
        ::chmod(p.folder.c_str(), 0755);
        if (p.error = p.keyring.start(); !p.error.empty()) return;
        if (p.error = p.pki.make(p.folder); !p.error.empty()) return;
        const std::vector<testing_support::DovecotUser> users = {
            {kSyncUser, kOpsPassword}, {kOpsUser, kOpsPassword}, {kNoMoveUser, kOpsPassword}};
        if (p.error = p.dovecot.start(p.folder / "principal", p.pki, users); !p.error.empty()) return;
        p.error = p.no_move.start(p.folder / "sem-move", p.pki, users,
                                  "protocol imap {\n  imap_capability = IMAP4rev1 LITERAL+ UIDPLUS IDLE\n}\n");
        if (!p.error.empty()) return;
        for (const char* user : {kSyncUser, kOpsUser, kNoMoveUser}) {
            if (auto stored = store_mail_password(user, SecretText(std::string(kOpsPassword))); !stored) {
                p.error = stored.error().message();
                return;
            }
        }
        std::vector<std::string> inbox;
        for (int n = 1; n <= 150; ++n) inbox.push_back(simple_message(kSyncUser, n));
        if (p.error = fill(ops_account(kSyncUser), kOpsPassword, inbox, {}); !p.error.empty()) return;
        std::vector<std::string> ops = {message_with_attachments()};
        for (int n = 2; n <= 6; ++n) ops.push_back(simple_message(kOpsUser, n));
        if (p.error = fill(ops_account(kOpsUser), kOpsPassword, ops, {"Arquivo"}); !p.error.empty()) return;
        std::vector<std::string> three;
        for (int n = 1; n <= 3; ++n) three.push_back(simple_message(kNoMoveUser, n));
        p.error = fill(ops_account(kNoMoveUser, true), kOpsPassword, three, {"Arquivo"});
    }
    void TearDown() override {
        if (ops_peers == nullptr) return;
        const auto folder = ops_peers->folder;
        delete ops_peers;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
const auto* const ops_environment = ::testing::AddGlobalTestEnvironment(new OpsEnvironment);

class MessageOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ops_peers, nullptr);
        ASSERT_EQ(ops_peers->error, "") << "os pares de teste não subiram";
    }

    // doveadm against the server that holds `user`.
    static std::string doveadm(const std::string& args, bool without_move = false) {
        const auto& server = without_move ? ops_peers->no_move : ops_peers->dovecot;
        const auto ran = testing::run("doveadm -c " + testing::sh(server.config_path()) + " " + args);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ran.output;
    }
    static std::string server_flags(const char* user, const char* folder, std::uint32_t uid, bool without_move = false) {
        return doveadm(fmt::format("fetch -u {} flags mailbox {} uid {}", user, folder, uid), without_move);
    }

    storage::DbState db{storage::testing::migrated_database()};
};

std::vector<std::uint32_t> cached_uids(storage::DbState& db, const char* account, const char* folder) {
    auto connection = db.lock();
    auto rows = storage::list_folder_messages(**connection, account, folder, 1000, 0);
    std::vector<std::uint32_t> out;
    for (const auto& row : *rows) out.push_back(row.uid);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MessageOperations, FolderSyncIsIncrementalAndStartsOverOnANewUidvalidity) {
    const AccountConfig account = ops_account(kSyncUser);
    const time::Clock& clock = time::system_clock();
    auto first = sync_inbox(db, account, "INBOX", clock, ops_settings());
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->new_count, 100u);
    EXPECT_EQ(first->total_in_db, 100u);
    EXPECT_TRUE(first->did_full_resync);
    EXPECT_EQ(first->last_seen_uid, 150u);
    const auto uids = cached_uids(db, kSyncUser, "INBOX");
    ASSERT_EQ(uids.size(), 100u);
    EXPECT_EQ(uids.front(), 51u);
    {
        auto connection = db.lock();
        auto stmt = (**connection).prepare("SELECT from_addr, date_iso, flags, read FROM email_messages WHERE uid = 150");
        ASSERT_TRUE(*stmt->step());
        EXPECT_EQ(**stmt->optional_text(0), "r150@exemplo.test");
        EXPECT_EQ(**stmt->optional_text(1), "2025-07-01T13:30:00+00:00");
        EXPECT_NE((**stmt->optional_text(2)).find(R"("\\Seen")"), std::string::npos);
        EXPECT_EQ(*stmt->int64(3), 1);
    }

    // Nothing new: the set ends in "*", so the last message comes again and the cursor stays;
    // the 50 older messages are added below the cache.
    auto second = sync_inbox(db, account, "INBOX", clock, ops_settings());
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(sync_summary_json(*second), fmt::format(R"({{"new_count":51,"total_in_db":150,"did_full_resync":false,)"
                                                      R"("uidvalidity":{},"last_seen_uid":150}})",
                                                      first->uidvalidity));
    EXPECT_EQ(cached_uids(db, kSyncUser, "INBOX").front(), 1u);

    ASSERT_EQ(fill(account, kOpsPassword, {simple_message(kSyncUser, 151), simple_message(kSyncUser, 152)}, {}), "");
    auto third = sync_inbox(db, account, "INBOX", clock, ops_settings());
    ASSERT_TRUE(third) << third.error();
    EXPECT_EQ(third->new_count, 2u);
    EXPECT_EQ(third->total_in_db, 152u);
    EXPECT_EQ(third->last_seen_uid, 152u);

    doveadm(fmt::format("mailbox update -u {} --uid-validity {} INBOX", kSyncUser, first->uidvalidity + 1000));
    auto fourth = sync_inbox(db, account, "INBOX", clock, ops_settings());
    ASSERT_TRUE(fourth) << fourth.error();
    EXPECT_TRUE(fourth->did_full_resync);
    EXPECT_EQ(fourth->uidvalidity, first->uidvalidity + 1000);
    EXPECT_EQ(fourth->new_count, 152u);
    EXPECT_EQ(fourth->total_in_db, 152u);
    EXPECT_EQ(fourth->last_seen_uid, 152u);
}

TEST_F(MessageOperations, FolderSyncFailuresWriteNothing) {
    auto missing = sync_inbox(db, ops_account(kSyncUser), "Nada", time::system_clock(), ops_settings());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("falha IMAP no sync: falha IMAP: no response: ")) << missing.error();
    auto stranger = sync_inbox(db, ops_account("ninguem@exemplo.test"), "INBOX", time::system_clock(), ops_settings());
    ASSERT_FALSE(stranger);
    EXPECT_EQ(stranger.error(), "falha IMAP no sync: falha IMAP: io: nenhuma senha salva no keychain pra esta conta");
    auto connection = db.lock();
    EXPECT_EQ(*storage::get_imap_sync_state(**connection, kSyncUser, "Nada"), std::nullopt);
    EXPECT_EQ(*storage::count_folder_messages(**connection, "ninguem@exemplo.test", "INBOX"), 0);
}

TEST_F(MessageOperations, FlagsReachTheServerAndTheCache) {
    const AccountConfig account = ops_account(kOpsUser);
    ASSERT_TRUE(sync_inbox(db, account, "INBOX", time::system_clock(), ops_settings()));
    // The read state and which of \Seen and \Flagged the cached flags hold (\Recent comes and goes).
    auto cached = [&](std::uint32_t uid) {
        auto connection = db.lock();
        auto stmt = (**connection).prepare("SELECT read, flags FROM email_messages WHERE uid = ?1");
        EXPECT_TRUE(stmt->bind_all(uid));
        EXPECT_TRUE(*stmt->step());
        const std::string flags = **stmt->optional_text(1);
        std::string out = std::to_string(*stmt->int64(0));
        for (const char* flag : {"Seen", "Flagged"}) {
            if (flags.find(std::string("\"\\\\") + flag + "\"") != std::string::npos) out += std::string(" ") + flag;
        }
        return out;
    };
    EXPECT_EQ(cached(6), "1 Seen");  // stored read on the server
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "seen", "remove", ops_settings()));
    EXPECT_EQ(server_flags(kOpsUser, "INBOX", 6).find("\\Seen"), std::string::npos);
    EXPECT_EQ(cached(6), "0");
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "SEEN", "Add", ops_settings()));
    EXPECT_NE(server_flags(kOpsUser, "INBOX", 6).find("\\Seen"), std::string::npos);
    EXPECT_EQ(cached(6), "1 Seen");
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "flagged", "add", ops_settings()));
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "deleted", "add", ops_settings()));
    const std::string all = server_flags(kOpsUser, "INBOX", 6);
    EXPECT_NE(all.find("\\Flagged"), std::string::npos) << all;
    EXPECT_NE(all.find("\\Deleted"), std::string::npos) << all;  // marked, not expunged
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "deleted", "remove", ops_settings()));
    ASSERT_TRUE(change_message_flag(db, account, "INBOX", 6, "seen", "remove", ops_settings()));
    EXPECT_EQ(server_flags(kOpsUser, "INBOX", 6).find("\\Seen"), std::string::npos);
    EXPECT_EQ(cached(6), "0");
    // A UID the folder does not hold is no error.
    EXPECT_TRUE(change_message_flag(db, account, "INBOX", 999, "seen", "add", ops_settings()));

    // The next synchronisation agrees with the server (an incremental pass fetches the last
    // message again, and only that one).
    ASSERT_TRUE(sync_inbox(db, ops_account(kOpsUser), "INBOX", time::system_clock(), ops_settings()));
    EXPECT_EQ(cached(6), "0 Flagged");

    const std::tuple<const char*, const char*, const char*> refused[] = {
        {"answered", "add", "flag desconhecida: answered (use seen/flagged/deleted)"},
        {" seen", "add", "flag desconhecida:  seen (use seen/flagged/deleted)"},
        {"seen", "toggle", "op desconhecida: toggle (use add/remove)"},
        {"x", "y", "flag desconhecida: x (use seen/flagged/deleted)"},
    };
    for (const auto& [flag, op, text] : refused) {
        EXPECT_EQ(change_message_flag(db, unreachable_account(), "INBOX", 5, flag, op, ops_settings()).error(), text);
    }
}

TEST_F(MessageOperations, MovesWithMoveAndWithoutIt) {
    const AccountConfig account = ops_account(kOpsUser);
    ASSERT_TRUE(sync_inbox(db, account, "INBOX", time::system_clock(), ops_settings()));
    ASSERT_TRUE(move_cached_message(db, account, "INBOX", 3, "Arquivo", ops_settings()));
    EXPECT_EQ(doveadm(fmt::format("search -u {} mailbox INBOX uid 3", kOpsUser)), "");
    EXPECT_NE(doveadm(fmt::format("fetch -u {} hdr.subject mailbox Arquivo all", kOpsUser)).find("Mensagem 3"),
              std::string::npos);
    const auto left = cached_uids(db, kOpsUser, "INBOX");
    EXPECT_EQ(std::count(left.begin(), left.end(), 3u), 0);

    EXPECT_EQ(move_cached_message(db, account, "INBOX", 4, "NaoExiste", ops_settings()).error(),
              "pasta destino não encontrada");
    EXPECT_EQ(doveadm(fmt::format("mailbox list -u {}", kOpsUser)).find("NaoExiste"), std::string::npos);
    EXPECT_NE(doveadm(fmt::format("search -u {} mailbox INBOX uid 4", kOpsUser)), "");
    EXPECT_EQ(move_cached_message(db, ops_account("ninguem@exemplo.test"), "INBOX", 4, "Arquivo", ops_settings()).error(),
              "senha não encontrada no keychain para ninguem@exemplo.test");

    // Without MOVE: copy, mark, expunge only that UID. A message the user had marked deleted stays.
    const AccountConfig plain = ops_account(kNoMoveUser, true);
    ASSERT_TRUE(change_message_flag(db, plain, "INBOX", 2, "deleted", "add", ops_settings()));
    auto moved = move_cached_message(db, plain, "INBOX", 1, "Arquivo", ops_settings());
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(doveadm(fmt::format("search -u {} mailbox INBOX uid 1", kNoMoveUser), true), "");
    EXPECT_NE(server_flags(kNoMoveUser, "INBOX", 2, true).find("\\Deleted"), std::string::npos);
    EXPECT_NE(doveadm(fmt::format("fetch -u {} hdr.subject mailbox Arquivo all", kNoMoveUser), true).find("Mensagem 1"),
              std::string::npos);
}

TEST_F(MessageOperations, AttachmentsListDownloadAndInlineImages) {
    const AccountConfig account = ops_account(kOpsUser);
    auto listed = list_message_attachments(account, "INBOX", 1, ops_settings());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 3u);
    const std::tuple<const char*, const char*, const char*, std::string> expected[] = {
        {"parte_1_2.png", "image/png", "1.2", kPng},
        {"dados.bin", "application/octet-stream", "2", binary_bytes()},
        {"nota.txt", "text/plain", "3", kNoteText},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [name, type, part, bytes] = expected[i];
        EXPECT_EQ((*listed)[i].filename, name);
        EXPECT_EQ(text::ascii_lower((*listed)[i].mime_type), type);
        EXPECT_EQ((*listed)[i].part_id, part);
        EXPECT_GT((*listed)[i].size_bytes, 0u);
        auto downloaded = download_attachment(account, "INBOX", 1, part, ops_settings());
        ASSERT_TRUE(downloaded) << downloaded.error();
        EXPECT_EQ(*downloaded, bytes) << part;
    }
    EXPECT_EQ(list_message_attachments(account, "INBOX", 2, ops_settings())->size(), 0u);
    EXPECT_EQ(list_message_attachments(account, "INBOX", 999, ops_settings())->size(), 0u);
    EXPECT_EQ(download_attachment(account, "INBOX", 999, "2", ops_settings()), std::string());
    EXPECT_EQ(download_attachment(account, "INBOX", 1, "2\r\nA1 LOGOUT", ops_settings()).error(),
              "falha IMAP: validate: número de parte com quebra de linha");

    auto image = cid_image_json(account, "INBOX", 1, " <LOGO@X> ", ops_settings());
    ASSERT_TRUE(image) << image.error();
    EXPECT_TRUE(image->starts_with(R"({"mime_type":"image/png","bytes":[137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82]})"))
        << *image;
    EXPECT_EQ(cid_image_json(account, "INBOX", 1, "cid:logo@x", ops_settings()), std::string("null"));
    EXPECT_EQ(cid_image_json(account, "INBOX", 999, "logo@x", ops_settings()), std::string("null"));

    // A refused APPEND says why.
    auto appended = append_message(account, SecretText(std::string(kOpsPassword)), "NaoExiste",
                                   simple_message(kOpsUser, 9), ops_settings());
    ASSERT_FALSE(appended);
    const std::string why = appended.error().message();
    EXPECT_TRUE(why.starts_with("falha IMAP: could not append mail to mailbox: ")) << why;
    EXPECT_NE(why.find("TRYCREATE"), std::string::npos) << why;
}

TEST_F(MessageOperations, OpeningAMessageFillsOnlyEmptyThreadColumns) {
    const AccountConfig account = ops_account(kOpsUser);
    ASSERT_TRUE(sync_inbox(db, account, "INBOX", time::system_clock(), ops_settings()));
    {
        auto connection = db.lock();
        ASSERT_TRUE((**connection).execute_batch(
            "UPDATE email_messages SET message_id = '<antigo@x>', in_reply_to = NULL WHERE uid = 1"));
    }
    auto body = open_message(db, account, "INBOX", 1, ops_settings());
    ASSERT_TRUE(body) << body.error();
    EXPECT_NE(body->find(R"("to":["operacoes@exemplo.test"],"cc":["c@exemplo.test"])"), std::string::npos) << *body;
    EXPECT_NE(body->find(R"("html":"<p>Veja)"), std::string::npos) << *body;
    auto connection = db.lock();
    auto stmt = (**connection).prepare("SELECT message_id, in_reply_to, msg_references FROM email_messages WHERE uid = 1");
    ASSERT_TRUE(*stmt->step());
    EXPECT_EQ(**stmt->optional_text(0), "<antigo@x>");
    EXPECT_EQ(**stmt->optional_text(1), "<pai@exemplo.test>");
    EXPECT_EQ(**stmt->optional_text(2), "<avo@exemplo.test> <pai@exemplo.test>");
}

TEST_F(MessageOperations, OpeningAnAttachmentWritesAPrivateFileAndHandsItOver) {
    const AccountConfig account = ops_account(kOpsUser);
    testing::TempDir data;
    std::vector<std::filesystem::path> opened;
    const platform::OpenFile opener = [&](const std::filesystem::path& p) -> std::expected<void, std::string> {
        opened.push_back(p);
        return {};
    };
    const auto folder = data.path() / "attachments-tmp";
    auto open = [&](std::uint32_t uid, const char* part, const char* name) {
        return open_attachment(account, {"INBOX", uid, part, name}, data.path(), opener, ops_settings());
    };

    const std::tuple<std::uint32_t, const char*, const char*, const char*, std::string> written[] = {
        {1, "2", "../../dados.dat", "dados.dat", binary_bytes()},
        {1, "3", "fatura.pdf.exe", "fatura.pdf.exe.txt", kNoteText},
        {1, "3", "Atalho.desktop", "Atalho.desktop.txt", kNoteText},
        {999, "2", "vazio.pdf", "vazio.pdf", ""},
    };
    for (const auto& [uid, part, name, stored, bytes] : written) {
        auto path = open(uid, part, name);
        ASSERT_TRUE(path) << path.error();
        EXPECT_EQ(*path, folder / stored);
        EXPECT_EQ(testing::read_file(*path), bytes) << name;
        struct stat st {};
        ASSERT_EQ(::stat(path->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), *path);
    }

    // An older copy with a wider mode is narrowed; a planted link is not followed.
    std::filesystem::permissions(folder / "dados.dat", std::filesystem::perms(0644));
    ASSERT_TRUE(open(1, "2", "dados.dat"));
    struct stat st {};
    ASSERT_EQ(::stat((folder / "dados.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    testing::write_file(data.path() / "alvo", "intocado");
    std::filesystem::create_symlink(data.path() / "alvo", folder / "link.pdf");
    const std::size_t opens = opened.size();
    auto through_link = open(1, "2", "link.pdf");
    ASSERT_FALSE(through_link);
    EXPECT_TRUE(through_link.error().starts_with("gravar anexo temporário: ")) << through_link.error();
    EXPECT_EQ(testing::read_file(data.path() / "alvo"), "intocado");
    EXPECT_EQ(opened.size(), opens);

    const platform::OpenFile failing = [](const std::filesystem::path&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("nenhum aplicativo"));
    };
    EXPECT_EQ(open_attachment(account, {"INBOX", 1, "2", "outro.dat"}, data.path(), failing, ops_settings()).error(),
              "abrir anexo com app padrão: nenhum aplicativo");
    EXPECT_TRUE(std::filesystem::exists(folder / "outro.dat"));
    EXPECT_EQ(open_attachment(account, {"INBOX", 1, "2", "x.dat"}, std::nullopt, opener, ops_settings()).error(),
              "pasta de dados do app não registrada");
    for (const char* bad : {"2]", "1 2", "a", "", "1..2", ".1"}) {
        EXPECT_EQ(open_attachment(unreachable_account(), {"INBOX", 1, bad, "x.dat"}, data.path(), opener, ops_settings()).error(),
                  fmt::format("partId inválido: '{}' (esperado números separados por ponto)", bad));
    }
    EXPECT_EQ(open_attachment(ops_account("ninguem@exemplo.test"), {"INBOX", 1, "2", "x.dat"}, data.path(), opener,
                              ops_settings())
                  .error(),
              "nenhuma senha salva pra 'ninguem@exemplo.test' — salve antes de abrir anexos");
}

// A draft copied to the server: into "Drafts" unless a folder is named, addressed to the account
// when it has no To, its Bcc kept (the user's copy), one more copy per upload.
TEST_F(MessageOperations, DraftUploadAppendsTheUsersCopy) {
    doveadm(fmt::format("mailbox create -u {} Drafts", kOpsUser));
    AccountConfig account = ops_account(kOpsUser);
    account.display_name = "Operações";
    storage::MailDraftRow draft;
    draft.to_addrs = " , ";
    draft.bcc_addrs = "oculto@exemplo.test";
    draft.subject = "Rascunho guardado";
    draft.body_text = "texto do rascunho";
    draft.attachments_json = R"([{"filename":"a.pdf","mime_type":"application/pdf","bytes":[1]}])";
    ASSERT_TRUE(upload_draft(account, draft, std::nullopt, load_mail_password, ops_settings()));
    ASSERT_TRUE(upload_draft(account, draft, std::nullopt, load_mail_password, ops_settings()));
    EXPECT_NE(doveadm(fmt::format("mailbox status -u {} messages Drafts", kOpsUser)).find("messages=2"), std::string::npos)
        << "each upload is one more copy";
    const std::string stored = doveadm(fmt::format("fetch -u {} text mailbox Drafts uid 1", kOpsUser));
    EXPECT_NE(stored.find("To: operacoes@exemplo.test"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Bcc: oculto@exemplo.test"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Subject: Rascunho guardado"), std::string::npos) << stored;
    EXPECT_NE(stored.find("From: =?"), std::string::npos) << stored << "the display name, encoded, in From";
    EXPECT_EQ(stored.find("a.pdf"), std::string::npos) << "attachments stay local";

    ASSERT_TRUE(upload_draft(account, draft, std::string("Arquivo"), load_mail_password, ops_settings()));
    EXPECT_NE(doveadm(fmt::format("search -u {} mailbox Arquivo subject Rascunho", kOpsUser)).size(), 0u);
    auto missing = upload_draft(account, draft, std::string("NaoExiste"), load_mail_password, ops_settings());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("TRYCREATE"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace ondrel::mail

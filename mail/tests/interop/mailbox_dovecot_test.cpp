// Whole mailboxes against a real Dovecot: an mbox file imported into a folder (checked with
// doveadm), refusals that append nothing, and a folder exported from the cache, imported into
// another folder and exported again to the same file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/interop/zip_tools.hpp"
#include "core/tests/temp_dir.hpp"
#include "mail/credentials.hpp"
#include "mail/folder_sync.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/mbox.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

constexpr const char* kBoxUser = "caixas@exemplo.test";
constexpr const char* kBoxPassword = "segredo-caixas";
constexpr const char* kBoxSuite = "MailboxDovecot";

struct BoxPeers {
    std::filesystem::path folder;
    testing_support::SecretServiceSession keyring;
    testing_support::TestPki pki;
    testing_support::DovecotServer dovecot;
    std::string error;
};
BoxPeers* box_peers = nullptr;

AccountConfig box_account() { return testing_support::dovecot_account(kBoxUser, box_peers->dovecot.port()); }
ConnectSettings box_settings() { return testing_support::dovecot_settings(box_peers->pki); }
SecretText box_password() { return SecretText(std::string(kBoxPassword)); }

class BoxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!testing_support::suite_selected(kBoxSuite)) return;
        box_peers = new BoxPeers();
        auto& p = *box_peers;
        p.folder = testing_support::make_temp_dir("ondrel-dovecot-caixas");
        ::chmod(p.folder.c_str(), 0755);
        if (p.error = p.keyring.start(); !p.error.empty()) return;
        if (p.error = p.pki.make(p.folder); !p.error.empty()) return;
        if (p.error = p.dovecot.start(p.folder / "servidor", p.pki, {{kBoxUser, kBoxPassword}}); !p.error.empty()) return;
        if (auto stored = store_mail_password(kBoxUser, box_password()); !stored) {
            p.error = stored.error().message();
            return;
        }
        p.error = testing_support::fill_mailbox(box_account(), kBoxPassword, box_settings(), {},
                                                {"Importadas", "Copia", "Recusa", "Grande", "Parcial"});
    }
    void TearDown() override {
        if (box_peers == nullptr) return;
        const auto folder = box_peers->folder;
        delete box_peers;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
const auto* const box_environment = ::testing::AddGlobalTestEnvironment(new BoxEnvironment);

std::string read_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MailboxDovecot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(box_peers, nullptr);
        ASSERT_EQ(box_peers->error, "") << "os pares de teste não subiram";
    }
    static std::string doveadm(const std::string& args) {
        const auto ran = testing::run("doveadm -c " + testing::sh(box_peers->dovecot.config_path()) + " " + args);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ran.output;
    }
    static std::string message_count(const std::string& folder) {
        return doveadm(fmt::format("mailbox status -u {} messages {}", kBoxUser, folder));
    }
    std::filesystem::path write_mbox(const std::string& name, const std::string& text) {
        const auto path = box_peers->folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Syncs the folder and stores each cached message's plain text as the front end does when it
    // opens it: the text part of the message as the mbox file carried it.
    void cache_folder(const std::string& folder, const std::vector<std::string>& bodies) {
        auto synced = sync_inbox(db, box_account(), folder, time::system_clock(), box_settings());
        ASSERT_TRUE(synced) << synced.error();
        ASSERT_EQ(synced->total_in_db, bodies.size());
        for (std::uint32_t uid = 1; uid <= bodies.size(); ++uid) {
            auto indexed = index_body_locked(db, kBoxUser, folder, uid, bodies[uid - 1], time::system_clock());
            ASSERT_TRUE(indexed) << indexed.error();
        }
    }

    storage::DbState db{storage::testing::migrated_database()};
};

const std::string kSourceMbox =
    "From ana@exemplo.test Thu Mar 06 10:00:00 2025\n"
    "From: Ana <ana@exemplo.test>\nTo: caixas@exemplo.test\nSubject: =?UTF-8?B?UmVsYXTDs3Jpbw==?=\n"
    "Date: Thu, 06 Mar 2025 13:00:00 +0000\nMessage-ID: <um@exemplo.test>\n\n"
    "Primeira linha\n>From the quoted line\n>>From twice\n\n"
    "From bruno@exemplo.test Fri Mar 07 10:00:00 2025\n"
    "From: Bruno <bruno@exemplo.test>\nTo: caixas@exemplo.test\nSubject: Segunda\n"
    "Date: Fri, 07 Mar 2025 13:00:00 +0000\nMessage-ID: <dois@exemplo.test>\n\n"
    "palavra-unica-antiga no corpo\n\n"
    "From carla@exemplo.test Sat Mar 08 10:00:00 2025\n"
    "From: carla@exemplo.test\nSubject: Terceira\nDate: Sat, 08 Mar 2025 13:00:00 +0000\n\nfim\n";

TEST_F(MailboxDovecot, ImportRoundTripsThroughTheCache) {
    auto imported = import_mbox(box_account(), box_password(), write_mbox("origem.mbox", kSourceMbox), "Importadas",
                                box_settings());
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(*imported, 3u);
    EXPECT_NE(message_count("Importadas").find("messages=3"), std::string::npos);
    const std::string first = doveadm(fmt::format("fetch -u {} text mailbox Importadas uid 1", kBoxUser));
    EXPECT_NE(first.find("\nFrom the quoted line"), std::string::npos) << first;
    EXPECT_NE(first.find("\n>From twice"), std::string::npos) << first;

    const std::vector<std::string> bodies = {"Primeira linha\nFrom the quoted line\n>From twice\n",
                                             "palavra-unica-antiga no corpo\n", "fim"};
    cache_folder("Importadas", bodies);
    auto found = search_cached_messages(db, kBoxUser, "palavra-unica-antiga");
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].uid, 2u);

    const auto exported = box_peers->folder / "exportada.mbox";
    auto written = export_folder_mbox(db, kBoxUser, "Importadas", exported);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, 3u);

    auto copied = import_mbox(box_account(), box_password(), exported, "Copia", box_settings());
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(*copied, 3u);
    EXPECT_NE(message_count("Copia").find("messages=3"), std::string::npos);
    // The export is newest first, so the copy holds the messages in the other order.
    cache_folder("Copia", {bodies[2], bodies[1], bodies[0]});
    const auto again = box_peers->folder / "de-novo.mbox";
    auto rewritten = export_folder_mbox(db, kBoxUser, "Copia", again);
    ASSERT_TRUE(rewritten) << rewritten.error();
    EXPECT_EQ(*rewritten, 3u);

    // Same messages, same text, apart from where each now lives.
    auto before = split_mbox(read_file_text(exported));
    auto after = split_mbox(read_file_text(again));
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->size(), after->size());
    auto without_place = [](std::string bytes) {
        for (const char* header : {"X-Ondrel-UID: ", "X-Ondrel-Folder: "}) {
            const auto at = bytes.find(header);
            if (at != std::string::npos) bytes.erase(at, bytes.find('\n', at) + 1 - at);
        }
        const auto boundary = bytes.find("=_ondrel_");
        EXPECT_EQ(boundary, std::string::npos);  // plain text bodies only
        return bytes;
    };
    for (std::size_t i = 0; i < before->size(); ++i) {
        EXPECT_EQ(without_place((*before)[i].bytes), without_place((*after)[i].bytes)) << i;
    }
}

TEST_F(MailboxDovecot, WholeFolderReachesTheCacheInPasses) {
    constexpr int kMessages = 12'000;
    std::string mbox;
    for (int i = 1; i <= kMessages; ++i) {
        mbox += fmt::format("From r{0}@exemplo.test Tue Jul 01 10:00:00 2025\n"
                            "From: Remetente {0} <r{0}@exemplo.test>\nSubject: Mensagem {0}\n"
                            "Date: Tue, 1 Jul 2025 10:{1:02}:00 -0300\n\nCorpo {0}{2}\n\n",
                            i, i % 60, i == 1 ? " xilogravura" : "");
    }
    auto imported = import_mbox(box_account(), box_password(), write_mbox("grande.mbox", mbox), "Grande", box_settings());
    ASSERT_TRUE(imported) << imported.error();
    ASSERT_EQ(*imported, static_cast<std::uint64_t>(kMessages));

    // The first pass answers with the newest 100; each later one adds up to 5,000 older messages.
    const std::vector<std::uint64_t> totals = {100, 5'100, 10'100, 12'000, 12'000};
    for (std::size_t pass = 0; pass < totals.size(); ++pass) {
        auto synced = sync_inbox(db, box_account(), "Grande", time::system_clock(), box_settings());
        ASSERT_TRUE(synced) << synced.error();
        EXPECT_EQ(synced->total_in_db, totals[pass]) << "pass " << pass + 1;
    }
    auto found = search_cached_messages(db, kBoxUser, "xilogravura");
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].folder, "Grande");
    EXPECT_EQ((*found)[0].uid, 1u);
    auto connection = db.lock();
    ASSERT_TRUE(connection);
    EXPECT_EQ(storage::testing::count_rows(**connection, "SELECT count(*) FROM email_message_bodies "
                                                         "WHERE folder = 'Grande'"),
              kMessages);
    EXPECT_EQ(storage::testing::count_rows(**connection, "SELECT count(*) FROM email_messages WHERE folder = 'Grande' "
                                                         "AND uid = 1 AND snippet = 'Corpo 1 xilogravura'"),
              1);
}

// A refused message in the middle of a batch: those before it stay, the error names it.
TEST_F(MailboxDovecot, ARefusedMessageKeepsTheOnesBeforeIt) {
    const std::string mbox =
        "From a@b x\nSubject: um\n\nprimeira\n\nFrom a@b x\nSubject: dois\n\nsegunda\n\n"
        "From a@b x\nFrom a@b x\nSubject: quatro\n\nquarta\n";
    auto imported = import_mbox(box_account(), box_password(), write_mbox("parcial.mbox", mbox), "Parcial", box_settings());
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.error().starts_with("falha ao importar mensagem 3/4: ")) << imported.error();
    EXPECT_NE(message_count("Parcial").find("messages=2"), std::string::npos);
}

TEST_F(MailboxDovecot, RefusedImportsAppendNothing) {
    auto missing = import_mbox(box_account(), box_password(), write_mbox("dois.mbox", kSourceMbox), "NaoExiste",
                               box_settings());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "pasta destino 'NaoExiste' nao existe no servidor");
    EXPECT_EQ(doveadm(fmt::format("mailbox list -u {}", kBoxUser)).find("NaoExiste"), std::string::npos);

    struct Case {
        std::string text;
        std::string error;  // empty: answers 0
    } cases[] = {
        {"", ""},
        {"\n \r\n\t", ""},
        {"\nFrom a@b x\nX\n", std::string(kNotMboxError)},
    };
    for (const Case& c : cases) {
        auto outcome = import_mbox(box_account(), box_password(), write_mbox("caso.mbox", c.text), "Recusa", box_settings());
        if (c.error.empty()) {
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(*outcome, 0u);
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
        }
    }
    auto absent = import_mbox(box_account(), box_password(), box_peers->folder / "nao-ha.mbox", "Recusa", box_settings());
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(), "abrir arquivo MBOX: No such file or directory");
    EXPECT_NE(message_count("Recusa").find("messages=0"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::mail

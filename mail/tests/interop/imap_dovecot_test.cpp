// The IMAP connection and the mail commands against a real Dovecot, with passwords in a real
// Secret Service (gnome-keyring on a D-Bus session of the test's own).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "mail/credentials.hpp"
#include "mail/imap/connection.hpp"
#include "mail/mailbox_commands.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAna = "ana@exemplo.test";
constexpr const char* kAnaPassword = "certa\"com\\barra";
constexpr const char* kEmpty = "vazio@exemplo.test";
constexpr int kInboxSize = 150;
constexpr const char* kAccentedFolder = "Relat&APM-rios";

// One process-wide set of peers: keyring, certificates, Dovecot with its mail.
struct Peers {
    std::filesystem::path folder;
    testing_support::SecretServiceSession keyring;
    testing_support::TestPki pki;
    testing_support::DovecotServer dovecot;
    std::string error;
};
Peers* peers = nullptr;

AccountConfig account_of(const std::string& email) { return testing_support::dovecot_account(email, peers->dovecot.port()); }

ConnectSettings test_settings() { return testing_support::dovecot_settings(peers->pki); }

// 150 messages (the even ones read) and a folder named with an accent, through our own client.
std::string fill_mailbox() {
    std::vector<std::string> messages;
    for (int n = 1; n <= kInboxSize; ++n) messages.push_back(testing_support::numbered_message(n, kAna));
    return testing_support::fill_mailbox(account_of(kAna), kAnaPassword, test_settings(), messages, {kAccentedFolder});
}

class DovecotEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        peers = new Peers();
        peers->folder = testing_support::make_temp_dir("ondrel-dovecot");
        if (peers->error = peers->keyring.start(); !peers->error.empty()) return;
        if (peers->error = peers->pki.make(peers->folder); !peers->error.empty()) return;
        peers->error = peers->dovecot.start(peers->folder, peers->pki, {{kAna, kAnaPassword}, {kEmpty, "v"}});
        if (!peers->error.empty()) return;
        for (const auto& [user, password] : {std::pair{kAna, kAnaPassword}, std::pair{kEmpty, "v"}}) {
            if (auto stored = store_mail_password(user, SecretText(std::string(password))); !stored) {
                peers->error = stored.error().message();
                return;
            }
        }
        peers->error = fill_mailbox();
    }
    void TearDown() override {
        const auto folder = peers->folder;
        delete peers;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

class DovecotTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(peers->error, "") << "os pares de teste não subiram"; }
};

TEST_F(DovecotTest, LoginAndLogoutWithAPasswordNeedingEscapes) {
    auto ok = validate_credentials(account_of(kAna), SecretText(std::string(kAnaPassword)), test_settings());
    EXPECT_TRUE(ok) << ok.error().message();
    // Reached by address as well: the certificate names 127.0.0.1 too.
    AccountConfig by_address = account_of(kAna);
    by_address.imap_host = "127.0.0.1";
    auto by_ip = validate_credentials(by_address, SecretText(std::string(kAnaPassword)), test_settings());
    EXPECT_TRUE(by_ip) << by_ip.error().message();
}

TEST_F(DovecotTest, UntrustedCertificateIsATlsFailure) {
    ConnectSettings system_roots = test_settings();
    system_roots.ca_file.clear();
    auto refused = validate_credentials(account_of(kAna), SecretText(std::string(kAnaPassword)), system_roots);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().starts_with("falha de TLS: certificate verify failed: "))
        << refused.error().message();
}

TEST_F(DovecotTest, InboxListsTheNewestMessages) {
    auto listed = list_inbox(account_of(kAna), 50, test_settings());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 50u);
    for (std::size_t i = 0; i < listed->size(); ++i) {
        const MessageSummary& m = (*listed)[i];
        const int n = 101 + static_cast<int>(i);
        EXPECT_EQ(m.uid, static_cast<std::uint32_t>(n));
        EXPECT_EQ(m.subject, fmt::format("Mensagem {}", n));
        EXPECT_EQ(m.from, fmt::format("Remetente {0} <r{0}@exemplo.test>", n));
        EXPECT_EQ(m.unread, n % 2 != 0) << n;
        ASSERT_TRUE(m.date_utc);
        // 10:mm -03:00 is 13:mm UTC on 2025-07-01.
        EXPECT_EQ(m.date_utc->seconds, 1751374800 + (n % 60) * 60) << n;
    }
    auto one = list_inbox(account_of(kAna), 0, test_settings());
    ASSERT_TRUE(one) << one.error();
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front().uid, 150u);
    auto all = list_inbox(account_of(kAna), 4294967295u, test_settings());
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(all->size(), 150u);
}

TEST_F(DovecotTest, EmptyInboxListsNothing) {
    auto listed = list_inbox(account_of(kEmpty), 50, test_settings());
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(serde::to_json(*listed), "[]");
}

TEST_F(DovecotTest, FoldersShowDecodedNamesAndRawPaths) {
    auto folders = list_folders(account_of(kAna), test_settings());
    ASSERT_TRUE(folders) << folders.error();
    const std::string json = serde::to_json(*folders);
    EXPECT_NE(json.find(R"({"name":"Caixa de Entrada","path":"INBOX","messages":[],"unread_count":0})"), std::string::npos)
        << json;
    EXPECT_NE(json.find(R"({"name":"Relatórios","path":"Relat&APM-rios","messages":[],"unread_count":0})"),
              std::string::npos)
        << json;
    EXPECT_EQ(folders->size(), 2u) << json;
}

// Dovecot slows later logins from an address after a refused one, so the refusals come last.
TEST_F(DovecotTest, WrongPasswordIsRejectedWithTheServerWords) {
    auto refused = validate_credentials(account_of(kAna), SecretText(std::string("errada")), test_settings());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<MailError::AuthRejected>());
    EXPECT_EQ(refused.error().message(),
              "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). O servidor respondeu: "
              "no response: [AUTHENTICATIONFAILED] Authentication failed.");
}

TEST_F(DovecotTest, PasswordComesFromTheCredentialStore) {
    const std::string stranger = "ninguem@exemplo.test";
    auto inbox = list_inbox(account_of(stranger), 5, test_settings());
    ASSERT_FALSE(inbox);
    EXPECT_EQ(inbox.error(), "nenhuma senha salva pra 'ninguem@exemplo.test' — salve antes de listar mensagens");
    auto folders = list_folders(account_of(stranger), test_settings());
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.error(), "nenhuma senha salva pra 'ninguem@exemplo.test' — salve antes de listar pastas");
    // A stored but wrong password reaches the server and is refused there.
    ASSERT_TRUE(store_mail_password(stranger, SecretText(std::string("qualquer"))));
    auto refused = list_inbox(account_of(stranger), 5, test_settings());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("autenticação rejeitada")) << refused.error();
    ASSERT_TRUE(delete_mail_password(stranger));
}

}  // namespace
}  // namespace ondrel::mail

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/utilities.hpp"

namespace ondrel::mail {
namespace {

TEST(MailUtilities, AuthFailureClassification) {
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"no response: [AUTHENTICATIONFAILED] Authentication failed.", true},
        {"xx [authenticationFAILED] xx", true},
        {"NO senha errada", true},
        {"No such user", true},
        {"bad response: Error in IMAP command", true},
        {"io: algo: no resposta", true},
        {"Login failed.", true},
        {"Invalid credentials (Failure)", true},
        {"io: Connection reset by peer (os error 104)", false},
        {"connection lost", false},
        {"the server knows nothing", false},
        {"casino nothing", false},
        {"validate: invalid character in input: '\n'", false},
        // A NO naming a passing condition is not a refused password.
        {"no response: [UNAVAILABLE] Temporary authentication failure.", false},
        {"no response: [LIMIT] Too many connections", false},
        {"no response: [INUSE] Mailbox in use", false},
        {"no response: [SERVERBUG] Internal error", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_auth_failure(c.text), c.refused) << c.text;
}

TEST(MailUtilities, LoginFailureKeepsTheServerLetterCase) {
    const auto refused = login_failure(imap::ImapError::no("[AUTHENTICATIONFAILED] Authentication Failed."));
    EXPECT_EQ(refused.message(),
              "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). O servidor respondeu: "
              "no response: [AUTHENTICATIONFAILED] Authentication Failed.");
    EXPECT_TRUE(login_failure(imap::ImapError::bad("x")).is<MailError::AuthRejected>());
    const auto lost = login_failure(imap::ImapError::connection_lost());
    EXPECT_EQ(lost.message(), "falha IMAP: connection lost");
    EXPECT_TRUE(login_failure(imap::ImapError::no("[UNAVAILABLE] busy")).is<MailError::Imap>());
}

TEST(MailUtilities, FolderDisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"INBOX", "Caixa de Entrada"}, {"inbox", "inbox"},        {"INBOX/Sub", "INBOX/Sub"},
        {"Sent", "Enviados"},          {"Sent Items", "Enviados"}, {"[Gmail]/Sent Mail", "Enviados"},
        {"Drafts", "Rascunhos"},       {"[Gmail]/Drafts", "Rascunhos"}, {"Trash", "Lixeira"},
        {"Deleted", "Lixeira"},        {"Deleted Items", "Lixeira"}, {"[Gmail]/Trash", "Lixeira"},
        {"Junk", "Spam"},              {"Junk E-mail", "Spam"},    {"[Gmail]/Spam", "Spam"},
        {"[Gmail]/Starred", "Com estrela"}, {"[Gmail]/All Mail", "Todos os Emails"},
        {"[Gmail]/Important", "Importantes"}, {"Archive", "Archive"}, {"", ""}, {" Sent", " Sent"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(folder_display_name(name), shown) << name;
}

TEST(MailUtilities, HeaderValue) {
    struct Case {
        std::string raw;
        const char* name;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"MESSAGE-ID: <a@b>\r\nSubject: x\r\n\r\nbody", "Message-ID", "<a@b>"},
        {"References: <1@x>\r\n <2@x>\r\n\t<3@x>\r\nTo: y\r\n\r\n", "references", "<1@x> <2@x> <3@x>"},
        {"Subject: x\r\n\r\nCc: escondido@x\r\n", "Cc", std::nullopt},
        {"Cc:   \r\nTo: y\r\n\r\n", "Cc", std::nullopt},
        {"Subject : x\r\n\r\n", "Subject", std::nullopt},
        {"To: a\nCc: b\n\nCc: c\n", "Cc", "b"},
        {"To: a\nX: y\n\nCc: c\n", "Cc", std::nullopt},
        {"Cc: primeiro\r\nCc: segundo\r\n\r\n", "cc", "primeiro"},
        {"Subject: caf\xE9\r\n\r\n", "Subject", "caf\xEF\xBF\xBD"},
        {"Subject: sem fim", "Subject", "sem fim"},
    };
    for (const auto& c : cases) EXPECT_EQ(header_value(c.raw, c.name), c.value) << c.raw;
}

TEST(MailUtilities, CollectAddresses) {
    const AddressHeader plain = std::vector<HeaderAddress>{
        {"Ana", " Ana@X.org "}, {std::nullopt, "ana@x.ORG"}, {"Sem", std::nullopt}, {std::nullopt, "  "}, {std::nullopt, "bob@y"}};
    EXPECT_EQ(collect_addresses(plain), (std::vector<std::string>{"Ana@X.org", "bob@y"}));
    const AddressHeader groups = std::vector<HeaderGroup>{{"Equipe", {{std::nullopt, "c@z"}, {std::nullopt, "d@z"}}},
                                                          {"Outra", {{std::nullopt, "C@Z"}}}};
    EXPECT_EQ(collect_addresses(groups), (std::vector<std::string>{"c@z", "d@z"}));
}

TEST(MailUtilities, EnvelopeAddresses) {
    using A = imap::EnvelopeAddress;
    const std::pair<A, const char*> cases[] = {
        {A{"Ana Souza", std::nullopt, "ana", "x.org"}, "Ana Souza <ana@x.org>"},
        {A{" Ana ", std::nullopt, "ana", "x.org"}, " Ana  <ana@x.org>"},
        {A{"   ", std::nullopt, "ana", "x.org"}, "ana@x.org"},
        {A{std::nullopt, std::nullopt, "ana", std::nullopt}, "ana@"},
        {A{"=?UTF-8?Q?Jo=C3=A3o?=", std::nullopt, "j", "x"}, "=?UTF-8?Q?Jo=C3=A3o?= <j@x>"},
        {A{std::nullopt, std::nullopt, "caf\xE9", "x"}, "caf\xEF\xBF\xBD@x"},
    };
    for (const auto& [address, text] : cases) EXPECT_EQ(envelope_display_address(address), text);
    // The bare form the cache stores: no name, no route, absent parts empty.
    const std::pair<A, const char*> bare[] = {
        {A{"Nome", "@rota", "a", "b"}, "a@b"},
        {A{std::nullopt, std::nullopt, "a", std::nullopt}, "a@"},
        {A{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "@"},
        {A{std::nullopt, std::nullopt, "caf\xE9", "x"}, "caf\xEF\xBF\xBD@x"},
    };
    for (const auto& [address, text] : bare) EXPECT_EQ(envelope_address(address), text);
}

TEST(MailUtilities, EnvelopeDates) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> utc_seconds;
        std::int32_t offset = 0;
    };
    // 2025-07-01T13:00:00Z is 1751374800.
    const Case cases[] = {
        {"Tue, 1 Jul 2025 10:00:00 -0300", 1751374800, -10800},
        {"  1 Jul 2025 13:00:00 +0000  ", 1751374800, 0},
        {"Tue, 01 Jul 2025 15:30 +0230", 1751374800, 9000},
        {"Tue, 1 Jul 2025 06:00:00 PDT", 1751374800, -25200},
        {"Tue, 1 Jul 2025 13:00:00 GMT (UTC)", 1751374800, 0},
        {"Tue, 1 Jul 25 13:00:00 +0000", 1751374800, 0},
        {"2025-07-01T13:00:00Z", std::nullopt},
        {"Tue, 1 Jul 2025 13:00:00 +2400", std::nullopt},
        {"Tue, 31 Jun 2025 13:00:00 +0000", std::nullopt},
        {"Xyz, 1 Jul 2025 13:00:00 +0000", std::nullopt},
        {"Tue, 1 Jul 2025 25:00:00 +0000", std::nullopt},
        {"Tue, 1 Jul 2025 13:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_envelope_date(c.text);
        ASSERT_EQ(parsed.has_value(), c.utc_seconds.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->utc.seconds, *c.utc_seconds) << c.text;
            EXPECT_EQ(parsed->offset_seconds, c.offset) << c.text;
        }
    }
}

TEST(MailUtilities, VcardValues) {
    EXPECT_EQ(unescape_vcard_value("a\\,b\\;c\\nd\\Ne\\\\f\\xg\\"), "a,b;c\nd\ne\\f\\xg\\");
    struct Case {
        const char* value;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"Empresa;;Vendas", {"Empresa", "Vendas"}},
        {";;Rua A\\, 10;Cidade;;", {"Rua A, 10", "Cidade"}},
        {"A\\;B", {"A\\", "B"}},
        {"  ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_structured_value(c.value), c.parts) << c.value;
}

}  // namespace
}  // namespace ondrel::mail

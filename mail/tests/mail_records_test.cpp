#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/account.hpp"
#include "mail/imap/response.hpp"
#include "mail/mailbox_commands.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail {
namespace {

std::string read_error(std::string_view json) {
    auto value = serde::parse_json(json);
    if (!value) return "json inválido";
    auto account = serde::from_json<AccountConfig>(*value);
    return account ? "" : account.error().message();
}

constexpr std::string_view kAccountJson =
    R"({"email":"ana@x.org","imap_host":"imap.x.org","imap_tls":false,"imap_port":993,"smtp_host":"smtp.x.org",)"
    R"("smtp_tls":true,"smtp_port":465,"username":"ana","display_name":null,"front_only":{"a":[1]}})";

TEST(AccountConfigJson, ReadsObjectAndArrayForms) {
    auto value = serde::parse_json(kAccountJson);
    ASSERT_TRUE(value);
    auto account = serde::from_json<AccountConfig>(*value);
    ASSERT_TRUE(account) << account.error().message();
    EXPECT_EQ(account->email, "ana@x.org");
    EXPECT_EQ(account->imap_port, 993);
    EXPECT_FALSE(account->imap_tls);
    EXPECT_EQ(account->display_name, std::nullopt);
    auto array = serde::parse_json(R"(["a@b","h",true,143,"s",false,25,"",""])");
    ASSERT_TRUE(array);
    auto positional = serde::from_json<AccountConfig>(*array);
    ASSERT_TRUE(positional) << positional.error().message();
    EXPECT_EQ(positional->display_name, "");
    EXPECT_EQ(positional->username, "");
}

TEST(AccountConfigJson, ReadingErrors) {
    const std::string base = R"("email":"a","imap_tls":true,"imap_port":993,"smtp_host":"s","smtp_tls":true,"smtp_port":25)";
    struct Case {
        std::string json;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"{" + base + "}", "missing field `imap_host`"},
        {"{" + base + R"(,"imap_host":"h"})", "missing field `username`"},
        {R"({"email":"a","imap_host":"h","imap_tls":true,"imap_port":70000,"smtp_host":"s","smtp_tls":true,"smtp_port":25,"username":"u"})",
         ""},
        {R"({"email":"a","imap_host":"h","imap_tls":true,"imap_port":-1,"smtp_host":"s","smtp_tls":true,"smtp_port":25,"username":"u"})",
         ""},
        {R"({"email":"a","imap_host":"h","imap_tls":true,"imap_port":"993","smtp_host":"s","smtp_tls":true,"smtp_port":25,"username":"u"})",
         ""},
        {R"(["a","h",true,993,"s",true,25,"u"])", "invalid length 8, expected struct AccountConfig with 9 elements"},
        {R"(["a","h",true,993,"s",true,25,"u",null,1])", "invalid length 10, expected fewer elements in array"},
        {R"("texto")", ""},
    };
    for (const auto& c : cases) {
        const std::string error = read_error(c.json);
        EXPECT_FALSE(error.empty()) << c.json;
        if (*c.error != '\0') {
            EXPECT_EQ(error, c.error) << c.json;
        }
    }
    EXPECT_NE(read_error(R"("texto")").find("struct AccountConfig"), std::string::npos);
}

TEST(MailRecordsJson, WritesSummariesWithTheirSkipRules) {
    MessageSummary bare;
    bare.uid = 7;
    bare.unread = true;
    EXPECT_EQ(serde::to_json(bare), R"({"uid":7,"subject":"","from":"","unread":true,"has_attachments":false})");
    MessageSummary full;
    full.uid = 4294967295u;
    full.subject = "Olá \"x\"";
    full.from = "Ana <a@x>";
    full.date_utc = time::UtcTime{1751374800, 0};
    full.preview = "p";
    full.importance = MessageImportance::Normal;
    full.size_bytes = 10;
    EXPECT_EQ(serde::to_json(full),
              R"({"uid":4294967295,"subject":"Olá \"x\"","from":"Ana <a@x>","date_utc":"2025-07-01T13:00:00Z",)"
              R"("unread":false,"has_attachments":false,"preview":"p","importance":"Normal","size_bytes":10})");
    full.importance = MessageImportance::High;
    full.date_utc = time::UtcTime{1751374800, 5'000'000};
    const std::string high = serde::to_json(full);
    EXPECT_NE(high.find(R"("importance":"High")"), std::string::npos);
    EXPECT_NE(high.find(R"("date_utc":"2025-07-01T13:00:00.005Z")"), std::string::npos);
}

TEST(MailRecordsJson, StubMailboxIsFourEmptyFolders) {
    const auto first = stub_mailbox();
    EXPECT_EQ(serde::to_json(first),
              R"([{"name":"Caixa de Entrada","path":"INBOX","messages":[],"unread_count":0},)"
              R"({"name":"Enviados","path":"Sent","messages":[],"unread_count":0},)"
              R"({"name":"Rascunhos","path":"Drafts","messages":[],"unread_count":0},)"
              R"({"name":"Lixeira","path":"Trash","messages":[],"unread_count":0}])");
    EXPECT_EQ(serde::to_json(stub_mailbox()), serde::to_json(first));
}

TEST(InboxListing, NewestMessagesSet) {
    struct Case {
        std::uint32_t exists, limit;
        std::optional<std::string> set;
    };
    const Case cases[] = {
        {150, 50, "101:150"}, {10, 50, "1:10"}, {10, 0, "10:10"}, {0, 50, std::nullopt},
        {1, 4294967295u, "1:1"}, {4294967295u, 1, "4294967295:4294967295"}, {5, 5, "1:5"},
    };
    for (const auto& c : cases) EXPECT_EQ(newest_messages_set(c.exists, c.limit), c.set) << c.exists << " " << c.limit;
}

TEST(InboxListing, SummaryOfFetch) {
    auto fetched = [](std::string_view bytes) {
        auto r = imap::parse_response(bytes);
        EXPECT_TRUE(r) << bytes;
        auto f = imap::read_fetch(*r);
        EXPECT_TRUE(f) << bytes;
        return *f;
    };
    const auto summary = summary_of_fetch(fetched(
        "* 1 FETCH (UID 9 FLAGS (\\Flagged) ENVELOPE (\"Tue, 1 Jul 2025 10:00:00 -0300\" \"=?UTF-8?Q?Ol=C3=A1?=\" "
        "((\"  \" NIL \"ana\" \"x.org\")) NIL NIL NIL NIL NIL NIL NIL))\r\n"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(serde::to_json(*summary),
              R"({"uid":9,"subject":"=?UTF-8?Q?Ol=C3=A1?=","from":"ana@x.org","date_utc":"2025-07-01T13:00:00Z",)"
              R"("unread":true,"has_attachments":false})");
    const auto read = summary_of_fetch(fetched(
        "* 2 FETCH (UID 10 FLAGS (\\SEEN) ENVELOPE (\"ontem\" NIL NIL NIL NIL NIL NIL NIL NIL NIL))\r\n"));
    ASSERT_TRUE(read);
    EXPECT_EQ(serde::to_json(*read), R"({"uid":10,"subject":"","from":"","unread":false,"has_attachments":false})");
    EXPECT_FALSE(summary_of_fetch(fetched("* 3 FETCH (UID 11 FLAGS ())\r\n")));
    EXPECT_FALSE(summary_of_fetch(fetched("* 3 FETCH (ENVELOPE (NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL))\r\n")));
}

}  // namespace
}  // namespace ondrel::mail

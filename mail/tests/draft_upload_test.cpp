// A local draft as the message put on the server: its address fields cut at commas, the account as
// sender, and the refusals that come before any connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/draft_upload.hpp"

namespace ondrel::mail {
namespace {

TEST(DraftUpload, AddressFieldsAreCutAtCommas) {
    struct Case {
        const char* text;
        std::vector<std::string> addresses;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"ana@x.test", {"ana@x.test"}},
        {" ana@x.test ,\u00a0bia@y.test  ", {"ana@x.test", "bia@y.test"}},
        {",, ana@x.test,, ,", {"ana@x.test"}},
        {"ana@x.test; bia@y.test", {"ana@x.test; bia@y.test"}},
        {"\"Silva, Ana\" <ana@x.test>", {"\"Silva", "Ana\" <ana@x.test>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_address_list(c.text), c.addresses) << c.text;
}

TEST(DraftUpload, TheMessageComesFromTheAccountWhateverTheDraftSays) {
    storage::MailDraftRow draft;
    draft.account_email = "outra@x.test";
    draft.to_addrs = "bia@y.test, caio@y.test";
    draft.bcc_addrs = "oculto@y.test";
    draft.subject = "Rascunho";
    draft.body_text = "texto";
    draft.attachments_json = R"([{"filename":"a.pdf"}])";
    AccountConfig account;
    account.email = "ana@x.test";
    account.display_name = "Ana Silva";
    const OutgoingMessage message = draft_to_outgoing_message(draft, account);
    EXPECT_EQ(message.from, "ana@x.test");
    EXPECT_EQ(message.from_name, "Ana Silva");
    EXPECT_EQ(message.to, (std::vector<std::string>{"bia@y.test", "caio@y.test"}));
    EXPECT_TRUE(message.cc.empty());
    EXPECT_EQ(message.bcc, std::vector<std::string>{"oculto@y.test"});
    EXPECT_FALSE(message.body_html);
    EXPECT_TRUE(message.inline_images.empty());
}

TEST(DraftUpload, RefusalsBeforeAnyConnection) {
    AccountConfig account;
    account.email = "ana@x.test";
    account.imap_host = "127.0.0.1";
    account.imap_port = 1;  // would refuse: the texts below show nothing was tried
    const PasswordLookup none = [](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        return std::optional<SecretText>();
    };
    const PasswordLookup some = [](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        return SecretText(std::string("x"));
    };
    storage::MailDraftRow draft;
    draft.to_addrs = "ana@x.test; bia@y.test";
    auto no_password = upload_draft(account, draft, std::nullopt, none);
    ASSERT_FALSE(no_password);
    EXPECT_EQ(no_password.error(), "senha nao encontrada no keychain para ana@x.test");
    auto bad_address = upload_draft(account, draft, std::nullopt, some);
    ASSERT_FALSE(bad_address);
    EXPECT_TRUE(bad_address.error().starts_with("endereço inválido: 'ana@x.test; bia@y.test': ")) << bad_address.error();
}

}  // namespace
}  // namespace ondrel::mail

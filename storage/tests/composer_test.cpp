#include <gtest/gtest.h>

#include "storage/email_templates.hpp"
#include "storage/mail_drafts.hpp"
#include "storage/migrations.hpp"
#include "storage/quick_parts.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::migrated_database;

MailDraftRow draft(std::string account, std::string subject, std::string updated_at) {
    MailDraftRow row;
    row.account_email = std::move(account);
    row.subject = std::move(subject);
    row.updated_at = updated_at;
    row.created_at = std::move(updated_at);
    return row;
}

std::vector<std::string> subjects(const std::vector<MailDraftRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.subject);
    return out;
}

TEST(MailDrafts, ListingIsPerAccountNewestFirstWithinTheLimit) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(insert_mail_draft(db, draft("ana@x", "velho", "2026-01-01T00:00:00Z")));
    ASSERT_TRUE(insert_mail_draft(db, draft("ana@x", "novo", "2026-03-01T00:00:00Z")));
    ASSERT_TRUE(insert_mail_draft(db, draft("ana@x", "meio", "2026-02-01T00:00:00Z")));
    ASSERT_TRUE(insert_mail_draft(db, draft("bia@x", "de outra conta", "2026-04-01T00:00:00Z")));
    EXPECT_EQ(subjects(*list_mail_drafts(db, "ana@x", 10)), (std::vector<std::string>{"novo", "meio", "velho"}));
    EXPECT_EQ(subjects(*list_mail_drafts(db, "ana@x", 2)), (std::vector<std::string>{"novo", "meio"}));
    EXPECT_TRUE(list_mail_drafts(db, "ana@x", 0)->empty());
}

TEST(MailDrafts, UpdateKeepsAccountAndCreationAndIdsAreNeverReused) {
    sqlite::Connection db = migrated_database();
    MailDraftRow row = draft("ana@x", "rascunho", "2026-01-01T00:00:00Z");
    row.body_html = "<p>oi</p>";
    row.attachments_json = R"(["/home/ana/a.pdf"])";
    auto id = insert_mail_draft(db, row);
    ASSERT_TRUE(id.has_value());

    MailDraftRow edited = row;
    edited.id = *id;
    edited.account_email = "outra@x";
    edited.created_at = "2030-01-01T00:00:00Z";
    edited.subject = "editado";
    edited.body_html.reset();
    edited.updated_at = "2026-01-02T00:00:00Z";
    ASSERT_TRUE(update_mail_draft(db, edited));
    auto listed = list_mail_drafts(db, "ana@x", 10);
    ASSERT_EQ(listed->size(), 1u);
    MailDraftRow expected = edited;
    expected.account_email = "ana@x";
    expected.created_at = "2026-01-01T00:00:00Z";
    EXPECT_EQ(listed->front(), expected);

    EXPECT_TRUE(*delete_mail_draft(db, *id));
    EXPECT_FALSE(*delete_mail_draft(db, *id));
    auto missing = update_mail_draft(db, edited);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "erro de consulta SQL: Query returned no rows");
    EXPECT_GT(*insert_mail_draft(db, row), *id) << "AUTOINCREMENT never gives a deleted id again";
}

TEST(EmailTemplates, AccountSeesItsOwnAndTheGlobalOnesByNameIgnoringCase) {
    sqlite::Connection db = migrated_database();
    auto save = [&](std::optional<std::string> account, std::string name) {
        EmailTemplateRow row{.id = 0, .account_email = std::move(account), .name = std::move(name),
                             .subject = "s", .body_html = "", .body_plain = "", .updated_at = "t"};
        return save_email_template(db, row);
    };
    ASSERT_TRUE(save("ana@x", "boas-vindas"));
    ASSERT_TRUE(save(std::nullopt, "Assinatura"));
    ASSERT_TRUE(save(std::nullopt, "Assinatura")) << "global templates may share a name";
    ASSERT_TRUE(save("bia@x", "cobrança"));
    auto duplicate = save("ana@x", "boas-vindas");
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().message(),
              "erro de consulta SQL: UNIQUE constraint failed: email_templates.account_email, email_templates.name");
    ASSERT_TRUE(save("ana@x", "Boas-vindas")) << "names of one account compare with case";

    auto names = [](const std::vector<EmailTemplateRow>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.name);
        return out;
    };
    EXPECT_EQ(names(*list_email_templates(db, "ana@x")),
              (std::vector<std::string>{"Assinatura", "Assinatura", "boas-vindas", "Boas-vindas"}));
    EXPECT_EQ(names(*list_email_templates(db, std::nullopt)), (std::vector<std::string>{"Assinatura", "Assinatura"}));
}

TEST(EmailTemplates, SaveWithAnIdUpdatesMovesAndReturnsIt) {
    sqlite::Connection db = migrated_database();
    EmailTemplateRow row{.id = 0, .account_email = "ana@x", .name = "modelo", .subject = "a", .body_html = "<b>a</b>",
                         .body_plain = "a", .updated_at = "t1"};
    auto id = save_email_template(db, row);
    ASSERT_TRUE(id.has_value());
    row.id = *id;
    row.account_email.reset();
    row.subject = "b";
    EXPECT_EQ(*save_email_template(db, row), *id);
    EXPECT_EQ(*list_email_templates(db, std::nullopt), std::vector<EmailTemplateRow>{row}) << "now global";
    row.id = 4242;
    EXPECT_EQ(*save_email_template(db, row), 4242) << "a missing id is returned, nothing changes";
    EXPECT_TRUE(*delete_email_template(db, *id));
    EXPECT_FALSE(*delete_email_template(db, *id));
}

TEST(QuickParts, NewPartWithAnExistingNameInAnyCaseUpdatesThatPart) {
    sqlite::Connection db = migrated_database();
    auto first = save_quick_part(db, {.id = 0, .name = "assinatura", .snippet_text = "Abraços", .updated_at = "t1"});
    auto second = save_quick_part(db, {.id = 0, .name = "Assinatura", .snippet_text = "Att.", .updated_at = "t2"});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(*list_quick_parts(db), (std::vector<QuickPartRow>{{*first, "assinatura", "Att.", "t2"}}));

    for (const char* name : {"abe", "Abd", "abc"}) {
        ASSERT_TRUE(save_quick_part(db, {.id = 0, .name = name, .snippet_text = name, .updated_at = "t"}));
    }
    auto parts = list_quick_parts(db);
    std::vector<std::string> names;
    for (const auto& part : *parts) names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"abc", "Abd", "abe", "assinatura"}));
    auto clash = save_quick_part(db, {.id = *first, .name = "ABC", .snippet_text = "x", .updated_at = "t3"});
    ASSERT_FALSE(clash.has_value()) << "renaming onto another part's name fails";
    EXPECT_EQ(clash.error().message(), "erro de consulta SQL: UNIQUE constraint failed: quick_parts.name");
    EXPECT_EQ(*save_quick_part(db, {.id = 999, .name = "fantasma", .snippet_text = "x", .updated_at = "t"}), 999);
    EXPECT_TRUE(*delete_quick_part(db, *first));
    EXPECT_FALSE(*delete_quick_part(db, *first));
}

}  // namespace
}  // namespace ondrel::storage

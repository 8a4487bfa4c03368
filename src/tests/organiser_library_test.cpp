// Templates, quick parts and message categories as the composer and the message list use them.
#include <gtest/gtest.h>

#include <regex>

#include "src/tests/organiser_fixture.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

struct Refusal {
    std::string command;
    std::string args;
    std::string error;  // what the answer starts with
};

std::string locked_text() { return "DB lock: " + std::string(testing::kPoisonText); }

TEST_F(OrganiserCommands, TemplatesListGlobalAndAccountTogetherByName) {
    EXPECT_EQ(run("mail_templates_list", "{}"), "ok: []");
    EXPECT_EQ(run("mail_templates_save", R"({"template":{"name":"  beta\t","account_email":"ana@x","subject":"s"}})"), "ok: 1");
    EXPECT_EQ(run("mail_templates_save", R"({"template":{"id":-4,"name":"Alfa"}})"), "ok: 2");
    EXPECT_EQ(run("mail_templates_save", R"({"template":[0,"bia@x","gama"]})"), "ok: 3");
    // Global templates may share a name; one account may not.
    EXPECT_EQ(run("mail_templates_save", R"({"template":{"name":"Alfa"}})"), "ok: 4");
    EXPECT_TRUE(run("mail_templates_save", R"({"template":{"name":"beta","account_email":"ana@x"}})")
                    .starts_with("erro de consulta SQL: UNIQUE constraint failed"));

    const std::string global = run("mail_templates_list", R"({"accountEmail":null})");
    EXPECT_TRUE(std::regex_match(global, std::regex(R"(ok: \[\{"id":(2|4),"account_email":null,"name":"Alfa",)"
                                                    R"("subject":"","body_html":"","body_plain":"","updated_at":)"
                                                    R"("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3,9})?\+00:00"\},.*\])")))
        << global;
    EXPECT_EQ(global.find("beta"), std::string::npos);
    const std::string ana = run("mail_templates_list", R"({"accountEmail":"ana@x"})");
    EXPECT_LT(ana.find("Alfa"), ana.find("\"beta\""));
    EXPECT_EQ(ana.find("gama"), std::string::npos);
    EXPECT_EQ(run("mail_templates_list", R"({"accountEmail":"ANA@x"})").find("beta"), std::string::npos);

    // A positive id updates every column, the account included, and answers the id even when no row had it.
    EXPECT_EQ(run("mail_templates_save", R"({"template":{"id":1,"name":"beta","account_email":null}})"), "ok: 1");
    EXPECT_NE(run("mail_templates_list", "{}").find("\"beta\""), std::string::npos);
    EXPECT_EQ(run("mail_templates_save", R"({"template":{"id":99,"name":"x"}})"), "ok: 99");
    EXPECT_EQ(run("mail_templates_list", R"({"accountEmail":"bia@x"})").find("\"x\""), std::string::npos);

    EXPECT_EQ(run("mail_templates_delete", R"({"id":3})"), "ok: true");
    EXPECT_EQ(run("mail_templates_delete", R"({"id":3})"), "ok: false");
}

TEST_F(OrganiserCommands, QuickPartsReplaceByNameWithoutAsciiCase) {
    EXPECT_EQ(run("mail_quickparts_save", R"({"qp":{"name":" Saudação ","snippet_text":"Olá"}})"), "ok: 1");
    EXPECT_EQ(run("mail_quickparts_save", R"({"qp":{"name":"SAUDAçãO","snippet_text":"Oi"}})"), "ok: 1");
    EXPECT_EQ(run("mail_quickparts_save", R"({"qp":{"name":"SAUDAÇÃO","snippet_text":"novo"}})"), "ok: 3");
    EXPECT_EQ(run("mail_quickparts_save", R"({"qp":[0,"assinatura","--"]})"), "ok: 4");
    EXPECT_EQ(run("mail_quickparts_save", R"({"qp":{"id":50,"name":"z","snippet_text":""}})"), "ok: 50");
    const std::string listed = run("mail_quickparts_list", "{}");
    EXPECT_TRUE(std::regex_search(listed, std::regex(R"(^ok: \[\{"id":4,"name":"assinatura","snippet_text":"--","updated_at":"[^"]+\+00:00"\},)"
                                                     R"(\{"id":3,"name":"SAUDAÇÃO",.*\{"id":1,"name":"Saudação","snippet_text":"Oi")")))
        << "listed: " << listed;
    EXPECT_EQ(listed.find("\"z\""), std::string::npos);
    EXPECT_EQ(run("mail_quickparts_delete", R"({"id":4})"), "ok: true");
    EXPECT_EQ(run("mail_quickparts_delete", R"({"id":4})"), "ok: false");
}

TEST_F(OrganiserCommands, CategoriesCatalogueAndMessageNames) {
    EXPECT_EQ(run("mail_categories_list_all", "{}"), "ok: []");
    EXPECT_EQ(run("mail_categories_upsert", R"({"name":" urgente ","colorHex":" #a1B "})"), "ok: 1");
    EXPECT_EQ(run("mail_categories_upsert", R"({"name":"Casa","colorHex":"#00FF00"})"), "ok: 2");
    EXPECT_EQ(run("mail_categories_upsert", R"({"name":"URGENTE","colorHex":"#ffffff"})"), "ok: 1");
    EXPECT_EQ(run("mail_categories_list_all", "{}"),
              R"(ok: [{"id":2,"name":"Casa","color_hex":"#00FF00"},{"id":1,"name":"urgente","color_hex":"#ffffff"}])");

    {
        auto g = guard();
        for (std::uint32_t validity : {1u, 2u}) {
            storage::CachedMessageRow row;
            row.account_email = "ana@x";
            row.folder = "INBOX";
            row.uid = 7;
            row.uidvalidity = validity;
            ASSERT_TRUE(storage::upsert_email_message(*g, row).has_value());
        }
    }
    const std::string key = R"("account":"ana@x","folder":"INBOX","uid":7)";
    EXPECT_EQ(run("mail_get_message_categories", "{" + key + "}"), "ok: []");
    EXPECT_EQ(run("mail_set_message_categories", "{" + key + R"(,"categories":["Casa"," x ","Casa","ção"]})"), "ok: null");
    EXPECT_EQ(run("mail_get_message_categories", "{" + key + "}"), R"(ok: ["Casa"," x ","Casa","ção"])");
    {
        auto g = guard();
        auto both = (*g).prepare("SELECT COUNT(*) FROM email_messages WHERE categories_json = '[\"Casa\",\" x \",\"Casa\",\"ção\"]'");
        ASSERT_TRUE(both.has_value() && *both->step());
        EXPECT_EQ(*both->int64(0), 2);
    }
    EXPECT_EQ(run("mail_categories_delete", R"({"id":2})"), "ok: null");
    EXPECT_EQ(run("mail_categories_delete", R"({"id":2})"), "ok: null");
    EXPECT_NE(run("mail_get_message_categories", "{" + key + "}").find("Casa"), std::string::npos);

    // A message not in the cache: setting succeeds and changes nothing, getting answers no names.
    EXPECT_EQ(run("mail_set_message_categories", R"({"account":"ana@x","folder":"INBOX","uid":4294967295,"categories":[]})"),
              "ok: null");
    EXPECT_EQ(run("mail_get_message_categories", R"({"account":"ana@x","folder":"INBOX","uid":4294967295})"), "ok: []");
    // Stored text that is not a list of names reads as none.
    for (const char* stored : {R"({"a":1})", "[1]", "não json"}) {
        {
            auto g = guard();
            ASSERT_TRUE((*g).execute("UPDATE email_messages SET categories_json = ?1", std::string_view(stored)).has_value());
        }
        EXPECT_EQ(run("mail_get_message_categories", "{" + key + "}"), "ok: []") << stored;
    }
}

TEST_F(OrganiserCommands, LibraryRefusals) {
    const Refusal cases[] = {
        {"mail_templates_save", R"({"template":{"name":" \n\t "}})", "nome do template nao pode ser vazio"},
        {"mail_templates_save", R"({"template":{"name":"\u00a0"}})", "nome do template nao pode ser vazio"},
        {"mail_templates_save", R"({"template":{"id":null,"name":"a"}})", "invalid args `template` for command `mail_templates_save`: "},
        {"mail_templates_save", R"({"template":{"name":null}})", "invalid args `template` for command `mail_templates_save`: "},
        {"mail_templates_save", R"({"template":{"subject":"s"}})",
         "invalid args `template` for command `mail_templates_save`: missing field `name`"},
        {"mail_templates_save", R"({"template":[0,null]})", "invalid args `template` for command `mail_templates_save`: "},
        {"mail_templates_save", R"({"template":[0,null,"a","","","",""]})", "invalid args `template` for command `mail_templates_save`: "},
        {"mail_quickparts_save", R"({"qp":{"name":"  ","snippet_text":"t"}})", "nome do quick part nao pode ser vazio"},
        {"mail_quickparts_save", R"({"qp":{"id":null,"name":"a","snippet_text":"t"}})", "invalid args `qp` for command `mail_quickparts_save`: "},
        {"mail_quickparts_save", R"({"qp":{"name":"a"}})", "invalid args `qp` for command `mail_quickparts_save`: missing field `snippet_text`"},
        {"mail_templates_delete", R"({"id":1.5})", "invalid args `id` for command `mail_templates_delete`: "},
        {"mail_categories_upsert", R"({"name":"\t","colorHex":"#fff"})", "nome da categoria nao pode ser vazio"},
        {"mail_categories_upsert", R"({"name":"a","colorHex":"#12345G"})", "color_hex invalido: '#12345G' (esperado #RRGGBB ou #RGB)"},
        {"mail_categories_upsert", R"({"name":"a","colorHex":" #1234567a "})", "color_hex invalido: ' #1234567a ' (esperado #RRGGBB ou #RGB)"},
        {"mail_categories_upsert", R"({"name":"a","colorHex":"123456"})", "color_hex invalido: '123456' (esperado #RRGGBB ou #RGB)"},
        {"mail_categories_upsert", R"({"name":"a","colorHex":""})", "color_hex invalido: '' (esperado #RRGGBB ou #RGB)"},
        {"mail_categories_upsert", R"({"name":"a"})", "invalid args `colorHex` for command `mail_categories_upsert`: command mail_categories_upsert missing required key colorHex"},
        {"mail_set_message_categories", R"({"account":"a","folder":"f","uid":1,"categories":[1]})", "invalid args `categories` for command `mail_set_message_categories`: "},
        {"mail_get_message_categories", R"({"account":"a","folder":"f","uid":4294967296})", "invalid args `uid` for command `mail_get_message_categories`: "},
        {"mail_get_message_categories", R"({"account":"a","folder":"f","uid":-1})", "invalid args `uid` for command `mail_get_message_categories`: "},
    };
    for (const Refusal& c : cases) {
        const std::string outcome = run(c.command, c.args);
        EXPECT_TRUE(outcome.starts_with(c.error)) << c.args << " -> " << outcome;
    }
    EXPECT_EQ(run("mail_templates_list", "{}"), "ok: []");
    EXPECT_EQ(run("mail_quickparts_list", "{}"), "ok: []");
    EXPECT_EQ(run("mail_categories_list_all", "{}"), "ok: []");
}

TEST_F(OrganiserCommands, APoisonedLockGivesTheCatalogueLockText) {
    poison();
    const Refusal cases[] = {
        {"mail_templates_list", "{}", locked_text()},
        {"mail_templates_save", R"({"template":{"name":"a"}})", locked_text()},
        {"mail_templates_delete", R"({"id":1})", locked_text()},
        {"mail_quickparts_list", "{}", locked_text()},
        {"mail_quickparts_save", R"({"qp":{"name":"a","snippet_text":""}})", locked_text()},
        {"mail_quickparts_delete", R"({"id":1})", locked_text()},
        {"mail_categories_list_all", "{}", locked_text()},
        {"mail_categories_upsert", R"({"name":"a","colorHex":"#fff"})", locked_text()},
        {"mail_categories_delete", R"({"id":1})", locked_text()},
        {"mail_set_message_categories", R"({"account":"a","folder":"f","uid":1,"categories":[]})", locked_text()},
        {"mail_get_message_categories", R"({"account":"a","folder":"f","uid":1})", locked_text()},
        {"mail_delete_draft", R"({"id":1})", "lock DB: " + std::string(testing::kPoisonText)},
        // The checks that need no database come first.
        {"mail_categories_upsert", R"({"name":"a","colorHex":"#ggg"})", "color_hex invalido: '#ggg'"},
        {"mail_quickparts_save", R"({"qp":{"name":"","snippet_text":""}})", "nome do quick part nao pode ser vazio"},
    };
    for (const Refusal& c : cases) EXPECT_EQ(run(c.command, c.args).substr(0, c.error.size()), c.error) << c.command;
}

TEST_F(OrganiserCommands, CatalogueStatementFailuresCarryTheirPrefixes) {
    {
        auto g = guard();
        ASSERT_TRUE((*g).execute_batch("DROP TABLE category_definitions; DROP TABLE mail_drafts;").has_value());
    }
    const Refusal cases[] = {
        {"mail_categories_list_all", "{}", "prepare: no such table: category_definitions"},
        {"mail_categories_upsert", R"({"name":"a","colorHex":"#fff"})", "INSERT category falhou: no such table"},
        {"mail_categories_delete", R"({"id":1})", "DELETE category falhou: no such table"},
        {"mail_delete_draft", R"({"id":1})", "erro de consulta SQL: no such table: mail_drafts"},
    };
    for (const Refusal& c : cases) EXPECT_EQ(run(c.command, c.args).substr(0, c.error.size()), c.error) << c.command;
}

}  // namespace
}  // namespace ondrel::app

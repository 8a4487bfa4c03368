// Absence replies: the stored configuration, the sender of a From text, who is answered and
// when, the log key and the reply's subject.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/vacation.hpp"
#include "storage/settings.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

TEST(Vacation, StoredConfiguration) {
    struct Case {
        std::optional<std::string_view> text;
        std::optional<VacationConfig> config;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {R"({"enabled":false})", VacationConfig{false, "", "", "", ""}},
        {R"({"enabled":true,"subject":"Férias","body":"Volto dia 10","start_date":"2026-01-01","end_date":"2026-01-10","x":1})",
         VacationConfig{true, "2026-01-01", "2026-01-10", "Férias", "Volto dia 10"}},
        {R"([true,"2026-01-01"])", VacationConfig{true, "2026-01-01", "", "", ""}},
        {R"({"subject":"sem enabled"})", std::nullopt},
        {R"({"enabled":1})", std::nullopt},
        {R"({"enabled":true,"body":null})", std::nullopt},
        {R"([true,"","","","",""])", std::nullopt},
        {"[]", std::nullopt},
        {"\"texto\"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_vacation_config(c.text), c.config) << c.text.value_or("(nenhum)");
}

TEST(Vacation, SenderAddressOfAFromText) {
    struct Case {
        std::string_view from;
        std::string_view address;
    } cases[] = {
        {"Ana Souza <Ana.Souza@Exemplo.COM>", "ana.souza@exemplo.com"},
        {"  BRUNO@x.test  ", "bruno@x.test"},
        {"Equipe <suporte>", ""},
        {"ana@casa <ana>", "ana@casa <ana>"},
        {"> a@b <", "> a@b <"},
        {"   ", ""},
        {"sem endereço", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(extract_sender_address(c.from), c.address) << c.from;
}

TEST(Vacation, WhoIsAnsweredAndWhen) {
    const VacationConfig on{true, "", "", "", ""};
    const VacationConfig dated{true, "2026-03-10", "2026-03-20", "", ""};
    const std::string_view now = "2026-03-15T12:00:00+00:00";
    struct Case {
        const char* what;
        VacationConfig config;
        std::string_view now;
        std::string_view sender;
        std::optional<std::string_view> last;
        bool reply;
    } cases[] = {
        {"a person, never answered", on, now, "bia@x.test", std::nullopt, true},
        {"disabled", VacationConfig{false, "", "", "", ""}, now, "bia@x.test", std::nullopt, false},
        {"start day itself", dated, "2026-03-10T00:00:00+00:00", "bia@x.test", std::nullopt, true},
        {"before the start", dated, "2026-03-09T23:59:59+00:00", "bia@x.test", std::nullopt, false},
        {"end day itself", dated, "2026-03-20T08:00:00+00:00", "bia@x.test", std::nullopt, false},
        {"blank sender", on, now, "  ", std::nullopt, false},
        {"the account itself", on, now, "EU@Conta.test", std::nullopt, false},
        {"mailer-daemon in capitals", on, now, "MAILER-DAEMON@x.test", std::nullopt, false},
        {"no-reply", on, now, "no-reply@loja.test", std::nullopt, false},
        {"bounce after a plus", on, now, "lista+bounce@x.test", std::nullopt, false},
        {"notifications@", on, now, "notifications@rede.test", std::nullopt, false},
        {"notification without s", on, now, "notification@rede.test", std::nullopt, true},
        {"6 days 23 hours ago", on, now, "bia@x.test", "2026-03-08T13:00:00Z", false},
        {"exactly 7 days ago", on, now, "bia@x.test", "2026-03-08T12:00:00Z", false},
        {"7 days and 1 second ago", on, now, "bia@x.test", "2026-03-08T11:59:59Z", true},
        {"7 days and a fraction ago", on, now, "bia@x.test", "2026-03-08T11:59:59.5-00:00", true},
        {"in another zone, 7 days and 1 second", on, now, "bia@x.test", "2026-03-08 08:59:59-03:00", true},
        {"a reply in the future", on, now, "bia@x.test", "2026-03-20T00:00:00Z", false},
        {"an unreadable last reply", on, now, "bia@x.test", "ontem", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vacation_should_reply(c.config, c.now, "eu@conta.test", c.sender, c.last), c.reply) << c.what;
    }
    EXPECT_FALSE(vacation_reply_allowed(on, now, "", "bia@x.test")) << "an empty account is in every address";
}

TEST(Vacation, LogKeyAndSubject) {
    EXPECT_EQ(vacation_log_key("Eu@Conta.TEST", "Bia@X.test"), vacation_log_key("eu@conta.test", "bia@x.test"));
    EXPECT_EQ(vacation_log_key("eu@conta.test", "bia@x.test"), "mail.vacation.log.eu@conta.test.bia@x.test");
    struct Case {
        std::string configured;
        std::string received;
        std::string subject;
    } cases[] = {
        {"", "Reunião", "Auto: Re: Reunião"},
        {"  ", " Reunião ", "Auto: Re:  Reunião "},
        {"Em férias", "Reunião", "Auto: Em férias"},
        {"AUTO: fora", "x", "AUTO: fora"},
        {"", "", "Auto: Auto-resposta"},
        {"", "auto: já", "Auto: Re: auto: já"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vacation_reply_subject(VacationConfig{true, "", "", c.configured, ""}, c.received), c.subject)
            << c.configured << " / " << c.received;
    }
}

TEST(Vacation, ProgramsAndListsAreNeverAnswered) {
    struct Case {
        std::string headers;
        bool automatic;
    } cases[] = {
        {"", false},
        {"Auto-Submitted: no\r\n", false},
        {"Auto-Submitted: No ; comentário\r\n", false},
        {"Auto-Submitted: auto-replied\r\n", true},
        {"AUTO-SUBMITTED: auto-generated\r\n", true},
        {"Precedence: bulk\r\n", true},
        {"Precedence: List\r\n", true},
        {"Precedence: junk\r\n", true},
        {"Precedence: first-class\r\n", false},
        {"List-Id: <equipe.exemplo.test>\r\n", true},
        {"List-Unsubscribe:\r\n <mailto:sair@x.test>\r\n", true},
        {"Subject: List-Id: nada\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(automatic_or_list_message(c.headers), c.automatic) << c.headers;
}

TEST(Vacation, ClearingTheLogOfOneAccount) {
    storage::DbState db{storage::testing::migrated_database()};
    const std::vector<std::string> kept = {"mail.vacation", "mail.vacation.log.outra@conta.test.bia@x.test",
                                           "mail.rules.eu@conta.test", "mail.vacation.log.eu@conta.tes.bia@x.test"};
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        for (const std::string& key : kept) ASSERT_TRUE(storage::set_app_setting(**guard, key, "x"));
        for (const char* sender : {"bia@x.test", "caio@y.test"}) {
            ASSERT_TRUE(storage::set_app_setting(**guard, vacation_log_key("eu@conta.test", sender),
                                                 "2026-03-01T00:00:00+00:00"));
        }
    }
    auto cleared = clear_vacation_log(db, "EU@Conta.TEST");
    ASSERT_TRUE(cleared) << cleared.error();
    EXPECT_EQ(*cleared, 2u);
    auto again = clear_vacation_log(db, "eu@conta.test");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, 0u);
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    auto left = storage::list_app_settings(**guard);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), kept.size());
    for (const std::string& key : kept) EXPECT_TRUE(left->contains(key)) << key;
}

}  // namespace
}  // namespace ondrel::mail

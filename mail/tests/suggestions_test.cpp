#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/contacts/suggestions.hpp"
#include "storage/contacts.hpp"
#include "storage/mail_cache.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail::contacts {
namespace {

using Senders = std::vector<std::pair<std::string, std::int32_t>>;

TEST(RecipientSuggestions, RankingTable) {
    const std::vector<SuggestionContact> people = {
        {"Ana Souza", {"ANA@x.com", "asouza@y.com"}},
        {"Bruno Ana", {"b@x.com"}},
        {"", {"carla@x.com"}},
        {"Carla Dias", {"dias@z.com"}},
        {"Élio", {"elio@x.com"}},
    };
    struct Case {
        const char* what;
        const char* query;
        Senders senders;
        std::vector<RecipientSuggestion> expected;
    };
    const Case cases[] = {
        {"too short", " a ", {}, {}},
        {"blank", "   ", {{"ana@x.com", 3}}, {}},
        {"accented letter of two bytes", "É", {}, {{"elio@x.com", "Élio", false}}},
        {"prefix scores before substring; name order breaks ties",
         " AN ",
         {},
         {{"ana@x.com", "Ana Souza", false}, {"asouza@y.com", "Ana Souza", false}, {"b@x.com", "Bruno Ana", false}}},
        {"recent sender ahead of contacts, quotes stripped, name kept",
         "ca",
         {{"\"Carla Dias\" <Carla@X.com>", 3}},
         {{"carla@x.com", "Carla Dias", true}, {"dias@z.com", "Carla Dias", false}}},
        {"named contact lends its name to a bare sender",
         "souza",
         {{"asouza@y.com", 1}},
         {{"asouza@y.com", "Ana Souza", true}, {"ana@x.com", "Ana Souza", false}}},
        {"unclosed bracket: whole text is the address",
         "zz",
         {{"  Zz <zz@q.com  ", 1}},
         {{"zz <zz@q.com", "", true}}},
        {"more count wins among senders",
         "mail",
         {{"one@mail.com", 1}, {"two@mail.com", 5}},
         {{"two@mail.com", "", true}, {"one@mail.com", "", true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(rank_suggestions(c.query, people, c.senders), c.expected) << c.what;

    std::vector<SuggestionContact> many;
    for (int i = 0; i < 15; ++i) many.push_back({"Pessoa " + std::to_string(24 - i), {"p" + std::to_string(i) + "@x"}});
    const auto ten = rank_suggestions("pessoa", many, {});
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front().name, "Pessoa 10");
    EXPECT_EQ(ten.back().name, "Pessoa 19");
}

TEST(RecipientSuggestions, GathersContactsAndInboxSenders) {
    auto db = storage::testing::migrated_database();
    storage::ContactRow contact;
    contact.account_email = "me@x";
    contact.uid = "1";
    contact.full_name = "Tereza";
    contact.emails_json = R"(["TEREZA@x.com"])";
    contact.created_at = contact.updated_at = "t";
    ASSERT_TRUE(storage::upsert_contact(db, contact).has_value());
    const std::pair<const char*, std::optional<std::string>> messages[] = {
        {"INBOX", "\"Teo\" <teo@x.com>"}, {"INBOX", "\"Teo\" <teo@x.com>"}, {"INBOX", "   "},
        {"INBOX", std::nullopt},         {"Sent", "tess@x.com"},
    };
    std::uint32_t uid = 0;
    for (const auto& [folder, from] : messages) {
        storage::CachedMessageRow row;
        row.account_email = "me@x";
        row.folder = folder;
        row.uid = ++uid;
        row.uidvalidity = 1;
        row.from_addr = from;
        row.fetched_at = "t";
        ASSERT_TRUE(storage::upsert_email_message(db, row).has_value());
    }
    const auto found = suggest_recipients(db, "me@x", "te");
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ(*found, (std::vector<RecipientSuggestion>{{"teo@x.com", "Teo", true}, {"tereza@x.com", "Tereza", false}}));
    EXPECT_EQ(suggestions_json(*found),
              R"([{"email":"teo@x.com","name":"Teo","from_recent":true},{"email":"tereza@x.com","name":"Tereza"}])");
    EXPECT_EQ(suggestions_json({{"a@x", "", false}}), R"([{"email":"a@x"}])");
}

}  // namespace
}  // namespace ondrel::mail::contacts

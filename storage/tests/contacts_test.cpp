#include <gtest/gtest.h>

#include "storage/contacts.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::migrated_database;

ContactRow contact(std::string uid, std::string name, std::string account = "ana@x") {
    ContactRow row;
    row.account_email = std::move(account);
    row.uid = std::move(uid);
    row.full_name = std::move(name);
    row.created_at = "2026-06-01T09:00:00Z";
    row.updated_at = row.created_at;
    return row;
}

ContactGroupRow group(std::string name, std::string members, std::string account = "ana@x") {
    ContactGroupRow row;
    row.account_email = std::move(account);
    row.name = std::move(name);
    row.members_json = std::move(members);
    row.created_at = "2026-06-01T09:00:00Z";
    row.updated_at = row.created_at;
    return row;
}

std::vector<std::string> names(const std::vector<ContactRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.full_name);
    return out;
}

TEST(Contacts, ListingSortsByNameIgnoringAsciiCaseThenIdAndHonoursTheLimit) {
    sqlite::Connection db = migrated_database();
    for (const auto& [uid, name] : std::vector<std::pair<std::string, std::string>>{
             {"1", "bruno"}, {"2", "Alice"}, {"3", "Élida"}, {"4", "alice"}, {"5", "Zé"}}) {
        ASSERT_TRUE(upsert_contact(db, contact(uid, name)));
    }
    ASSERT_TRUE(upsert_contact(db, contact("6", "Aaron", "outra@x")));
    EXPECT_EQ(names(*list_contacts(db, "ana@x", 0)), (std::vector<std::string>{"Alice", "alice", "bruno", "Zé", "Élida"}));
    EXPECT_EQ(names(*list_contacts(db, "ana@x", 3)), (std::vector<std::string>{"Alice", "alice", "bruno"}));
}

TEST(Contacts, LimitZeroMeansFiveHundred) {
    sqlite::Connection db = migrated_database();
    for (int i = 0; i < 510; ++i) ASSERT_TRUE(upsert_contact(db, contact(std::to_string(i), "c" + std::to_string(i))));
    EXPECT_EQ(list_contacts(db, "ana@x", 0)->size(), 500u);
    EXPECT_EQ(list_contacts(db, "ana@x", 505)->size(), 505u);
}

TEST(Contacts, UpsertLandsOnTheSameUidAndRestoresASoftDeletedContact) {
    sqlite::Connection db = migrated_database();
    ContactRow row = contact("uid-1", "Ana Souza");
    row.emails_json = R"([ "ana@souza.com" ,  "a@s.com" ])";
    row.photo_mime = "image/png";
    row.photo_base64 = "iVBORw0=";
    auto id = upsert_contact(db, row);
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(*soft_delete_contact(db, *id, "2026-06-02T00:00:00Z"));
    EXPECT_FALSE(*soft_delete_contact(db, *id, "2026-06-03T00:00:00Z"));
    EXPECT_TRUE(list_contacts(db, "ana@x", 0)->empty());

    ContactRow again = contact("uid-1", "Ana S.");
    again.created_at = "2030-01-01T00:00:00Z";
    again.emails_json = row.emails_json;
    EXPECT_EQ(*upsert_contact(db, again), *id);
    auto listed = list_contacts(db, "ana@x", 0);
    ASSERT_EQ(listed->size(), 1u);
    ContactRow expected = again;
    expected.id = *id;
    expected.created_at = row.created_at;
    EXPECT_EQ(listed->front(), expected) << "JSON byte for byte, photo cleared, creation kept";
    EXPECT_NE(*upsert_contact(db, contact("uid-1", "Outra conta", "bia@x")), *id) << "the same uid in another account";
}

TEST(Contacts, UpdateByIdKeepsIdentityAndFailsForAMissingId) {
    sqlite::Connection db = migrated_database();
    auto id = upsert_contact(db, contact("u", "Nome"));
    ContactRow row = contact("outro-uid", "Nome novo", "outra@x");
    row.id = *id;
    row.ctag = "ctag-2";
    row.categories_json = R"(["Família"])";
    ASSERT_TRUE(update_contact(db, row));
    ContactRow expected = row;
    expected.uid = "u";
    expected.account_email = "ana@x";
    EXPECT_EQ(list_contacts(db, "ana@x", 0)->front(), expected);

    row.id = 777;
    auto missing = update_contact(db, row);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is_no_rows());
    EXPECT_EQ(missing.error().message(), "erro de consulta SQL: Query returned no rows");
}

TEST(ContactGroups, NameMatchesWithoutAsciiCaseWithinAnAccount) {
    sqlite::Connection db = migrated_database();
    auto team = upsert_contact_group(db, group("Team", R"(["a@x"])"));
    auto same = upsert_contact_group(db, group("team", R"(["b@x"])"));
    auto other_account = upsert_contact_group(db, group("team", "[]", "bia@x"));
    ASSERT_TRUE(team && same && other_account);
    EXPECT_EQ(*same, *team);
    EXPECT_NE(*other_account, *team);
    auto found = find_contact_group(db, "ana@x", "TEAM");
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->name, "Team");
    EXPECT_EQ((*found)->members_json, R"(["b@x"])");

    EXPECT_TRUE(*soft_delete_contact_group(db, *team, "2026-06-02T00:00:00Z"));
    EXPECT_FALSE(*soft_delete_contact_group(db, *team, "2026-06-03T00:00:00Z"));
    EXPECT_EQ(*find_contact_group(db, "ana@x", "team"), std::nullopt);
    EXPECT_TRUE(list_contact_groups(db, "ana@x", 0)->empty());
    EXPECT_EQ(*upsert_contact_group(db, group("team", "[]")), *team) << "restored under its id";
    EXPECT_EQ(list_contact_groups(db, "ana@x", 0)->size(), 1u);
}

TEST(ContactGroups, RenameOntoAnotherGroupFailsAndMissingIdIsNoRows) {
    sqlite::Connection db = migrated_database();
    auto family = upsert_contact_group(db, group("Família", "[]"));
    ASSERT_TRUE(upsert_contact_group(db, group("Trabalho", "[]")));
    ContactGroupRow row = group("TRABALHO", "[]");
    row.id = *family;
    auto clash = update_contact_group(db, row);
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error().message(),
              "erro de consulta SQL: UNIQUE constraint failed: contact_groups.account_email, contact_groups.name");
    EXPECT_EQ((*find_contact_group(db, "ana@x", "família"))->id, *family) << "NOCASE folds ASCII only";
    row.id = 999;
    EXPECT_TRUE(update_contact_group(db, row).error().is_no_rows());
    auto groups = list_contact_groups(db, "ana@x", 0);
    std::vector<std::string> listed;
    for (const auto& g : *groups) listed.push_back(g.name);
    EXPECT_EQ(listed, (std::vector<std::string>{"Família", "Trabalho"}));
}

}  // namespace
}  // namespace ondrel::storage

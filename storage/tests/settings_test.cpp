#include <gtest/gtest.h>

#include <stdexcept>

#include "storage/settings.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::migrated_database;

TEST(Settings, UpsertKeepsOneRowWithTheLastValueAndSqliteTime) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(set_app_setting(db, "updater.channel", "stable"));
    ASSERT_TRUE(db.execute("UPDATE app_settings SET updated_at = 1"));
    ASSERT_TRUE(set_app_setting(db, "updater.channel", "beta"));
    EXPECT_EQ(*get_app_setting(db, "updater.channel"), "beta");
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM app_settings"), 1);
    EXPECT_LE(count_rows(db, "SELECT abs(updated_at - CAST(strftime('%s', 'now') AS INTEGER)) FROM app_settings"), 2)
        << "the second write took SQLite's current time";
}

TEST(Settings, ValuesAndKeysAreKeptExactly) {
    sqlite::Connection db = migrated_database();
    const std::string odd_value = "  [1,\t2] \n\"não json";
    ASSERT_TRUE(set_app_setting(db, "general.theme", odd_value));
    ASSERT_TRUE(set_app_setting(db, "General.Theme", "\"dark\""));
    ASSERT_TRUE(set_app_setting(db, "mail.signature.default", ""));
    EXPECT_EQ(*get_app_setting(db, "general.theme"), odd_value);
    EXPECT_EQ(*get_app_setting(db, "General.Theme"), "\"dark\"");
    EXPECT_EQ(*get_app_setting(db, "mail.signature.default"), std::optional<std::string>(""))
        << "an empty value is a value";
    EXPECT_EQ(*get_app_setting(db, "general.language"), std::nullopt) << "an absent key is none, not empty";

    auto all = list_app_settings(db);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, (std::unordered_map<std::string, std::string>{
                        {"general.theme", odd_value}, {"General.Theme", "\"dark\""}, {"mail.signature.default", ""}}));
}

TEST(Settings, DeleteAndListOnAnEmptyTable) {
    sqlite::Connection db = migrated_database();
    EXPECT_TRUE(list_app_settings(db)->empty());
    EXPECT_TRUE(delete_app_setting(db, "nao.existe")) << "deleting an absent key is no error";
    ASSERT_TRUE(set_app_setting(db, "zoom.docs", "120"));
    ASSERT_TRUE(delete_app_setting(db, "zoom.docs"));
    EXPECT_EQ(*get_app_setting(db, "zoom.docs"), std::nullopt);
}

TEST(Settings, SqliteFailuresAreQueryErrors) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(db.execute_batch("DROP TABLE app_settings"));
    auto value = get_app_setting(db, "k");
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().kind(), StorageError::Kind::Query);
    EXPECT_EQ(value.error().message(), "erro de consulta SQL: no such table: app_settings");
    EXPECT_FALSE(set_app_setting(db, "k", "v").has_value());
    EXPECT_FALSE(list_app_settings(db).has_value());
}

// Outside the commands, an unavailable connection reads as no value and a write is skipped.
TEST(Settings, LenientAccessThroughDbState) {
    EXPECT_EQ(get_app_setting_or_none(nullptr, "updater.last_check_ts"), std::nullopt);
    set_app_setting_if_possible(nullptr, "updater.last_check_ts", "1");

    DbState state(migrated_database());
    set_app_setting_if_possible(&state, "updater.last_check_ts", "1700000000");
    EXPECT_EQ(get_app_setting_or_none(&state, "updater.last_check_ts"), "1700000000");
    EXPECT_EQ(get_app_setting_or_none(&state, "updater.last_check_status"), std::nullopt);

    try {
        auto guard = state.lock();
        throw std::runtime_error("falha dentro do lock");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(state.is_poisoned());
    EXPECT_EQ(get_app_setting_or_none(&state, "updater.last_check_ts"), std::nullopt);
    set_app_setting_if_possible(&state, "updater.last_check_ts", "2");
    auto connection = state.lock_ignoring_poison();
    EXPECT_EQ(*get_app_setting(*connection, "updater.last_check_ts"), "1700000000") << "the write was skipped";
}

}  // namespace
}  // namespace ondrel::storage

#include <gtest/gtest.h>

#include "storage/sqlite/connection.hpp"
#include "storage/sqlite/transaction.hpp"

namespace ondrel::storage::sqlite {
namespace {

Connection memory() {
    auto connection = Connection::open_in_memory();
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
}

// Each read names the SQL value it is given and whether the typed read must refuse it.
TEST(SqliteStatement, TypedReadsRefuseOtherTypes) {
    Connection db = memory();
    struct Case {
        const char* value;
        const char* read;
        bool ok;
    } cases[] = {
        {"'abc'", "text", true},       {"42", "text", false},          {"NULL", "text", false},
        {"x'00'", "text", false},      {"NULL", "optional_text", true}, {"'x'", "optional_text", true},
        {"7", "optional_text", false}, {"42", "int64", true},          {"'42'", "int64", false},
        {"4.5", "int64", false},       {"NULL", "int64", false},        {"4294967295", "uint32", true},
        {"4294967296", "uint32", false}, {"-1", "uint32", false},       {"5", "boolean", true},
        {"'1'", "boolean", false},     {"3", "real", true},             {"2.5", "real", true},
        {"'2.5'", "real", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " of " + c.value);
        auto stmt = db.prepare(std::string("SELECT ") + c.value + " AS v");
        ASSERT_TRUE(stmt.has_value());
        ASSERT_TRUE(*stmt->step());
        bool ok = false;
        std::string error;
        auto check = [&](const auto& result) {
            ok = result.has_value();
            if (!ok) error = result.error().message();
        };
        const std::string read = c.read;
        if (read == "text") check(stmt->text(0));
        if (read == "optional_text") check(stmt->optional_text(0));
        if (read == "int64") check(stmt->int64(0));
        if (read == "uint32") check(stmt->uint32(0));
        if (read == "boolean") check(stmt->boolean(0));
        if (read == "real") check(stmt->real(0));
        EXPECT_EQ(ok, c.ok) << error;
        if (!ok) {
            EXPECT_NE(error.find("(v)"), std::string::npos) << "the error names the column: " << error;
        }
    }
}

TEST(SqliteStatement, BindAllMapsEmptyOptionalsToNullAndStopsAtTheFirstFailure) {
    Connection db = memory();
    auto stmt = db.prepare("SELECT ?1 IS NULL, ?2, ?3, ?4, ?5 IS NULL, ?5");
    ASSERT_TRUE(stmt.has_value());
    ASSERT_TRUE(stmt->bind_all(std::optional<std::string>(), true, std::uint32_t{4000000000u}, std::string("t"),
                               std::string_view()));
    ASSERT_TRUE(*stmt->step());
    EXPECT_EQ(*stmt->int64(0), 1);
    EXPECT_EQ(*stmt->int64(1), 1);
    EXPECT_EQ(*stmt->int64(2), 4000000000);
    EXPECT_EQ(*stmt->text(3), "t");
    EXPECT_EQ(*stmt->int64(4), 0) << "an empty view is an empty text, not NULL";
    EXPECT_EQ(*stmt->text(5), "");

    auto short_stmt = db.prepare("SELECT ?1");
    ASSERT_TRUE(short_stmt.has_value());
    auto bound = short_stmt->bind_all(1, 2);
    ASSERT_FALSE(bound.has_value());
    EXPECT_EQ(bound.error().message(), "column index out of range");
}

TEST(SqliteTransaction, RollsBackWhenLeftWithoutCommit) {
    Connection db = memory();
    ASSERT_TRUE(db.execute_batch("CREATE TABLE t (x INTEGER)"));
    {
        auto tx = Transaction::begin(db, Begin::Immediate);
        ASSERT_TRUE(tx.has_value());
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?1)", 1));
    }
    EXPECT_FALSE(db.in_transaction());
    {
        auto tx = Transaction::begin(db, Begin::Deferred);
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?1)", 2));
        ASSERT_TRUE(tx->commit());
    }
    auto stmt = db.prepare("SELECT group_concat(x) FROM t");
    ASSERT_TRUE(*stmt->step());
    EXPECT_EQ(*stmt->text(0), "2");
}

TEST(SqliteConnection, CachedStatementsComeBackRewoundAndUnbound) {
    Connection db = memory();
    ASSERT_TRUE(db.execute_batch("CREATE TABLE t (x INTEGER)"));
    constexpr std::string_view sql = "INSERT INTO t VALUES (?1)";
    sqlite3_stmt* first = nullptr;
    {
        auto stmt = db.prepare_cached(sql);
        ASSERT_TRUE(stmt.has_value());
        first = (*stmt)->handle();
        ASSERT_TRUE((*stmt)->bind_all(1));
        ASSERT_TRUE((*stmt)->run());
    }
    {
        auto stmt = db.prepare_cached(sql);
        EXPECT_EQ((*stmt)->handle(), first) << "the prepared statement is reused";
        ASSERT_TRUE((*stmt)->run()) << "no binding is left over: NULL is inserted";
    }
    auto check = db.prepare("SELECT count(*), count(x) FROM t");
    ASSERT_TRUE(*check->step());
    EXPECT_EQ(*check->int64(0), 2);
    EXPECT_EQ(*check->int64(1), 1);
}

TEST(SqliteConnection, ExecuteReportsChangedRowsAndSqliteErrors) {
    Connection db = memory();
    ASSERT_TRUE(db.execute_batch("CREATE TABLE t (x INTEGER UNIQUE); INSERT INTO t VALUES (1), (2), (3);"));
    EXPECT_EQ(*db.execute("DELETE FROM t WHERE x >= ?1", 2), 2);
    auto dup = db.execute("INSERT INTO t VALUES (?1)", 1);
    ASSERT_FALSE(dup.has_value());
    EXPECT_TRUE(dup.error().is_constraint());
    EXPECT_EQ(dup.error().message(), "UNIQUE constraint failed: t.x");
    auto bad = db.prepare("SELEC 1");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "near \"SELEC\": syntax error");
}

}  // namespace
}  // namespace ondrel::storage::sqlite

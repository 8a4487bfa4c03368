#include "sheets/consulta/agregados.hpp"
#include "sheets/consulta/guarda.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

namespace ondrel::sheets::consulta {
namespace {

using storage::sqlite::Connection;

// The first column of every row as text ("null" for NULL, reals with %g, texts quoted).
std::string linhas_texto(Connection& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) return "erro: " + stmt.error().message();
    std::string out;
    for (;;) {
        auto more = stmt->step();
        if (!more) return "erro: " + more.error().message();
        if (!*more) return out;
        sqlite3_stmt* s = stmt->handle();
        if (!out.empty()) out += ' ';
        switch (sqlite3_column_type(s, 0)) {
            case SQLITE_NULL:
                out += "null";
                break;
            case SQLITE_INTEGER:
                out += "i" + std::to_string(sqlite3_column_int64(s, 0));
                break;
            case SQLITE_FLOAT: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "r%g", sqlite3_column_double(s, 0));
                out += buf;
                break;
            }
            default:
                out += "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "'";
        }
    }
}

TEST(AgregadosDaConsulta, SpreadsheetSemanticsAndIgnoredCells) {
    auto db = Connection::open_in_memory();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute_batch("CREATE TABLE v(x); CREATE TABLE e(x);"
                                  "INSERT INTO v VALUES (1),('abc'),(2),(''),(NULL),(x'00');"));
    auto ignored = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(registrar_agregados(*db, ignored));
    const struct {
        std::string sql;
        std::string rows;
        std::uint64_t ignored;
    } cases[] = {
        {"SELECT SUM(x) FROM v", "r3", 2},  // 'abc' and the blob; the empty text adds none
        {"SELECT TOTAL(x) FROM v", "r3", 2},
        {"SELECT AVG(x) FROM v", "r1.5", 2},
        {"SELECT COUNT(x) FROM v", "i2", 2},
        {"SELECT COUNT(*) FROM v", "i6", 0},
        {"SELECT MIN(x) FROM v", "r1", 0},
        {"SELECT MAX(x) FROM v", "r2", 0},
        {"SELECT MAX(x) FROM v WHERE typeof(x) = 'text'", "'abc'", 0},
        {"SELECT MIN(x) FROM v WHERE typeof(x) = 'text'", "''", 0},
        {"SELECT MAX(x) FROM (SELECT 5 AS x UNION ALL SELECT 'zebra')", "r5", 0},
        {"SELECT MAX(x) FROM (SELECT 'ab' AS x UNION ALL SELECT 'a')", "'ab'", 0},
        {"SELECT AVG(x) FROM (SELECT '1' AS x UNION ALL SELECT '2')", "null", 2},
        {"SELECT MIN(x) FROM v WHERE typeof(x) = 'blob'", "null", 0},
        {"SELECT SUM(x) FROM e", "r0", 0},
        {"SELECT AVG(x) FROM e", "null", 0},
        {"SELECT MIN(x) FROM e", "null", 0},
        {"SELECT COUNT(x) FROM e", "i0", 0},
        {"SELECT MIN(3, 1, 2)", "i1", 0},
        // string_agg joins as group_concat does: NULLs skipped, the separator between values only.
        {"SELECT string_agg(x, ', ') FROM v WHERE typeof(x) <> 'blob'", "'1, abc, 2, '", 0},
        {"SELECT string_agg(x, NULL) FROM v WHERE typeof(x) = 'integer'", "'12'", 0},
        {"SELECT string_agg(x, ',') FROM e", "null", 0},
        {"SELECT string_agg(x, ',') FROM v WHERE x IS NULL", "null", 0},
        {"SELECT SUM(x) OVER (ORDER BY rowid ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM v WHERE typeof(x) <> 'blob'",
         "r1 r1 r2 r2 r0", 1},  // a text is counted once, as it enters the frame
        {"SELECT MAX(x) OVER (ORDER BY rowid ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM v WHERE typeof(x) IN ('integer')",
         "r1 r2", 0},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = ignored->load();
        EXPECT_EQ(linhas_texto(*db, c.sql), c.rows) << c.sql;
        EXPECT_EQ(ignored->load() - before, c.ignored) << c.sql;
    }
    // A NaN does not displace a number, either way round.
    const auto nan_first = linhas_texto(*db, "SELECT MIN(x) FROM (SELECT 0.0/0.0 AS x UNION ALL SELECT 2.0)");
    EXPECT_TRUE(nan_first == "r2" || nan_first == "null") << nan_first;  // SQLite turns 0.0/0.0 into NULL
}

TEST(GuardaDaConsulta, RefusesWritesAndRecordsTheFirstAction) {
    const struct {
        std::string sql;
        bool allowed;
        std::optional<std::string> recorded;
    } cases[] = {
        {"SELECT upper(x) FROM dados", true, std::nullopt},
        {"SELECT * FROM sqlite", true, std::nullopt},
        {"SELECT * FROM sqlitex", true, std::nullopt},
        {"SELECT * FROM sqlite_master", false, "sqlite_master"},
        {"SELECT * FROM SQLITE_MASTER", false, "sqlite_master"},
        {"SELECT Load_Extension('x')", false, "load_extension"},  // SQLite names it its own way
        {"SELECT load_extension('x')", false, "load_extension"},
        {"INSERT INTO dados VALUES (1)", false, "INSERT"},
        {"DELETE FROM dados", false, "DELETE"},
        {"UPDATE dados SET x = 1", false, "UPDATE"},
        // Creating and dropping first write SQLite's own schema table: refused, named by the text.
        {"CREATE TABLE y(a)", false, std::nullopt},
        {"DROP TABLE dados", false, std::nullopt},
        {"PRAGMA user_version", false, "PRAGMA"},
        {"SELECT * FROM pragma_tabela", false, "pragma_tabela"},
        // Refused inside SQLite's own pragma table, where the guard is told of no action it names.
        {"SELECT * FROM pragma_table_info('dados')", false, std::nullopt},
        {"BEGIN", false, "TRANSACTION"},
        {"SAVEPOINT s", false, "TRANSACTION"},
        {"ATTACH ':memory:' AS y", false, "attach"},
        {"DETACH y", false, "detach"},
        {"ALTER TABLE dados ADD COLUMN z", false, "ALTER"},
        {"ANALYZE", false, "ANALYZE"},
        {"REINDEX ix", false, "REINDEX"},
        {"INSERT INTO seq(x) VALUES (1)", false, "INSERT"},
        {"INSERT INTO sqlite_sequence VALUES ('x', 1)", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto db = Connection::open_in_memory();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute_batch("CREATE TABLE dados(x); CREATE TABLE sqlite(x); CREATE TABLE sqlitex(x);"
                                      "CREATE TABLE seq(id INTEGER PRIMARY KEY AUTOINCREMENT, x); CREATE INDEX ix ON dados(x); CREATE TABLE pragma_tabela(x);"));
        const auto registro = instalar_guarda(*db);
        const auto prepared = db->prepare(c.sql);
        EXPECT_EQ(prepared.has_value(), c.allowed) << c.sql;
        // SQLite passes the schema table under its own spelling, whatever the query wrote.
        auto recorded = registro->acao();
        if (recorded && c.recorded == "sqlite_master") {
            for (char& ch : *recorded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        EXPECT_EQ(recorded, c.recorded) << c.sql;
    }
}

}  // namespace
}  // namespace ondrel::sheets::consulta

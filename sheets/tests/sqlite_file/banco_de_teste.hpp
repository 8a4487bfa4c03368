#pragma once
// Small helpers of the database-as-workbook tests: a database file built from SQL text, the
// rows a query gives back as texts, and sheets written as rows of cell values.
#include "core/tests/temp_dir.hpp"
#include "sheets/model/workbook.hpp"
#include "storage/sqlite/connection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace ondrel::sheets::sqlite_file::teste {

inline void criar_banco(const std::filesystem::path& caminho, const std::string& sql) {
    auto db = storage::sqlite::Connection::open(caminho);
    ASSERT_TRUE(db.has_value());
    auto ok = db->execute_batch(sql);
    ASSERT_TRUE(ok.has_value()) << ok.error().message();
}

// Every row of the query, each value as SQLite's own text form ("NULL" for NULL), joined by "|".
inline std::vector<std::string> linhas_do_banco(const std::filesystem::path& caminho, const std::string& sql) {
    std::vector<std::string> out;
    auto db = storage::sqlite::Connection::open(caminho);
    if (!db) return {"<falha ao abrir>"};
    auto stmt = db->prepare(sql);
    if (!stmt) return {"<falha: " + stmt.error().message() + ">"};
    while (true) {
        auto more = stmt->step();
        if (!more || !*more) break;
        std::string linha;
        for (int c = 0; c < stmt->column_count(); ++c) {
            if (c > 0) linha += '|';
            const auto* t = sqlite3_column_text(stmt->handle(), c);
            linha += t == nullptr ? "NULL" : reinterpret_cast<const char*>(t);
        }
        out.push_back(linha);
    }
    return out;
}

inline Row linha(std::initializer_list<CellValue> valores) {
    Row row;
    for (const auto& v : valores) row.cells.emplace_back(v);
    return row;
}

inline CellValue t(std::string s) { return CellValue::string(std::move(s)); }
inline CellValue n(double x) { return CellValue::number(x); }
inline CellValue vazio() { return CellValue::empty(); }

}  // namespace ondrel::sheets::sqlite_file::teste

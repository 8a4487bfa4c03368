#include "storage/sqlite/statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>

namespace ondrel::storage::sqlite {

namespace {

const char* type_name(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
    }
}

}  // namespace

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Error Statement::error() const { return Error::from_connection(sqlite3_db_handle(stmt_)); }

Error Statement::type_error(int column, const char* expected) const {
    return Error(Error::kColumnType,
                 fmt::format("tipo inválido na coluna {} ({}): esperado {}, encontrado {}", column,
                             column_name(column), expected,
                             type_name(sqlite3_column_type(stmt_, column))));
}

Result<void> Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return std::unexpected(error());
    return {};
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(error());
    return {};
}

Result<void> Statement::bind_double(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) return std::unexpected(error());
    return {};
}

Result<void> Statement::bind_text(int index, std::string_view value) {
    // A default string_view has no data pointer, which SQLite would bind as NULL: an empty text
    // must stay an empty text.
    const char* data = value.data() != nullptr ? value.data() : "";
    const int rc = sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) return std::unexpected(error());
    return {};
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(error());
}

Result<void> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return std::unexpected(row.error());
        if (!*row) return {};
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Result<std::string> Statement::text(int column) const {
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return std::unexpected(type_error(column, "TEXT"));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::string>();
    return text(column);
}

Result<std::int64_t> Statement::int64(int column) const {
    if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
        return std::unexpected(type_error(column, "INTEGER"));
    }
    return sqlite3_column_int64(stmt_, column);
}

Result<std::uint32_t> Statement::uint32(int column) const {
    auto value = int64(column);
    if (!value) return std::unexpected(value.error());
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(Error(Error::kValueRange,
                                     fmt::format("valor {} fora do intervalo de 32 bits sem sinal na coluna {} ({})",
                                                 *value, column, column_name(column))));
    }
    return static_cast<std::uint32_t>(*value);
}

Result<bool> Statement::boolean(int column) const {
    auto value = int64(column);
    if (!value) return std::unexpected(value.error());
    return *value != 0;
}

Result<double> Statement::real(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::unexpected(type_error(column, "REAL"));
    return sqlite3_column_double(stmt_, column);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string_view Statement::column_name(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? std::string_view(name) : std::string_view("?");
}

}  // namespace ondrel::storage::sqlite

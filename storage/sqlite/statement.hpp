#pragma once
// A prepared statement: binding by position (?1, ?2 ...), stepping, and typed reads of the
// current row that fail on a type mismatch instead of converting (a text column read as an
// integer, or NULL read as a required value, is an error, never a silent 0 or "").
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "storage/sqlite/error.hpp"

struct sqlite3_stmt;

namespace ondrel::storage::sqlite {

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are 1-based, as in the SQL texts (?1 is index 1). Texts are copied by SQLite.
    Result<void> bind_null(int index);
    Result<void> bind_int64(int index, std::int64_t value);
    Result<void> bind_double(int index, double value);
    Result<void> bind_text(int index, std::string_view value);

    // Binds every argument in order from ?1: integers and bools as INTEGER, floating values as
    // REAL, texts as TEXT, an empty optional (or nullptr) as NULL.
    template <class... Args>
    Result<void> bind_all(const Args&... args);

    // true when a row is ready to read, false when the statement has finished.
    Result<bool> step();
    // Steps until the statement finishes, ignoring any rows.
    Result<void> run();
    // Rewinds the statement and clears its bindings, ready for the next use.
    void reset();

    Result<std::string> text(int column) const;
    Result<std::optional<std::string>> optional_text(int column) const;
    Result<std::int64_t> int64(int column) const;
    Result<std::uint32_t> uint32(int column) const;
    // Any integer other than 0 reads as true.
    Result<bool> boolean(int column) const;
    // INTEGER or REAL, read as a double.
    Result<double> real(int column) const;

    int column_count() const;
    std::string_view column_name(int column) const;
    sqlite3_stmt* handle() const { return stmt_; }
    sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

private:
    Error error() const;
    Error type_error(int column, const char* expected) const;

    sqlite3_stmt* stmt_ = nullptr;
};

namespace detail {

inline Result<void> bind_one(Statement& s, int i, std::nullptr_t) { return s.bind_null(i); }
inline Result<void> bind_one(Statement& s, int i, bool v) { return s.bind_int64(i, v ? 1 : 0); }
template <std::integral T>
    requires(!std::same_as<T, bool>)
Result<void> bind_one(Statement& s, int i, T v) {
    return s.bind_int64(i, static_cast<std::int64_t>(v));
}
inline Result<void> bind_one(Statement& s, int i, double v) { return s.bind_double(i, v); }
inline Result<void> bind_one(Statement& s, int i, std::string_view v) { return s.bind_text(i, v); }
inline Result<void> bind_one(Statement& s, int i, const std::string& v) { return s.bind_text(i, v); }
inline Result<void> bind_one(Statement& s, int i, const char* v) { return s.bind_text(i, v); }
template <class T>
Result<void> bind_one(Statement& s, int i, const std::optional<T>& v) {
    if (!v) return s.bind_null(i);
    return bind_one(s, i, *v);
}

}  // namespace detail

template <class... Args>
Result<void> Statement::bind_all(const Args&... args) {
    int index = 0;
    Result<void> result;
    // Stops at the first failing bind; the fold's short-circuit keeps later ones from running.
    (void)((result = detail::bind_one(*this, ++index, args), result.has_value()) && ...);
    return result;
}

}  // namespace ondrel::storage::sqlite

#pragma once
// The error of the SQLite wrapper: SQLite's result code with its message, or one of the wrapper's
// own failures (no row where one was required, a column of another type than the caller reads).
// The text is what the storage layer puts after its Portuguese prefix.
#include <expected>
#include <string>

struct sqlite3;

namespace ondrel::storage::sqlite {

class Error {
public:
    // Codes of the wrapper's own failures, outside SQLite's range of result codes.
    static constexpr int kNoRows = -1;
    static constexpr int kColumnType = -2;
    static constexpr int kValueRange = -3;

    Error(int code, std::string message) : code_(code), message_(std::move(message)) {}

    // The last error of a connection (sqlite3_extended_errcode and sqlite3_errmsg).
    static Error from_connection(sqlite3* db);
    static Error from_code(int code);
    static Error no_rows();

    int code() const { return code_; }
    int primary_code() const { return code_ < 0 ? code_ : (code_ & 0xff); }
    const std::string& message() const { return message_; }

    bool is_busy_or_locked() const;
    bool is_no_rows() const { return code_ == kNoRows; }
    bool is_constraint() const;

    bool operator==(const Error&) const = default;

private:
    int code_;
    std::string message_;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace ondrel::storage::sqlite

#pragma once
// Reads the columns of the current row left to right, keeping the first failure, so a row
// record can be filled in one braced initialiser (whose elements are evaluated in order):
//
//     RowReader r(stmt);
//     Task task{.id = r.int64(), .title = r.text(), .due_date = r.optional_text()};
//     return r.finish(std::move(task));
//
// After a failure the remaining reads give empty values and finish() returns the failure.
#include <cstdint>
#include <optional>
#include <string>

#include "storage/sqlite/statement.hpp"

namespace ondrel::storage::sqlite {

class RowReader {
public:
    explicit RowReader(const Statement& stmt) : stmt_(stmt) {}

    std::string text() { return take(stmt_.text(column_++)); }
    std::optional<std::string> optional_text() { return take(stmt_.optional_text(column_++)); }
    std::int64_t int64() { return take(stmt_.int64(column_++)); }
    std::uint32_t uint32() { return take(stmt_.uint32(column_++)); }
    bool boolean() { return take(stmt_.boolean(column_++)); }
    double real() { return take(stmt_.real(column_++)); }

    template <class T>
    Result<T> finish(T value) {
        if (error_) return std::unexpected(std::move(*error_));
        return value;
    }

private:
    template <class T>
    T take(Result<T> result) {
        if (result) return std::move(*result);
        if (!error_) error_ = std::move(result.error());
        return T{};
    }

    const Statement& stmt_;
    int column_ = 0;
    std::optional<Error> error_;
};

}  // namespace ondrel::storage::sqlite

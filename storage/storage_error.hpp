#pragma once
// The error of every storage operation: a fixed Portuguese prefix followed by the inner cause.
// Command handlers show message() as it stands.
#include <string>
#include <string_view>

#include "storage/sqlite/error.hpp"

namespace ondrel::storage {

// The log target of the storage layer.
inline constexpr std::string_view kLogTarget = "ondrel_storage";

class StorageError {
public:
    // In declaration order; peers match on the kind, never on the text.
    enum class Kind { Open, CreateDataDir, Pragma, Migrations, Query, Serialization, InvalidData };

    static StorageError open(std::string path, sqlite::Error cause);
    static StorageError create_data_dir(std::string path, std::string io_error);
    static StorageError pragma(std::string pragma, sqlite::Error cause);
    static StorageError migrations(std::string runner_error);
    static StorageError query(sqlite::Error cause);
    static StorageError serialization(std::string json_error);
    static StorageError invalid_data(std::string message);

    Kind kind() const { return kind_; }
    std::string message() const;
    // The SQLite cause of Open, Pragma and Query; code() is 0 for the other kinds.
    const sqlite::Error& sqlite_cause() const { return sqlite_; }
    bool is_no_rows() const { return kind_ == Kind::Query && sqlite_.is_no_rows(); }

private:
    StorageError(Kind kind, std::string subject, std::string cause, sqlite::Error sqlite)
        : kind_(kind), subject_(std::move(subject)), cause_(std::move(cause)), sqlite_(std::move(sqlite)) {}

    Kind kind_;
    std::string subject_;  // the path or the pragma
    std::string cause_;
    sqlite::Error sqlite_;
};

template <class T>
using StorageResult = std::expected<T, StorageError>;

// Wraps a wrapper-level result into the Query kind.
template <class T>
StorageResult<T> query_result(sqlite::Result<T>&& result) {
    if (!result) return std::unexpected(StorageError::query(std::move(result.error())));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace ondrel::storage

#pragma once
// One SQLite connection (RAII over sqlite3*), with a small cache of prepared statements for the
// statements a caller runs many times in a row (an upsert per synchronised message). A
// connection is not thread-safe: it is opened without SQLite's per-connection mutex, and its
// owner serialises every use (the shared connection sits behind DbState's mutex).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/error.hpp"
#include "storage/sqlite/statement.hpp"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace ondrel::storage::sqlite {

class Connection;

// A statement borrowed from the connection's cache; rewound and given back when it goes out of
// scope. The connection must outlive it.
class CachedStatement {
public:
    CachedStatement(CachedStatement&& other) noexcept = default;
    CachedStatement& operator=(CachedStatement&&) = delete;
    ~CachedStatement();

    Statement& operator*() { return stmt_; }
    Statement* operator->() { return &stmt_; }

private:
    friend class Connection;
    struct Cache;
    CachedStatement(Cache* cache, std::string sql, Statement stmt)
        : cache_(cache), sql_(std::move(sql)), stmt_(std::move(stmt)) {}

    Cache* cache_;
    std::string sql_;
    Statement stmt_;
};

class Connection {
public:
    // Read-write, created when missing, URI file names allowed, no per-connection mutex.
    static Result<Connection> open(const std::filesystem::path& path);
    static Result<Connection> open_in_memory();
    // A URI file name ("file:...?mode=ro") opened read-only, no per-connection mutex.
    static Result<Connection> open_read_only_uri(const std::string& uri);

    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();

    // Runs one or more statements separated by semicolons; rows they return are ignored.
    Result<void> execute_batch(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);
    Result<CachedStatement> prepare_cached(std::string_view sql);

    // Runs one statement with its parameters and returns the number of rows it changed.
    template <class... Args>
    Result<std::int64_t> execute(std::string_view sql, const Args&... args);

    Result<void> set_busy_timeout(std::chrono::milliseconds timeout);

    // Called every `instructions` virtual-machine steps of a running statement; returning true
    // interrupts it (the statement fails with SQLITE_INTERRUPT). An empty function removes it.
    void set_progress_handler(int instructions, std::function<bool()> interrupt);
    // The authorizer SQLite consults while preparing: (action code, the four texts SQLite passes,
    // each possibly null) to SQLITE_OK, SQLITE_DENY or SQLITE_IGNORE. Replaces any earlier one.
    using Authorizer = std::function<int(int, const char*, const char*, const char*, const char*)>;
    void set_authorizer(Authorizer authorizer);
    // sqlite3_db_config with one integer setting (SQLITE_DBCONFIG_DEFENSIVE and the like).
    Result<void> configure(int option, int value);
    // sqlite3_limit: sets a run-time limit and returns the previous one; a negative value only reads.
    int limit(int id, int value);

    // Registers an aggregate that can also run as a window function (inverse and value given)
    // under `name` with `arguments` arguments; `destroy` releases `user_data` when SQLite drops
    // the function, also when the registration fails.
    struct WindowFunction {
        void (*step)(sqlite3_context*, int, sqlite3_value**) = nullptr;
        void (*final)(sqlite3_context*) = nullptr;
        void (*value)(sqlite3_context*) = nullptr;
        void (*inverse)(sqlite3_context*, int, sqlite3_value**) = nullptr;
        void* user_data = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    Result<void> create_window_function(const std::string& name, int arguments, int flags, const WindowFunction& f);

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    bool in_transaction() const;
    sqlite3* handle() const;

private:
    struct Impl;
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

template <class... Args>
Result<std::int64_t> Connection::execute(std::string_view sql, const Args&... args) {
    auto stmt = prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_all(args...); !bound) return std::unexpected(bound.error());
    if (auto ran = stmt->run(); !ran) return std::unexpected(ran.error());
    return changes();
}

// Reads every row with map (a callable taking the statement and returning Result<T>). A failure
// on any row fails the whole read: callers never see a partial list.
template <class F>
auto collect_rows(Statement& stmt, F&& map) -> Result<std::vector<typename std::invoke_result_t<F, Statement&>::value_type>> {
    using T = typename std::invoke_result_t<F, Statement&>::value_type;
    std::vector<T> rows;
    for (;;) {
        auto more = stmt.step();
        if (!more) return std::unexpected(more.error());
        if (!*more) return rows;
        auto row = map(stmt);
        if (!row) return std::unexpected(row.error());
        rows.push_back(std::move(*row));
    }
}

// The first row mapped, or an empty optional when the statement returns none.
template <class F>
auto first_row(Statement& stmt, F&& map) -> Result<std::optional<typename std::invoke_result_t<F, Statement&>::value_type>> {
    using T = typename std::invoke_result_t<F, Statement&>::value_type;
    auto more = stmt.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::optional<T>();
    auto row = map(stmt);
    if (!row) return std::unexpected(row.error());
    return std::optional<T>(std::move(*row));
}

// The first row mapped; no row is the no-rows error.
template <class F>
auto single_row(Statement& stmt, F&& map) -> Result<typename std::invoke_result_t<F, Statement&>::value_type> {
    auto row = first_row(stmt, std::forward<F>(map));
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::unexpected(Error::no_rows());
    return std::move(**row);
}

}  // namespace ondrel::storage::sqlite

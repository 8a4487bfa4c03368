#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace ondrel::storage::sqlite {

// Statements kept prepared, least recently given back first out. Sixteen covers the statements
// of one storage operation many times over; a miss only costs a prepare.
struct CachedStatement::Cache {
    static constexpr std::size_t kCapacity = 16;
    std::vector<std::pair<std::string, sqlite3_stmt*>> idle;

    sqlite3_stmt* take(std::string_view sql) {
        auto it = std::find_if(idle.begin(), idle.end(), [&](const auto& e) { return e.first == sql; });
        if (it == idle.end()) return nullptr;
        sqlite3_stmt* stmt = it->second;
        idle.erase(it);
        return stmt;
    }

    void give_back(std::string sql, sqlite3_stmt* stmt) {
        if (idle.size() >= kCapacity) {
            sqlite3_finalize(idle.front().second);
            idle.erase(idle.begin());
        }
        idle.emplace_back(std::move(sql), stmt);
    }

    void clear() {
        for (auto& entry : idle) sqlite3_finalize(entry.second);
        idle.clear();
    }
};

CachedStatement::~CachedStatement() {
    if (cache_ == nullptr || stmt_.handle() == nullptr) return;
    stmt_.reset();
    cache_->give_back(std::move(sql_), stmt_.release());
}

struct Connection::Impl {
    sqlite3* db = nullptr;
    CachedStatement::Cache cache;
    // Held here because SQLite keeps only a pointer to them; the connection closes first.
    std::function<bool()> progress;
    Authorizer authorizer;

    ~Impl() {
        cache.clear();
        // The callbacks die with this object; SQLite must not call them on a deferred close.
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db, nullptr, nullptr);
        // close_v2 defers the close until every statement is finalised, so a statement that
        // outlives its connection by mistake does not turn into a use after free.
        sqlite3_close_v2(db);
    }
};

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

namespace {

Result<sqlite3*> open_handle(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error error = db != nullptr ? Error::from_connection(db) : Error::from_code(rc);
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& path) {
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    auto db = open_handle(path.string(), flags);
    if (!db) return std::unexpected(db.error());
    auto impl = std::make_unique<Impl>();
    impl->db = *db;
    return Connection(std::move(impl));
}

Result<Connection> Connection::open_in_memory() {
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX;
    auto db = open_handle(":memory:", flags);
    if (!db) return std::unexpected(db.error());
    auto impl = std::make_unique<Impl>();
    impl->db = *db;
    return Connection(std::move(impl));
}

Result<Connection> Connection::open_read_only_uri(const std::string& uri) {
    constexpr int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    auto db = open_handle(uri, flags);
    if (!db) return std::unexpected(db.error());
    auto impl = std::make_unique<Impl>();
    impl->db = *db;
    return Connection(std::move(impl));
}

namespace {

int call_progress(void* data) { return (*static_cast<std::function<bool()>*>(data))() ? 1 : 0; }

int call_authorizer(void* data, int action, const char* a, const char* b, const char* c, const char* d) {
    return (*static_cast<Connection::Authorizer*>(data))(action, a, b, c, d);
}

}  // namespace

void Connection::set_progress_handler(int instructions, std::function<bool()> interrupt) {
    impl_->progress = std::move(interrupt);
    if (!impl_->progress) {
        sqlite3_progress_handler(impl_->db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(impl_->db, instructions, call_progress, &impl_->progress);
}

void Connection::set_authorizer(Authorizer authorizer) {
    impl_->authorizer = std::move(authorizer);
    if (!impl_->authorizer) {
        sqlite3_set_authorizer(impl_->db, nullptr, nullptr);
        return;
    }
    sqlite3_set_authorizer(impl_->db, call_authorizer, &impl_->authorizer);
}

Result<void> Connection::configure(int option, int value) {
    int now = 0;
    const int rc = sqlite3_db_config(impl_->db, option, value, &now);
    if (rc != SQLITE_OK) return std::unexpected(Error::from_code(rc));
    return {};
}

int Connection::limit(int id, int value) { return sqlite3_limit(impl_->db, id, value); }

Result<void> Connection::create_window_function(const std::string& name, int arguments, int flags,
                                                const WindowFunction& f) {
    const int rc = sqlite3_create_window_function(impl_->db, name.c_str(), arguments, flags, f.user_data, f.step,
                                                  f.final, f.value, f.inverse, f.destroy);
    if (rc != SQLITE_OK) return std::unexpected(Error::from_connection(impl_->db));
    return {};
}

Result<void> Connection::execute_batch(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(impl_->db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    Error error(sqlite3_extended_errcode(impl_->db), message != nullptr ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return std::unexpected(error);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(impl_->db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(Error::from_connection(impl_->db));
    }
    return Statement(stmt);
}

Result<CachedStatement> Connection::prepare_cached(std::string_view sql) {
    if (sqlite3_stmt* stmt = impl_->cache.take(sql)) {
        return CachedStatement(&impl_->cache, std::string(sql), Statement(stmt));
    }
    auto stmt = prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    return CachedStatement(&impl_->cache, std::string(sql), std::move(*stmt));
}

Result<void> Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
    const int rc = sqlite3_busy_timeout(impl_->db, static_cast<int>(timeout.count()));
    if (rc != SQLITE_OK) return std::unexpected(Error::from_connection(impl_->db));
    return {};
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(impl_->db); }
std::int64_t Connection::changes() const { return sqlite3_changes64(impl_->db); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(impl_->db) == 0; }
sqlite3* Connection::handle() const { return impl_->db; }

}  // namespace ondrel::storage::sqlite

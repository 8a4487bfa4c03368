#pragma once
// A database connection of its own for one long operation (an open that parses a large file, a
// save), so that it does not hold the shared DbState lock while every other command waits. When
// no such connection can be opened (or no data folder is known) the operation falls back to the
// shared connection under the lock, as every other command uses it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "storage/db_state.hpp"

namespace ondrel::storage {

inline constexpr std::string_view kStateLogTarget = "ondrel_lib::state";

namespace detail {
// A new connection with the long busy timeout, or none (the failure is logged).
std::optional<sqlite::Connection> open_short_lived_connection(const std::filesystem::path& data_dir);
}  // namespace detail

// Runs `op(connection)`; `op` returns std::expected<T, E> with E constructible from a text. A
// poisoned fallback lock answers "lock DB: " with the lock's text without running `op`; with no
// data folder and no shared state either, the text says the database is not registered.
template <class Op>
auto with_short_lived_connection(const std::optional<std::filesystem::path>& data_dir, DbState* shared, Op&& op)
    -> std::invoke_result_t<Op&, sqlite::Connection&> {
    using R = std::invoke_result_t<Op&, sqlite::Connection&>;
    using E = typename R::error_type;
    if (data_dir) {
        if (auto connection = detail::open_short_lived_connection(*data_dir)) return op(*connection);
    }
    if (shared == nullptr) return std::unexpected(E(std::string("banco de dados do app não registrado")));
    auto locked = shared->lock();
    if (!locked) return std::unexpected(E("lock DB: " + locked.error().message()));
    return op(**locked);
}

}  // namespace ondrel::storage

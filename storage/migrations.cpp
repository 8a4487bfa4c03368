#include "storage/migrations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "core/log/log.hpp"
#include "storage/sqlite/transaction.hpp"

namespace ondrel::storage {

namespace {

// The runner's own log target. The application's default filter ("info,refinery_core=warn")
// keeps it at warnings, so routine progress stays out of the log unless asked for.
constexpr std::string_view kRunnerLogTarget = "refinery_core::runner";

struct Recorded {
    std::int64_t version;
    std::string name;
    std::string checksum;
};

Result<std::vector<Recorded>, TextError> read_history(sqlite::Connection& connection) {
    auto created = connection.execute_batch(fmt::format(
        "CREATE TABLE IF NOT EXISTS {} ("
        "version INT4 PRIMARY KEY, name VARCHAR(255), applied_on VARCHAR(255), checksum VARCHAR(255))",
        kMigrationHistoryTable));
    if (!created) return fail("não foi possível criar o histórico de migrations: " + created.error().message());

    auto stmt = connection.prepare(
        fmt::format("SELECT version, name, checksum FROM {} ORDER BY version ASC", kMigrationHistoryTable));
    if (!stmt) return fail("não foi possível ler o histórico de migrations: " + stmt.error().message());
    auto rows = sqlite::collect_rows(*stmt, [](sqlite::Statement& s) -> sqlite::Result<Recorded> {
        auto version = s.int64(0);
        if (!version) return std::unexpected(version.error());
        auto name = s.optional_text(1);
        if (!name) return std::unexpected(name.error());
        auto checksum = s.optional_text(2);
        if (!checksum) return std::unexpected(checksum.error());
        return Recorded{*version, name->value_or(""), checksum->value_or("")};
    });
    if (!rows) return fail("não foi possível ler o histórico de migrations: " + rows.error().message());
    return std::move(*rows);
}

// Every recorded migration must be the program's migration of that version, byte for byte.
Result<void, TextError> check_history(const std::vector<Recorded>& history, std::span<const Migration> set) {
    for (const Recorded& row : history) {
        auto it = std::find_if(set.begin(), set.end(), [&](const Migration& m) { return m.version == row.version; });
        if (it == set.end()) {
            return fail(fmt::format("a migration {} ({}) aplicada no banco não existe neste programa; "
                                    "o banco foi atualizado por uma versão mais nova",
                                    row.version, row.name));
        }
        if (row.name != it->name) {
            return fail(fmt::format("a migration {} aplicada no banco se chama {}, mas neste programa se chama {}",
                                    row.version, row.name, it->name));
        }
        if (row.checksum != it->checksum) {
            return fail(fmt::format("a migration {} aplicada no banco difere da deste programa (checksum {} ≠ {})",
                                    it->name, row.checksum, it->checksum));
        }
    }
    return {};
}

Result<void, TextError> apply(sqlite::Connection& connection, const Migration& migration) {
    auto failed = [&](const sqlite::Error& error) {
        return fail(fmt::format("erro ao aplicar a migration {}: {}", migration.name, error.message()));
    };
    // IMMEDIATE: a writer on another connection cannot turn the script's first write into a
    // busy error halfway through the transaction.
    auto tx = sqlite::Transaction::begin(connection, sqlite::Begin::Immediate);
    if (!tx) return failed(tx.error());
    if (auto ran = connection.execute_batch(migration.sql); !ran) return failed(ran.error());
    auto recorded = connection.execute(
        fmt::format("INSERT INTO {} (version, name, applied_on, checksum) "
                    "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?3)",
                    kMigrationHistoryTable),
        migration.version, migration.name, migration.checksum);
    if (!recorded) return failed(recorded.error());
    if (auto committed = tx->commit(); !committed) return failed(committed.error());
    return {};
}

}  // namespace

Result<std::vector<std::int64_t>, TextError> run_migrations(sqlite::Connection& connection,
                                                            std::span<const Migration> set,
                                                            std::optional<std::int64_t> target) {
    auto history = read_history(connection);
    if (!history) return std::unexpected(history.error());
    if (auto checked = check_history(*history, set); !checked) return std::unexpected(checked.error());

    if (log::enabled(log::Level::Info, kRunnerLogTarget)) {
        log::info(kRunnerLogTarget, "histórico de migrations lido", {{"aplicadas", history->size()}, {"no_programa", set.size()}});
    }
    std::vector<std::int64_t> applied;
    for (const Migration& migration : set) {
        if (target && migration.version > *target) break;
        const bool done = std::any_of(history->begin(), history->end(),
                                      [&](const Recorded& r) { return r.version == migration.version; });
        if (done) continue;
        log::info(kRunnerLogTarget, "aplicando migration", {{"versao", migration.version}, {"nome", migration.name}});
        if (auto ok = apply(connection, migration); !ok) return std::unexpected(ok.error());
        applied.push_back(migration.version);
    }
    return applied;
}

Result<std::vector<std::int64_t>, TextError> run_migrations(sqlite::Connection& connection) {
    return run_migrations(connection, migration_set());
}

}  // namespace ondrel::storage

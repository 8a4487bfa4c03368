#include "storage/short_lived_connection.hpp"

#include "core/log/log.hpp"
#include "storage/database.hpp"

namespace ondrel::storage::detail {

std::optional<sqlite::Connection> open_short_lived_connection(const std::filesystem::path& data_dir) {
    auto connection = storage::open_database(data_dir);
    if (!connection) {
        log::warn(kStateLogTarget,
                  "não foi possível abrir a conexão de vida curta — caindo no mutex global (operação longa vai "
                  "bloquear as outras janelas)",
                  {{"error", connection.error().message()}});
        return std::nullopt;
    }
    if (auto timeout = connection->set_busy_timeout(kLongBusyTimeout); !timeout) {
        log::warn(kStateLogTarget, "busy_timeout da conexão de vida curta recusado — seguindo com o default",
                  {{"error", timeout.error().message()}});
    }
    return std::move(*connection);
}

}  // namespace ondrel::storage::detail

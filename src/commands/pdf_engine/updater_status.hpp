#pragma once
// What the check-for-updates view shows before any network request: the running version, the
// chosen channel, that channel's manifest address and the last check the updater recorded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/atualizacao/canal.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::app::pdf_engine {

struct UpdaterStatus {
    std::string current_version;
    atualizacao::UpdateChannel channel = atualizacao::UpdateChannel::Stable;
    std::string endpoint_url;
    std::optional<std::int64_t> last_check_ts;
    std::optional<std::string> last_check_status;
};

// An optional sign and one or more ASCII digits within the signed 64-bit range; none otherwise.
std::optional<std::int64_t> parse_last_check_ts(std::string_view text);

// Reads the updater's settings; a setting that cannot be read counts as absent.
UpdaterStatus updater_status(storage::sqlite::Connection& connection, std::string_view content_server_base,
                             std::string current_version);

}  // namespace ondrel::app::pdf_engine

#include "src/commands/pdf_engine/updater_status.hpp"

#include <charconv>

#include "src/atualizacao/manifesto.hpp"
#include "src/atualizacao/verificacao.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::pdf_engine {

namespace {

std::optional<std::string> setting_or_none(storage::sqlite::Connection& connection, std::string_view key) {
    auto value = storage::get_app_setting(connection, key);
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace

std::optional<std::int64_t> parse_last_check_ts(std::string_view text) {
    // from_chars takes a leading "-" but not a "+": drop one "+", then refuse a second sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

UpdaterStatus updater_status(storage::sqlite::Connection& connection, std::string_view content_server_base,
                             std::string current_version) {
    UpdaterStatus status;
    status.current_version = std::move(current_version);
    status.channel = atualizacao::get_update_channel(connection);
    status.endpoint_url = atualizacao::endereco_do_manifesto(content_server_base, status.channel);
    if (const auto ts = setting_or_none(connection, atualizacao::kInicioDaUltimaVerificacao)) {
        status.last_check_ts = parse_last_check_ts(*ts);
    }
    status.last_check_status = setting_or_none(connection, atualizacao::kStatusDaUltimaVerificacao);
    return status;
}

}  // namespace ondrel::app::pdf_engine

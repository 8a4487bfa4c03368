#include "src/atualizacao/canal.hpp"

#include <string>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::atualizacao {

std::string_view channel_text(UpdateChannel channel) { return channel == UpdateChannel::Beta ? "beta" : "stable"; }

UpdateChannel parse_update_channel(std::string_view text) {
    const std::string lower = text::ascii_lower(text::trim(text));
    return lower == "beta" ? UpdateChannel::Beta : UpdateChannel::Stable;
}

UpdateChannel get_update_channel(storage::sqlite::Connection& connection) {
    auto value = storage::get_app_setting(connection, kChannelSetting);
    if (!value || !*value) return UpdateChannel::Stable;
    return parse_update_channel(**value);
}

UpdateChannel read_update_channel(storage::DbState* state) {
    auto value = storage::get_app_setting_or_none(state, kChannelSetting);
    return value ? parse_update_channel(*value) : UpdateChannel::Stable;
}

}  // namespace ondrel::app::atualizacao

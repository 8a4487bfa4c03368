#pragma once
// The update channel the user follows: a setting in the application database ("updater.channel").
// Every reader goes through parse_update_channel, so that a row written by hand or by another
// tool still reads as one of the two channels; whatever cannot be read means stable.
#include <string_view>

#include "storage/db_state.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::app::atualizacao {

enum class UpdateChannel { Stable, Beta };

inline constexpr std::string_view kChannelSetting = "updater.channel";

// "stable" or "beta": the stored, shown and sent text.
std::string_view channel_text(UpdateChannel channel);

// Beta when the text, trimmed of white space and with ASCII letters in lower case, is exactly
// "beta"; stable otherwise.
UpdateChannel parse_update_channel(std::string_view text);

// On a connection the caller has locked; a missing row or a failed read gives stable.
UpdateChannel get_update_channel(storage::sqlite::Connection& connection);

// Through the shared connection, locked for the one query; a missing state or a poisoned lock
// gives stable too. Must not be called while holding that lock.
UpdateChannel read_update_channel(storage::DbState* state);

}  // namespace ondrel::app::atualizacao

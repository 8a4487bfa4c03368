#pragma once
// What an IDLE event does to the local cache and to the front end: an expunge removes the cached
// row, a flags change sets its read state (the read column and the \Seen of its flags together),
// new mail is announced. Messages are named by UID, so a cache holding only part of the folder is
// never changed on the wrong row.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "mail/idle_session.hpp"
#include "serde/json.hpp"
#include "storage/db_state.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::mail {

// The UID removed; none (with a warning) when the cache did not hold it.
storage::StorageResult<std::optional<std::uint32_t>> apply_idle_expunge(storage::sqlite::Connection& connection,
                                                                        std::string_view account_email,
                                                                        std::string_view folder, std::uint32_t uid);
// (UID, read) as stored; none (with a warning) when the cache does not hold the UID.
storage::StorageResult<std::optional<std::pair<std::uint32_t, bool>>> apply_idle_flags(
    storage::sqlite::Connection& connection, std::string_view account_email, std::string_view folder,
    std::uint32_t uid, bool seen);

// Delivers one front-end event (name, payload) to every window.
using MailEventSink = std::function<void(std::string_view event, const serde::Json& payload)>;

// The callback of an IDLE watch: applies each event to the cache under the database lock (held
// for that one change) and then emits mail_new_messages or mail_messages_changed. Failures are
// logged and swallowed: the watch never sees them.
// `on_new_mail` runs after mail_new_messages is emitted (the caller starts the folder's pass).
IdleEventCallback idle_event_applier(storage::DbState& db, MailEventSink emit,
                                     std::function<void()> on_new_mail = {});

}  // namespace ondrel::mail

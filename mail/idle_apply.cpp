#include "mail/idle_apply.hpp"

#include "core/log/log.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kIdleApplyLog = "ondrel_mail::idle";
constexpr std::string_view kCommandsLog = "ondrel_lib::commands::mail";

serde::Json changed_payload(std::string_view account, std::string_view folder, std::string_view kind,
                            std::uint32_t uid, std::optional<bool> read) {
    serde::Json payload = serde::Json::object_as_written();
    payload.push_member("account", serde::Json(account));
    payload.push_member("folder", serde::Json(folder));
    payload.push_member("kind", serde::Json(kind));
    payload.push_member("uid", serde::Json(uid));
    if (read) payload.push_member("read", serde::Json(*read));
    return payload;
}

}  // namespace

storage::StorageResult<std::optional<std::uint32_t>> apply_idle_expunge(storage::sqlite::Connection& connection,
                                                                        std::string_view account_email,
                                                                        std::string_view folder, std::uint32_t uid) {
    auto removed = storage::delete_cached_message(connection, account_email, folder, uid);
    if (!removed) return std::unexpected(removed.error());
    if (*removed == 0) {
        log::warn(kIdleApplyLog, "IDLE EXPUNGE: UID fora do cache local — ignorando (full sync corrige)",
                  {{"account", account_email}, {"folder", folder}, {"uid", uid}});
        return std::nullopt;
    }
    return uid;
}

storage::StorageResult<std::optional<std::pair<std::uint32_t, bool>>> apply_idle_flags(
    storage::sqlite::Connection& connection, std::string_view account_email, std::string_view folder,
    std::uint32_t uid, bool seen) {
    auto changed = storage::set_message_read(connection, account_email, folder, uid, seen);
    if (!changed) return std::unexpected(changed.error());
    if (*changed == 0) {
        log::warn(kIdleApplyLog, "IDLE FETCH FLAGS: UID fora do cache local — ignorando",
                  {{"account", account_email}, {"folder", folder}, {"uid", uid}});
        return std::nullopt;
    }
    return std::pair{uid, seen};
}

IdleEventCallback idle_event_applier(storage::DbState& db, MailEventSink emit, std::function<void()> on_new_mail) {
    return [&db, emit = std::move(emit), on_new_mail = std::move(on_new_mail)](
               std::string_view account, std::string_view folder, const IdleEvent& event) {
        if (event.kind == IdleEvent::Kind::Exists) {
            serde::Json payload = serde::Json::object_as_written();
            payload.push_member("account", serde::Json(account));
            payload.push_member("folder", serde::Json(folder));
            emit("mail_new_messages", payload);
            if (on_new_mail) on_new_mail();
            return;
        }
        const bool expunge = event.kind == IdleEvent::Kind::Expunge;
        std::optional<std::uint32_t> applied_uid;
        bool read = false;
        std::string error;
        {
            auto guard = db.lock();
            if (!guard) {
                error = "lock DB: " + guard.error().message();
            } else if (expunge) {
                auto done = apply_idle_expunge(**guard, account, folder, event.uid);
                if (!done) error = "falha SQLite no apply IDLE: " + done.error().message();
                else applied_uid = *done;
            } else {
                auto done = apply_idle_flags(**guard, account, folder, event.uid, event.seen);
                if (!done) error = "falha SQLite no apply IDLE: " + done.error().message();
                else if (*done) {
                    applied_uid = (*done)->first;
                    read = (*done)->second;
                }
            }
        }
        if (!error.empty()) {
            log::warn(kCommandsLog, expunge ? "IDLE EXPUNGE apply falhou (cache drift?)" : "IDLE FETCH FLAGS apply falhou",
                      {{"error", error}});
            return;
        }
        if (!applied_uid) return;
        emit("mail_messages_changed", changed_payload(account, folder, expunge ? "expunge" : "flags", *applied_uid,
                                                      expunge ? std::nullopt : std::optional<bool>(read)));
    };
}

}  // namespace ondrel::mail

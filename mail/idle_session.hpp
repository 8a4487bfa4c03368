#pragma once
// One IMAP IDLE session (RFC 2177) on one folder: a connection of its own that logs in, opens the
// folder read-only, reads its UIDs, waits for the first notification and hands it over as an event
// naming the message by UID, then sends DONE and LOGOUT. One notification per session: the caller
// starts a new session (a new connection) for the next one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/net/net_error.hpp"
#include "mail/account.hpp"
#include "mail/errors.hpp"
#include "mail/imap/connection.hpp"
#include "mail/imap/response.hpp"
#include "mail/watch_bool.hpp"

namespace ondrel::mail {

struct IdleEvent {
    enum class Kind { Exists, Expunge, FlagsChanged };
    Kind kind = Kind::Exists;
    std::uint32_t count = 0;  // Exists: the folder's new message count
    std::uint32_t uid = 0;    // Expunge, FlagsChanged
    bool seen = false;        // FlagsChanged

    bool operator==(const IdleEvent&) const = default;
};

enum class IdleExit { Stopped, TimedOut, NewData };

// Called at most once per session, on the session's thread, with the account e-mail and folder.
using IdleEventCallback = std::function<void(std::string_view account_email, std::string_view folder, const IdleEvent&)>;

struct IdleTimings {
    // Longest wait without a word from the server; a keep-alive starts it again.
    std::chrono::milliseconds wait{1'740'000};
};

// The folder's UIDs in sequence order from an untagged SEARCH or ESEARCH answer.
std::vector<std::uint32_t> uids_of_search(const imap::Response& response);

// The event one notification stands for. An EXPUNGE or FETCH names its message by sequence
// number; `uids` (the folder's UIDs in sequence order) gives its UID, or a FETCH's own UID item
// does. None for anything else, and for a number outside the list.
std::optional<IdleEvent> idle_event_from_response(const imap::Response& response,
                                                  std::span<const std::uint32_t> uids);

// A server's BYE, or an untagged NO saying it is busy or at a limit ([UNAVAILABLE], [LIMIT]):
// reasons to try again later rather than at once.
bool idle_transient_refusal(const imap::Response& response);

// The session, with the password from the credential store. `stop` is watched during the wait
// only, for a change its receiver has not seen or its closing: a stop sent before the wait ends
// the session as soon as it waits. `settings.cancel` is not consulted.
std::expected<IdleExit, MailError> idle_session(const AccountConfig& account, std::string_view folder,
                                                const WatchBoolReceiver& stop, const IdleEventCallback& on_event,
                                                const ConnectSettings& settings = {}, IdleTimings timings = {});

struct IdleSupervisorTimings {
    std::chrono::milliseconds first_backoff{1'000};
    std::chrono::milliseconds max_backoff{60'000};
    IdleTimings session;
};

// The wait after `current`: twice as long, at most `cap`.
std::chrono::nanoseconds next_idle_backoff(std::chrono::nanoseconds current, std::chrono::nanoseconds cap);

// Sessions one after another until `stop` reads true or is closed, a session ends stopped, or the
// server rejects the login: at once after a notification or a quiet wait, after a failure with a
// backoff of 1, 2, 4 ... 60 s that a change of `stop` cuts short. Blocks; runs on a thread of its own.
void idle_supervisor(const AccountConfig& account, const std::string& folder, const WatchBoolReceiver& stop,
                     const IdleEventCallback& on_event, const ConnectSettings& settings = {},
                     IdleSupervisorTimings timings = {});

// A supervisor on a thread of its own, named for IDLE, holding the sending end of its stop
// channel; the thread owns the receiving end until the supervisor returns. Stopped and joined when
// destroyed.
class IdleWatch {
public:
    IdleWatch(AccountConfig account, std::string folder, IdleEventCallback on_event, ConnectSettings settings = {},
              IdleSupervisorTimings timings = {});
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    // Sends true while the supervisor still listens (nothing is written once it has ended) and
    // then closes the channel. Never fails; a second call does nothing.
    void stop();
    // Whether the supervisor has ended (stopped, or given up on a rejected login).
    bool finished() const { return finished_.load(); }
    // Waits up to `limit` for the supervisor to end after a stop; true when it did.
    bool join_within(std::chrono::milliseconds limit);

private:
    std::optional<WatchBoolSender> stop_;
    std::atomic<bool> finished_{false};
    std::jthread thread_;
};

}  // namespace ondrel::mail

#include "mail/idle_session.hpp"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <charconv>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/client.hpp"
#include "mail/imap/fetch.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kIdleLog = "ondrel_mail::idle";

MailError imap_io(std::string text) { return MailError::Imap{imap::ImapError::io(std::move(text))}; }
MailError imap_failure(const imap::ImapError& error) { return MailError::Imap{error}; }

std::optional<std::uint32_t> number_of(std::string_view text) {
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// "1:3,7" as 1, 2, 3, 7; nothing for a malformed set.
std::vector<std::uint32_t> expand_set(std::string_view set) {
    std::vector<std::uint32_t> out;
    while (!set.empty()) {
        const auto comma = set.find(',');
        const std::string_view item = set.substr(0, comma);
        set = comma == std::string_view::npos ? std::string_view() : set.substr(comma + 1);
        const auto colon = item.find(':');
        auto first = number_of(item.substr(0, colon));
        auto last = colon == std::string_view::npos ? first : number_of(item.substr(colon + 1));
        if (!first || !last) return {};
        if (*first > *last) std::swap(*first, *last);
        for (std::uint64_t uid = *first; uid <= *last; ++uid) out.push_back(static_cast<std::uint32_t>(uid));
    }
    return out;
}

std::string item_text(const imap::Value& value) { return value.nstring().value_or(""); }

}  // namespace

std::vector<std::uint32_t> uids_of_search(const imap::Response& response) {
    std::vector<std::uint32_t> out;
    if (response.name == "SEARCH") {
        for (const auto& value : response.values) {
            if (auto n = number_of(item_text(value))) out.push_back(*n);
        }
    } else if (response.name == "ESEARCH") {
        // (TAG "A0003") UID ALL 1:3,7
        for (std::size_t i = 0; i + 1 < response.values.size(); ++i) {
            if (text::equals_ignoring_ascii_case(item_text(response.values[i]), "ALL")) {
                return expand_set(item_text(response.values[i + 1]));
            }
        }
    }
    return out;
}

std::optional<IdleEvent> idle_event_from_response(const imap::Response& response,
                                                  std::span<const std::uint32_t> uids) {
    if (response.kind != imap::Response::Kind::Untagged || !response.number) return std::nullopt;
    const std::uint32_t n = *response.number;
    auto uid_at = [&](std::uint32_t sequence) -> std::optional<std::uint32_t> {
        if (sequence == 0 || sequence > uids.size()) return std::nullopt;
        return uids[sequence - 1];
    };
    if (response.name == "EXISTS") return IdleEvent{IdleEvent::Kind::Exists, n, 0, false};
    if (response.name == "EXPUNGE") {
        auto uid = uid_at(n);
        if (!uid) return std::nullopt;
        return IdleEvent{IdleEvent::Kind::Expunge, 0, *uid, false};
    }
    if (response.name == "FETCH") {
        auto fetched = imap::read_fetch(response);
        if (!fetched || !fetched->flags) return std::nullopt;
        auto uid = fetched->uid ? fetched->uid : uid_at(n);
        if (!uid) return std::nullopt;
        bool seen = false;
        for (const auto& flag : *fetched->flags) seen = seen || text::equals_ignoring_ascii_case(flag, "\\Seen");
        return IdleEvent{IdleEvent::Kind::FlagsChanged, 0, *uid, seen};
    }
    return std::nullopt;
}

bool idle_transient_refusal(const imap::Response& response) {
    if (response.kind != imap::Response::Kind::Untagged) return false;
    if (response.name == "BYE") return true;
    if (response.name != "NO") return false;
    const std::string code = imap::response_code(response.text);
    return code == "UNAVAILABLE" || code == "LIMIT";
}

std::expected<IdleExit, MailError> idle_session(const AccountConfig& account, std::string_view folder,
                                                const WatchBoolReceiver& stop, const IdleEventCallback& on_event,
                                                const ConnectSettings& settings, IdleTimings timings) {
    auto password = load_mail_password(account.email);
    if (!password) return std::unexpected(imap_io("keyring error: " + password.error().message()));
    if (!*password) return std::unexpected(imap_io("nenhuma senha salva pra IDLE"));
    ConnectSettings connect = settings;
    connect.cancel = nullptr;  // a stop lets the session finish logging in and then end cleanly
    auto client = imap_connect(account, **password, connect);
    if (!client) return std::unexpected(client.error());

    if (auto examined = client->run({imap::Arg::raw("EXAMINE"), imap::Arg::astring(folder)}); !examined) {
        return std::unexpected(imap_failure(examined.error()));
    }
    // Notifications name messages by sequence number; the UIDs in order turn them into UIDs.
    const bool esearch = client->has_capability("ESEARCH");
    auto searched = esearch ? client->run({imap::Arg::raw("UID SEARCH RETURN (ALL) ALL")})
                            : client->run({imap::Arg::raw("UID SEARCH ALL")});
    if (!searched) return std::unexpected(imap_failure(searched.error()));
    std::vector<std::uint32_t> uids;
    for (const auto& response : *searched) {
        auto found = uids_of_search(response);
        uids.insert(uids.end(), found.begin(), found.end());
    }

    if (auto started = client->idle_start(); !started) return std::unexpected(imap_failure(started.error()));
    auto waited = [&] {
        const WatchBoolReceiver::ChangeWait change(stop);
        return client->idle_wait(timings.wait, &change.signal());
    }();
    if (!waited) return std::unexpected(imap_failure(waited.error()));
    IdleExit exit = IdleExit::Stopped;
    switch (waited->kind) {
        case imap::Client::IdleWait::Kind::Stopped: exit = IdleExit::Stopped; break;
        case imap::Client::IdleWait::Kind::TimedOut: exit = IdleExit::TimedOut; break;
        case imap::Client::IdleWait::Kind::NewData: {
            const imap::Response& response = *waited->response;
            // A server going away or out of room: the caller waits before trying again.
            if (idle_transient_refusal(response)) {
                return std::unexpected(imap_failure(response.name == "BYE" ? imap::ImapError::connection_lost()
                                                                           : imap::ImapError::no(response.text)));
            }
            if (auto event = idle_event_from_response(response, uids)) {
                on_event(account.email, folder, *event);
            } else {
                log::debug(kIdleLog, "IDLE: NewData de variante não tratada, ignorando", {{"account", account.email}});
            }
            exit = IdleExit::NewData;
            break;
        }
    }
    if (auto done = client->idle_done(); !done) {
        log::debug(kIdleLog, "IDLE: done() falhou (ignorado, sessão será fechada)", {{"error", done.error().description()}});
        return exit;
    }
    imap_logout(std::move(*client));
    return exit;
}

std::chrono::nanoseconds next_idle_backoff(std::chrono::nanoseconds current, std::chrono::nanoseconds cap) {
    if (current >= cap / 2) return cap;
    return current * 2;
}

void idle_supervisor(const AccountConfig& account, const std::string& folder, const WatchBoolReceiver& stop,
                     const IdleEventCallback& on_event, const ConnectSettings& settings,
                     IdleSupervisorTimings timings) {
    const std::chrono::nanoseconds cap = timings.max_backoff;
    std::chrono::nanoseconds backoff = timings.first_backoff;
    for (;;) {
        // A closed channel counts as a stop: its waits would end at once and the backoff with them.
        if (stop.value() || stop.closed()) {
            log::debug(kIdleLog, "IDLE: cancel sinalizado, encerrando", {{"account", account.email}});
            return;
        }
        auto exit = idle_session(account, folder, stop, on_event, settings, timings.session);
        if (exit && *exit == IdleExit::Stopped) {
            log::debug(kIdleLog, "IDLE: sessão cancelada via stop", {{"account", account.email}});
            return;
        }
        if (exit) {
            backoff = timings.first_backoff;
            continue;
        }
        if (std::holds_alternative<MailError::AuthRejected>(exit.error().variant())) {
            log::warn(kIdleLog, "IDLE: auth-failed, encerrando task (re-configurar conta)", {{"account", account.email}});
            return;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(backoff).count();
        log::warn(kIdleLog, "IDLE: erro transitório, retry com backoff",
                  {{"account", account.email}, {"backoff_secs", seconds}, {"error", exit.error().message()}});
        // The backoff, cut short by a change of the stop channel.
        {
            const WatchBoolReceiver::ChangeWait change(stop);
            pollfd wake{change.signal().fd(), POLLIN, 0};
            const auto millis = std::chrono::ceil<std::chrono::milliseconds>(backoff).count();
            ::poll(&wake, 1, static_cast<int>(std::min<std::int64_t>(millis, 60'000'000)));
        }
        if (stop.value()) return;
        backoff = next_idle_backoff(backoff, cap);
    }
}

IdleWatch::IdleWatch(AccountConfig account, std::string folder, IdleEventCallback on_event, ConnectSettings settings,
                     IdleSupervisorTimings timings) {
    auto [sender, receiver] = watch_bool(false);
    stop_.emplace(std::move(sender));
    thread_ = std::jthread([this, receiver = std::move(receiver), account = std::move(account),
                            folder = std::move(folder), on_event = std::move(on_event), settings = std::move(settings),
                            timings]() mutable {
        ::pthread_setname_np(::pthread_self(), "ondrel-idle");
        {
            // The receiver goes with the supervisor, so a later stop finds nobody listening.
            const WatchBoolReceiver stop = std::move(receiver);
            idle_supervisor(account, folder, stop, on_event, settings, timings);
        }
        finished_ = true;
    });
}

IdleWatch::~IdleWatch() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void IdleWatch::stop() {
    if (!stop_) return;
    stop_->send(true);
    stop_.reset();
}

bool IdleWatch::join_within(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!finished_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished_) return false;
    if (thread_.joinable()) thread_.join();
    return true;
}

}  // namespace ondrel::mail

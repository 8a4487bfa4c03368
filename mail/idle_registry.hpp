#pragma once
// The running IDLE watches of the application, at most one per (account e-mail, folder), both
// compared byte for byte. Stopping only signals: a stopped watch closes its connection on its own
// thread, which the registry reaps later; destroying the registry stops and joins them all.
#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/idle_session.hpp"

namespace ondrel::mail {

class IdleRegistry {
public:
    IdleRegistry() = default;
    ~IdleRegistry();
    IdleRegistry(const IdleRegistry&) = delete;
    IdleRegistry& operator=(const IdleRegistry&) = delete;

    // Starts watching; a second start of a running (account, folder) is refused and leaves the
    // running watch alone.
    std::expected<void, std::string> start(const AccountConfig& account, const std::string& folder,
                                           IdleEventCallback on_event, const ConnectSettings& settings = {},
                                           IdleSupervisorTimings timings = {});
    // Stops the watch of one folder, or of every folder of the account when `folder` is none;
    // answers how many were running.
    std::size_t stop(std::string_view account_email, std::optional<std::string_view> folder);
    bool running(std::string_view account_email, std::string_view folder);
    // At shutdown: stops every watch and waits up to `limit` in all for them to say DONE and
    // LOGOUT; answers whether all did. A watch still connecting when the time runs out is left to
    // the end of the process.
    bool stop_all(std::chrono::milliseconds limit);

private:
    using Key = std::pair<std::string, std::string>;
    // Watches whose supervisor ended are joined here, outside the caller's wait for the lock.
    void reap_locked();

    std::mutex mutex_;
    std::map<Key, std::unique_ptr<IdleWatch>> watches_;
    std::vector<std::unique_ptr<IdleWatch>> stopping_;
};

}  // namespace ondrel::mail

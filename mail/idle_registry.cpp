#include "mail/idle_registry.hpp"

namespace ondrel::mail {

IdleRegistry::~IdleRegistry() {
    std::lock_guard lock(mutex_);
    for (auto& [key, watch] : watches_) watch->stop();
    for (auto& watch : stopping_) watch->stop();
    watches_.clear();  // each joins its supervisor, which ends at its next check
    stopping_.clear();
}

void IdleRegistry::reap_locked() {
    std::erase_if(stopping_, [](const std::unique_ptr<IdleWatch>& watch) { return watch->finished(); });
    // A supervisor that ended by itself (a rejected login) leaves its entry until it is stopped
    // or started again, so the front end can tell the folder is no longer watched only by asking.
}

std::expected<void, std::string> IdleRegistry::start(const AccountConfig& account, const std::string& folder,
                                                     IdleEventCallback on_event, const ConnectSettings& settings,
                                                     IdleSupervisorTimings timings) {
    std::lock_guard lock(mutex_);
    reap_locked();
    Key key{account.email, folder};
    if (auto it = watches_.find(key); it != watches_.end()) {
        if (!it->second->finished()) {
            return std::unexpected("já existe uma sessão IDLE ativa pra '" + account.email + "/" + folder +
                                   "' — chame stop_idle antes");
        }
        watches_.erase(it);  // ended by itself: a new start replaces it
    }
    watches_.emplace(std::move(key), std::make_unique<IdleWatch>(account, folder, std::move(on_event), settings, timings));
    return {};
}

std::size_t IdleRegistry::stop(std::string_view account_email, std::optional<std::string_view> folder) {
    std::lock_guard lock(mutex_);
    reap_locked();
    std::size_t stopped = 0;
    for (auto it = watches_.begin(); it != watches_.end();) {
        const bool match = it->first.first == account_email && (!folder || it->first.second == *folder);
        if (!match) {
            ++it;
            continue;
        }
        it->second->stop();
        stopping_.push_back(std::move(it->second));
        it = watches_.erase(it);
        ++stopped;
    }
    return stopped;
}

bool IdleRegistry::stop_all(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    for (auto& [key, watch] : watches_) {
        watch->stop();
        stopping_.push_back(std::move(watch));
    }
    watches_.clear();
    for (auto& watch : stopping_) watch->stop();
    const auto until = std::chrono::steady_clock::now() + limit;
    bool all = true;
    for (auto& watch : stopping_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (watch->finished() || watch->join_within(std::max(left, std::chrono::milliseconds(0)))) continue;
        all = false;
    }
    // Only the joined ones go; a watch left running must outlive the registry's use of it.
    std::erase_if(stopping_, [](const std::unique_ptr<IdleWatch>& watch) { return watch->finished(); });
    return all;
}

bool IdleRegistry::running(std::string_view account_email, std::string_view folder) {
    std::lock_guard lock(mutex_);
    auto it = watches_.find(Key{std::string(account_email), std::string(folder)});
    return it != watches_.end() && !it->second->finished();
}

}  // namespace ondrel::mail

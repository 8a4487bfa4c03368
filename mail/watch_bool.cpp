#include "mail/watch_bool.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ondrel::mail {

namespace detail {

// One lock guards the cell: sends are rare (a stop) and reads are a glance at two fields.
struct WatchBoolCell {
    std::mutex mutex;
    bool value = false;
    std::uint64_t version = 0;
    bool closed = false;
    bool receiver_alive = true;
    std::vector<net::CancelSignal*> waits;

    void wake_locked() {
        for (auto* wait : waits) wait->cancel();
    }
};

}  // namespace detail

WatchBoolSender& WatchBoolSender::operator=(WatchBoolSender&& other) noexcept {
    if (this != &other) {
        close();
        cell_ = std::move(other.cell_);
    }
    return *this;
}

WatchBoolSender::~WatchBoolSender() { close(); }

void WatchBoolSender::close() {
    if (!cell_) return;
    // The cell stays while the receiver holds it; the sender lets go of it here.
    const auto cell = std::move(cell_);
    std::lock_guard lock(cell->mutex);
    cell->closed = true;
    cell->wake_locked();
}

bool WatchBoolSender::send(bool value) {
    if (!cell_) return false;
    std::lock_guard lock(cell_->mutex);
    if (!cell_->receiver_alive) return false;
    cell_->value = value;
    ++cell_->version;
    cell_->wake_locked();
    return true;
}

WatchBoolReceiver::WatchBoolReceiver(std::shared_ptr<detail::WatchBoolCell> cell) : cell_(std::move(cell)) {
    std::lock_guard lock(cell_->mutex);
    seen_ = cell_->version;
}

WatchBoolReceiver::~WatchBoolReceiver() {
    if (!cell_) return;
    std::lock_guard lock(cell_->mutex);
    cell_->receiver_alive = false;
}

bool WatchBoolReceiver::value() const {
    std::lock_guard lock(cell_->mutex);
    return cell_->value;
}

bool WatchBoolReceiver::closed() const {
    std::lock_guard lock(cell_->mutex);
    return cell_->closed;
}

bool WatchBoolReceiver::changed() const {
    std::lock_guard lock(cell_->mutex);
    return cell_->closed || cell_->version != seen_;
}

void WatchBoolReceiver::mark_seen() {
    std::lock_guard lock(cell_->mutex);
    seen_ = cell_->version;
}

WatchBoolReceiver::ChangeWait::ChangeWait(const WatchBoolReceiver& receiver) : cell_(receiver.cell_) {
    std::lock_guard lock(cell_->mutex);
    // Registered under the lock: a send either came before (and shows in the version) or wakes us.
    if (cell_->closed || cell_->version != receiver.seen_) signal_.cancel();
    cell_->waits.push_back(&signal_);
}

WatchBoolReceiver::ChangeWait::~ChangeWait() {
    std::lock_guard lock(cell_->mutex);
    std::erase(cell_->waits, &signal_);
}

std::pair<WatchBoolSender, WatchBoolReceiver> watch_bool(bool initial) {
    auto cell = std::make_shared<detail::WatchBoolCell>();
    cell->value = initial;
    return {WatchBoolSender(cell), WatchBoolReceiver(cell)};
}

}  // namespace ondrel::mail

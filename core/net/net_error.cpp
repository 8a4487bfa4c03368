#include "core/net/net_error.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/os_error.hpp"

namespace ondrel::net {

CancelSignal::CancelSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void CancelSignal::cancel() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

bool CancelSignal::cancelled() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

std::expected<void, NetError> wait_ready(int fd, short events, Deadline deadline, const CancelSignal* cancel) {
    pollfd fds[2] = {{fd, events, 0}, {cancel != nullptr ? cancel->fd() : -1, POLLIN, 0}};
    const nfds_t count = cancel != nullptr ? 2 : 1;
    for (;;) {
        int timeout_ms = -1;
        if (deadline != kNoDeadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::unexpected(NetError(NetError::Kind::Timeout, "tempo esgotado"));
            timeout_ms = left > 600'000 ? 600'000 : static_cast<int>(left);
        }
        const int n = ::poll(fds, count, timeout_ms);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(NetError(NetError::Kind::Io, os_error_text(errno)));
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            return std::unexpected(NetError(NetError::Kind::Cancelled, "operação cancelada"));
        }
        // An error or hang-up also counts as ready: the read or write that follows reports it.
        if (n > 0 && fds[0].revents != 0) return {};
    }
}

}  // namespace ondrel::net

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/net/tcp_stream.hpp"
#include "core/net/tls_stream.hpp"
#include "core/secret_text.hpp"

namespace ondrel::net {
namespace {

using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 that accepts nothing by itself.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

TEST(NetWait, EndsAtTheDeadlineOrOnCancel) {
    Listener listener;  // never readable: nobody connects
    const auto start = Clock::now();
    auto timed_out = wait_ready(listener.fd, POLLIN, deadline_after(150ms), nullptr);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error().kind(), NetError::Kind::Timeout);
    EXPECT_GE(Clock::now() - start, 150ms);
    EXPECT_LT(Clock::now() - start, 1s);

    CancelSignal cancel;
    EXPECT_FALSE(cancel.cancelled());
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        cancel.cancel();
    });
    auto cancelled = wait_ready(listener.fd, POLLIN, kNoDeadline, &cancel);
    canceller.join();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind(), NetError::Kind::Cancelled);
    EXPECT_TRUE(cancel.cancelled());
}

TEST(NetTcp, ConnectsOrNamesTheSystemError) {
    Listener listener;
    auto connected = TcpStream::connect("127.0.0.1", listener.port, deadline_after(2s));
    ASSERT_TRUE(connected) << connected.error().text();
    EXPECT_TRUE(connected->is_open());

    std::uint16_t closed = 0;
    {
        Listener gone;
        closed = gone.port;
    }
    auto refused = TcpStream::connect("127.0.0.1", closed, deadline_after(2s));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), NetError::Kind::Io);
    EXPECT_EQ(refused.error().text(), "Connection refused (os error 111)");

    auto by_name = TcpStream::connect("localhost", listener.port, deadline_after(2s));
    EXPECT_TRUE(by_name) << by_name.error().text();
}

TEST(NetTcp, ConnectionThatIsNeverAcceptedEndsAtTheDeadline) {
    // A full accept queue makes the kernel drop further SYNs, as a filtered host would.
    Listener listener;
    ::listen(listener.fd, 0);
    std::vector<TcpStream> queued;
    for (int i = 0; i < 4; ++i) {
        auto c = TcpStream::connect("127.0.0.1", listener.port, deadline_after(200ms));
        if (!c) break;
        queued.push_back(std::move(*c));
    }
    const auto start = Clock::now();
    auto dropped = TcpStream::connect("127.0.0.1", listener.port, deadline_after(300ms));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().kind(), NetError::Kind::Timeout);
    EXPECT_GE(Clock::now() - start, 250ms);
    EXPECT_LT(Clock::now() - start, 1500ms);
}

TEST(NetTls, HandshakeWithASilentPeerEndsAtItsDeadline) {
    Listener listener;
    auto tcp = TcpStream::connect("127.0.0.1", listener.port, deadline_after(2s));
    ASSERT_TRUE(tcp);
    const auto start = Clock::now();
    auto tls = TlsStream::handshake(std::move(*tcp), {"127.0.0.1", ""}, deadline_after(200ms));
    ASSERT_FALSE(tls);
    EXPECT_EQ(tls.error().kind(), NetError::Kind::Timeout);
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST(SecretTextTest, MovesLeaveNothingBehind) {
    SecretText a(std::string("senha secreta"));
    SecretText b(std::move(a));
    EXPECT_EQ(b.reveal(), "senha secreta");
    EXPECT_EQ(a.reveal(), "");  // NOLINT: the moved-from value is defined to be empty
    std::string line = "A1 LOGIN \"u\" \"p\"";
    wipe_string(line);
    EXPECT_TRUE(line.empty());
}

}  // namespace
}  // namespace ondrel::net

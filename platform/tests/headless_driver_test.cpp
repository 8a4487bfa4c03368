// The headless host under hostile and heavy drivers: real clients over its Unix socket and over
// pipes standing for standard input and output. Every wait is bounded, so a host that freezes
// fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"

namespace ondrel::platform {
namespace {

using namespace std::chrono_literals;
using serde::Json;

// A driver on one descriptor: sends lines, reads lines with a deadline.
class Client {
public:
    explicit Client(int fd) : fd_(fd) {}
    static Client connect(const std::filesystem::path& path) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            fd = -1;
        }
        return Client(fd);
    }
    Client(Client&& other) noexcept : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}
    ~Client() { close(); }

    int fd() const { return fd_; }
    bool connected() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Sends raw bytes; false when the host refused them (it hung up).
    bool send_raw(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool send(std::string_view line) { return send_raw(std::string(line) + "\n"); }
    // Waits until the host has taken everything this client sent.
    void wait_taken(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int queued = 1;
        while (std::chrono::steady_clock::now() < deadline && ::ioctl(fd_, SIOCOUTQ, &queued) == 0 && queued > 0) {
            std::this_thread::sleep_for(1ms);
        }
    }
    std::optional<std::string> line(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // The next reply line (other lines are skipped), parsed.
    std::optional<Json> reply(std::chrono::milliseconds timeout = 5s) {
        while (auto l = line(timeout)) {
            auto j = serde::parse_json(*l);
            if (j && (*j)["type"].get_string() == "reply") return std::move(*j);
        }
        return std::nullopt;
    }
    // Reads until the host hangs up; the bytes read, or none when it did not hang up in time.
    std::optional<size_t> bytes_until_hang_up(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        size_t total = buffer_.size();
        char chunk[65536];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return total;
            total += static_cast<size_t>(n);
        }
        return std::nullopt;
    }

private:
    int fd_;
    std::string buffer_;
};

std::string invoke_line(int id, std::string_view command, const Json& args = Json::object()) {
    return serde::to_json_text(Json::object({{"type", "invoke"}, {"id", id}, {"command", command}, {"args", args}}));
}

// A host on a socket (and, when asked, on two pipes standing for standard input and output) with
// a few commands: "eco" answers its arguments, "grande" answers a text of `bytes` bytes, "lento"
// answers from another thread after `ms` milliseconds, "preso" never answers.
class DriverHost : public ::testing::Test {
protected:
    void start(HeadlessOptions options = {}) {
        options.socket_path = dir_ / "h.sock";
        options.use_stdio = options.use_stdio && options.input_fd != 0;
        host_ = std::move(*HeadlessHost::create(std::move(options)));
        host_->set_invoke_handler([this](Invoke& call) {
            const std::string& name = call.message.command;
            if (name == "eco") {
                call.responder.resolve(call.message.args);
            } else if (name == "grande") {
                call.responder.resolve(Json(std::string(call.message.args["bytes"].get_u64().value_or(0), 'g')));
            } else if (name == "lento") {
                const auto ms = std::chrono::milliseconds(call.message.args["ms"].get_u64().value_or(0));
                workers_.emplace_back([responder = std::move(call.responder), ms]() mutable {
                    std::this_thread::sleep_for(ms);
                    responder.resolve(Json("pronto"));
                });
            } else if (name == "preso") {
                stuck_.push_back(std::move(call.responder));
            } else {
                return false;
            }
            return true;
        });
        loop_ = std::thread([this] { code_ = host_->run(); });
    }
    void stop() {
        if (!loop_.joinable()) return;
        host_->exit(0);
        loop_.join();
    }
    void TearDown() override {
        stop();
        for (auto& w : workers_) w.join();
    }
    std::filesystem::path socket() const { return dir_ / "h.sock"; }

    testing::TempDir dir_;
    std::unique_ptr<HeadlessHost> host_;
    std::thread loop_;
    int code_ = -1;
    std::vector<std::thread> workers_;
    std::vector<Responder> stuck_;
};

Json eco_args(std::string_view text) { return Json::object({{"texto", text}}); }

TEST_F(DriverHost, ClientThatHangsUpMidAnswerEndsOnlyItsOwnConnection) {
    start();
    // Gone before the answer starts, and gone while it is being written.
    for (int round = 0; round < 20; ++round) {
        Client gone = Client::connect(socket());
        ASSERT_TRUE(gone.send(invoke_line(1, "grande", Json::object({{"bytes", round % 2 == 0 ? 1 << 10 : 8 << 20}}))));
        if (round % 2 == 1) gone.wait_taken();
        gone.close();
    }
    Client next = Client::connect(socket());
    ASSERT_TRUE(next.send(invoke_line(2, "eco", eco_args("ainda aqui"))));
    auto reply = next.reply();
    ASSERT_TRUE(reply) << "the host died or froze";
    EXPECT_EQ(reply->find("ok")->find("texto")->get_string(), "ainda aqui");
}

TEST_F(DriverHost, ClientThatDoesNotReadDelaysNobodyAndIsDropped) {
    // Each round floods the idle client with about 1 MiB, then the reading client asks for one
    // answer; together the rounds pass the idle client's cap several times over.
    struct Case {
        const char* name;
        std::function<void(HeadlessHost&, Client& idle)> flood_round;
    };
    const Case cases[] = {
        {"invokes never read",
         [](HeadlessHost&, Client& idle) {
             std::string lines;
             for (int i = 0; i < 16; ++i) lines += invoke_line(i, "grande", Json::object({{"bytes", 64 << 10}})) + "\n";
             idle.send_raw(lines);
         }},
        {"window notices never read",
         [](HeadlessHost& host, Client&) {
             host.post([&host] {
                 const std::string payload(4 << 10, 'n');
                 for (int i = 0; i < 256; ++i) host.emit("aviso", Json(payload));
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessOptions options;
        options.output_queue_cap = size_t{4} << 20;
        start(std::move(options));
        Client idle = Client::connect(socket());
        Client reader = Client::connect(socket());
        ASSERT_TRUE(reader.send(invoke_line(0, "eco", eco_args("antes"))));
        ASSERT_TRUE(reader.reply());  // both connections are accepted
        for (int i = 1; i <= 20; ++i) {
            c.flood_round(*host_, idle);
            ASSERT_TRUE(reader.send(invoke_line(i, "eco", eco_args("durante"))));
            auto reply = reader.reply(2s);
            ASSERT_TRUE(reply) << "a client that does not read held up another's answer";
            EXPECT_EQ(reply->find("id")->get_i64(), i);
        }
        auto drained = idle.bytes_until_hang_up();
        ASSERT_TRUE(drained) << "the client that does not read was never dropped";
        EXPECT_LT(*drained, size_t{12} << 20) << "far more than the queue's cap was kept for it";
        stop();
    }
}

TEST_F(DriverHost, ClientThatShutsItsSendingSideStillGetsItsAnswers) {
    start();
    Client client = Client::connect(socket());
    ASSERT_TRUE(client.send(invoke_line(1, "lento", Json::object({{"ms", 200}}))));
    ASSERT_TRUE(client.send_raw(invoke_line(2, "eco", eco_args("último"))));  // no newline: ends with the input
    ::shutdown(client.fd(), SHUT_WR);
    std::set<int64_t> ids;
    for (int i = 0; i < 2; ++i) {
        auto reply = client.reply();
        ASSERT_TRUE(reply);
        ids.insert(*reply->find("id")->get_i64());
    }
    EXPECT_EQ(ids, (std::set<int64_t>{1, 2}));
    EXPECT_TRUE(client.bytes_until_hang_up()) << "the connection stays open once everything is answered";
}

TEST_F(DriverHost, ErrorsEchoHostileInputQuotedAndCut) {
    start();
    host_->post([this] { ASSERT_TRUE(host_->create_window({"main", "index.html", "Ondrel", 800, 600, {}, true, {}})); });
    const std::string huge(10 << 20, 'x');
    const std::string override_mark = "\xE2\x80\xAE";  // right-to-left override
    const struct {
        const char* name;
        std::string line;
        std::string_view type;
        std::string_view starts;
    } cases[] = {
        {"unknown command", invoke_line(1, huge), "reply", "comando desconhecido: \"xxx"},
        {"command with an override", invoke_line(2, "abc" + override_mark + "fdp.exe"), "reply",
         "comando desconhecido: \"abc\\u{202e}fdp.exe\""},
        {"unknown message type", serde::to_json_text(Json::object({{"type", huge}})), "error", "tipo de mensagem desconhecido: \"xxx"},
        {"unknown tray action", serde::to_json_text(Json::object({{"type", "tray"}, {"action", huge}})), "error",
         "ação de bandeja desconhecida: \"xxx"},
        {"unknown window", serde::to_json_text(Json::object({{"type", "window"}, {"label", huge}, {"action", "focus"}})), "error",
         "janela inexistente: \"xxx"},
    };
    Client client = Client::connect(socket());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.send(c.line));
        std::optional<Json> answer;
        while (auto line = client.line()) {
            EXPECT_LT(line->size(), 4096u) << "the input came back whole";
            EXPECT_EQ(line->find(override_mark), std::string::npos);
            auto j = serde::parse_json(*line);
            if (j && (*j)["type"].get_string() == c.type) {
                answer = std::move(*j);
                break;
            }
        }
        ASSERT_TRUE(answer);
        const Json* text = c.type == "reply" ? answer->find("error") : answer->find("message");
        ASSERT_TRUE(text && text->is_string());
        EXPECT_TRUE(text->get_string()->starts_with(c.starts)) << *text->get_string();
    }
}

// Standard output is a driver like the others: one that stops reading, or goes away, holds up
// no socket client and does not end the process.
TEST_F(DriverHost, StandardOutputThatBlocksOrGoesAwayDelaysNobody) {
    for (const bool reader_gone : {false, true}) {
        SCOPED_TRACE(reader_gone ? "reader gone" : "never read");
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        if (reader_gone) ::close(out[0]);
        HeadlessOptions options;
        options.input_fd = in[0];
        options.output_fd = out[1];
        options.output_queue_cap = size_t{4} << 20;
        start(std::move(options));
        Client client = Client::connect(socket());
        for (int round = 1; round <= 10; ++round) {
            host_->post([this] {
                const std::string payload(64 << 10, 'n');
                for (int i = 0; i < 16; ++i) host_->emit("aviso", Json(payload));
            });
            ASSERT_TRUE(client.send(invoke_line(round, "eco", eco_args("x"))));
            std::optional<Json> reply = client.reply(2s);
            ASSERT_TRUE(reply) << "the socket client waited for standard output";
        }
        ::close(in[1]);  // end of input: the host quits, with its standard output stuck or gone
        const auto quit_started = std::chrono::steady_clock::now();
        loop_.join();
        EXPECT_LT(std::chrono::steady_clock::now() - quit_started, 10s);
        host_.reset();
        ::close(in[0]);
        ::close(out[1]);
        if (!reader_gone) ::close(out[0]);
    }
}

size_t address_space_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

TEST_F(DriverHost, ConnectionsLeaveNoThreadOrMemoryBehind) {
    start();
    // Warm up, so that allocator arenas made by the first connections do not count.
    for (int i = 0; i < 20; ++i) {
        Client c = Client::connect(socket());
        ASSERT_TRUE(c.send(invoke_line(i, "eco", eco_args("x"))));
        ASSERT_TRUE(c.reply());
    }
    const size_t before = address_space_bytes();
    for (int i = 0; i < 1000; ++i) {
        Client c = Client::connect(socket());
        ASSERT_TRUE(c.connected());
        if (i % 10 == 0) {
            ASSERT_TRUE(c.send(invoke_line(i, "eco", eco_args("x"))));
            ASSERT_TRUE(c.reply());
        }
    }
    // One last round trip: every earlier connection has been seen closing by now.
    Client last = Client::connect(socket());
    ASSERT_TRUE(last.send(invoke_line(0, "eco", eco_args("x"))));
    ASSERT_TRUE(last.reply());
    const size_t after = address_space_bytes();
    EXPECT_LT(after, before + (size_t{64} << 20)) << "address space grew by " << ((after - before) >> 20) << " MiB";
}

TEST_F(DriverHost, UnfinishedLinesShareOneBudget) {
    HeadlessOptions options;
    options.input_budget = size_t{1} << 20;
    options.max_line_bytes = size_t{900} << 10;
    start(std::move(options));
    const std::string part(400 << 10, 'a');
    const std::string head = R"({"type":"invoke","id":1,"command":"eco","args":{"texto":")";
    Client first = Client::connect(socket());
    Client second = Client::connect(socket());
    ASSERT_TRUE(first.send_raw(head + part));
    first.wait_taken();
    ASSERT_TRUE(second.send_raw(head + part));
    second.wait_taken();

    Client third = Client::connect(socket());
    third.send_raw(head + part);  // the host may hang up before it has all of it
    auto refusal = third.line();
    ASSERT_TRUE(refusal) << "no answer to input past the budget";
    auto refused = serde::parse_json(*refusal);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["type"].get_string(), "error");
    EXPECT_TRUE((*refused)["message"].get_string()->starts_with("mensagem recusada: ")) << *refusal;
    EXPECT_TRUE(third.bytes_until_hang_up()) << "the refused connection stays open";

    // The connections within the budget are untouched, and the refused one's share is free.
    ASSERT_TRUE(first.send("\"}}"));
    auto reply = first.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->find("ok")->find("texto")->get_string()->size(), part.size());
    Client fourth = Client::connect(socket());
    ASSERT_TRUE(fourth.send(invoke_line(4, "eco", eco_args(std::string(300 << 10, 'b')))));
    EXPECT_TRUE(fourth.reply());
}

TEST_F(DriverHost, AcceptingWaitsQuietlyWhileDescriptorsRunOut) {
    start();
    Client warm = Client::connect(socket());
    ASSERT_TRUE(warm.send(invoke_line(0, "eco", eco_args("x"))));
    ASSERT_TRUE(warm.reply());

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(client) + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::dup(client)) >= 0;) fillers.push_back(fd);

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket().c_str(), sizeof addr.sun_path - 1);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    rusage start_usage{}, end_usage{};
    ::getrusage(RUSAGE_SELF, &start_usage);
    std::this_thread::sleep_for(500ms);
    ::getrusage(RUSAGE_SELF, &end_usage);
    for (int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &original);
    ASSERT_TRUE(connected);

    auto cpu_us = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    };
    EXPECT_LT(cpu_us(end_usage) - cpu_us(start_usage), 150'000L) << "the host spun while it could not accept";

    Client waiting(client);
    ASSERT_TRUE(waiting.send(invoke_line(1, "eco", eco_args("depois"))));
    auto reply = waiting.reply(3s);
    ASSERT_TRUE(reply) << "the connection that waited in the backlog was never served";
    EXPECT_EQ(reply->find("ok")->find("texto")->get_string(), "depois");
}

// End of standard input: reading stops, and every invoke asked for is answered once before the
// host ends, the last line counting even without its newline.
TEST_F(DriverHost, EndOfInputAnswersEveryInvokeOnce) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::pair<int, std::string>> replies;  // id, then "ok" text or the error
    };
    const std::string unanswered = "o comando preso terminou sem responder";
    const Case cases[] = {
        {"slow, stuck and a last line without newline",
         invoke_line(1, "lento", Json::object({{"ms", 300}})) + "\n" + invoke_line(2, "preso") + "\n" +
             invoke_line(3, "eco", eco_args("fim")),
         {{1, "pronto"}, {2, unanswered}, {3, "fim"}}},
        {"only a last line without newline", invoke_line(4, "eco", eco_args("só")), {{4, "só"}}},
        {"a line cut short is reported, not run", R"({"type":"invoke","id":5,"comm)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        HeadlessOptions options;
        options.input_fd = in[0];
        options.output_fd = out[1];
        options.drain_timeout = 700ms;
        ASSERT_EQ(::write(in[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        ::close(in[1]);
        start(std::move(options));
        loop_.join();
        EXPECT_EQ(code_, 0);
        host_.reset();
        ::close(out[1]);
        ::close(in[0]);

        Client output(out[0]);
        std::map<int64_t, std::vector<std::string>> seen;
        bool exited = false;
        while (auto line = output.line(1s)) {
            auto j = serde::parse_json(*line);
            ASSERT_TRUE(j) << *line;
            const auto type = (*j)["type"].get_string();
            if (type == "exit") exited = true;
            if (type != "reply") continue;
            const Json* ok = j->find("ok");
            std::string text = ok == nullptr ? std::string((*j)["error"].get_string().value_or(""))
                               : ok->is_string() ? std::string(*ok->get_string())
                                                 : std::string(ok->find("texto")->get_string().value_or(""));
            seen[*(*j)["id"].get_i64()].push_back(text);
        }
        EXPECT_TRUE(exited);
        std::map<int64_t, std::vector<std::string>> expected;
        for (const auto& [id, text] : c.replies) expected[id].push_back(text);
        EXPECT_EQ(seen, expected);
        stuck_.clear();
    }
}

}  // namespace
}  // namespace ondrel::platform

// The HTTPS client against a TLS server of our own on 127.0.0.1, with a test CA made at fixture
// start: what goes on the wire, what comes back, and every refusal.
#include "core/net/https_client.hpp"
#include "core/tests/interop/https_loopback.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

namespace ondrel::net {
namespace {

using testing_support::HttpExchange;
using testing_support::ScriptedServer;

class HttpsLoopbackTest : public testing_support::LoopbackTlsSuite {
protected:

    static HttpsClientConfig config() {
        HttpsClientConfig c;
        c.user_agent = "Ondrel/0.14.0";
        c.extra_ca_file = pki_.ca_file.string();
        c.total_timeout = std::chrono::milliseconds(5000);
        return c;
    }
    static std::string url(const ScriptedServer& server, std::string_view path) {
        return "https://127.0.0.1:" + std::to_string(server.port()) + std::string(path);
    }
    static ScriptedServer tls_server(ScriptedServer::Script script, bool other = false, bool self = false) {
        const auto& cert = self ? pki_.self_cert : other ? pki_.other_cert : pki_.server_cert;
        const auto& key = self ? pki_.self_key : other ? pki_.other_key : pki_.server_key;
        return ScriptedServer(ScriptedServer::Mode::Tls, cert.string(), key.string(), std::move(script));
    }
};

// One connection serves every request of the table: the client reuses it, sends exactly the
// method, path, headers and body it was given, and never follows a redirect.
TEST_F(HttpsLoopbackTest, RequestsTravelAsGivenOverOneReusedConnection) {
    struct Case {
        std::string method, path, body;
        std::uint16_t status;
        std::string reply, extra_header;
    };
    const std::vector<Case> cases = {
        {"POST", "/conta/codigo", R"({"email":"a@b.co"})", 200, R"({"ok":true})", ""},
        {"GET", "/conta", "", 401, "", ""},
        {"PUT", "/conta", R"({"nome":"Ana"})", 500, "<html>falhou</html>", ""},
        {"DELETE", "/conta/foto", "", 204, "", ""},
        {"GET", "/conta?x=1", "", 302, "", "Location: https://elsewhere.invalid/conta\r\n"},
        {"POST", "/conta/sair", "", 200, "{}", ""},
    };
    std::vector<HttpExchange> seen;
    auto server = tls_server([&](testing_support::ScriptedSession& session) {
        for (const auto& c : cases) {
            HttpExchange exchange;
            if (!testing_support::read_http_request(session, exchange)) return;
            seen.push_back(exchange);
            session.send(testing_support::http_reply(c.status, c.reply, c.extra_header));
        }
    });
    HttpsClient client(config());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        HttpsRequest request{c.method, url(server, c.path), {{"X-Instalacao", "id-1"}, {"Accept", "application/json"}}, c.body};
        if (!c.body.empty()) request.headers.emplace_back("Content-Type", "application/json");
        auto response = client.send(request);
        ASSERT_TRUE(response.has_value()) << response.error().text();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, c.reply);
    }
    server.received();
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method + " " + cases[i].path);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].target, cases[i].path);
        EXPECT_EQ(seen[i].body, cases[i].body);
        EXPECT_EQ(seen[i].values("x-instalacao"), std::vector<std::string>{"id-1"});
        EXPECT_EQ(seen[i].values("accept"), std::vector<std::string>{"application/json"});
        EXPECT_EQ(seen[i].values("user-agent"), std::vector<std::string>{"Ondrel/0.14.0"});
        EXPECT_TRUE(seen[i].values("expect").empty());
        const auto types = seen[i].values("content-type");
        if (cases[i].body.empty()) {
            EXPECT_TRUE(types.empty());
        } else {
            EXPECT_EQ(types, std::vector<std::string>{"application/json"});
        }
    }
}

TEST_F(HttpsLoopbackTest, PeerIsVerifiedAgainstTheTrustedRootsAndItsName) {
    struct Case {
        const char* name;
        bool other_name, self_signed, trust_test_ca;
        bool accepted;
    };
    const Case cases[] = {
        {"signed by the extra CA for 127.0.0.1", false, false, true, true},
        {"signed for another name", true, false, true, false},
        {"self-signed", false, true, true, false},
        {"test CA not trusted (system roots only)", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = tls_server(
            [](testing_support::ScriptedSession& session) {
                HttpExchange exchange;
                if (testing_support::read_http_request(session, exchange)) {
                    session.send(testing_support::http_reply(200, "{}", ""));
                }
            },
            c.other_name, c.self_signed);
        auto settings = config();
        if (!c.trust_test_ca) settings.extra_ca_file.clear();
        HttpsClient client(settings);
        auto response = client.send({"GET", url(server, "/conta"), {}, ""});
        EXPECT_EQ(response.has_value(), c.accepted);
        if (!response) {
            EXPECT_EQ(response.error().kind(), NetError::Kind::Tls) << response.error().text();
        }
    }
}

// What the client refuses is refused before any byte leaves: the server never sees a request.
TEST_F(HttpsLoopbackTest, UnsafeRequestsAreRefusedBeforeSending) {
    struct Case {
        const char* name;
        bool plain_address;
        std::pair<std::string, std::string> header;
    };
    const Case cases[] = {
        {"http address", true, {"Accept", "application/json"}},
        {"CR LF in a value", false, {"X-Amz-Meta", "a\r\nAuthorization: Bearer roubado"}},
        {"NUL in a value", false, {"X-Amz-Meta", std::string("a\0b", 3)}},
        {"space in a name", false, {"X Amz", "a"}},
        {"colon in a name", false, {"X:Amz", "a"}},
        {"empty name", false, {"", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> contacted{false};
        {
            auto mark = [&](testing_support::ScriptedSession&) { contacted = true; };
            ScriptedServer server = c.plain_address
                                        ? ScriptedServer(ScriptedServer::Mode::Plain, "", "", mark)
                                        : tls_server(mark);
            std::string address = url(server, "/conta");
            if (c.plain_address) address.replace(0, 5, "http");
            HttpsClient client(config());
            auto response = client.send({"PUT", address, {c.header}, "x"});
            ASSERT_FALSE(response.has_value());
            EXPECT_EQ(response.error().kind(), NetError::Kind::Io);
        }
        EXPECT_FALSE(contacted.load());
    }
}

TEST_F(HttpsLoopbackTest, ReplyBodyPastTheCapIsAnError) {
    struct Case {
        const char* name;
        std::size_t size;
        bool chunked;
        bool accepted;
    };
    const Case cases[] = {
        {"at the cap", 1024, false, true},
        {"one byte past, announced", 1025, false, false},
        {"one byte past, chunked", 1025, true, false},
        {"at the cap, chunked", 1024, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body(c.size, 'x');
        auto server = tls_server([&](testing_support::ScriptedSession& session) {
            HttpExchange exchange;
            if (!testing_support::read_http_request(session, exchange)) return;
            session.send(c.chunked ? testing_support::http_chunked_reply(200, body) : testing_support::http_reply(200, body, ""));
        });
        HttpsClient client(config());
        HttpsRequest request{"GET", url(server, "/suporte"), {}, ""};
        request.max_body = 1024;
        auto response = client.send(request);
        ASSERT_EQ(response.has_value(), c.accepted) << (response ? "" : response.error().text());
        if (response) {
            EXPECT_EQ(response->body, body);
        } else {
            EXPECT_NE(response.error().text().find("1024"), std::string::npos) << response.error().text();
        }
    }
}

TEST_F(HttpsLoopbackTest, ServerThatNeverAnswersEndsAtTheTotalTimeOut) {
    ScriptedServer server(ScriptedServer::Mode::SilentTcp, "", "", nullptr);
    auto settings = config();
    settings.total_timeout = std::chrono::milliseconds(400);
    HttpsClient client(settings);
    const auto start = std::chrono::steady_clock::now();
    auto response = client.send({"GET", url(server, "/conta"), {}, ""});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind(), NetError::Kind::Timeout) << response.error().text();
    EXPECT_GE(took, std::chrono::milliseconds(350));
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(HttpsLoopbackTest, DownloadStreamsToTheFileWithinItsCap) {
    struct Case {
        const char* name;
        std::uint16_t status;
        std::uint64_t cap;
        bool stop_in_progress, cancel_first;
        bool file_kept;
    };
    const Case cases[] = {
        {"whole body", 200, 300'000, false, false, true},
        {"past the cap", 200, 299'999, false, false, false},
        {"error status", 404, 300'000, false, false, false},
        {"stopped by the progress callback", 200, 300'000, true, false, false},
        {"cancelled", 200, 300'000, false, true, false},
    };
    std::string body(300'000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = tls_server([&](testing_support::ScriptedSession& session) {
            HttpExchange exchange;
            if (!testing_support::read_http_request(session, exchange)) return;
            session.send(testing_support::http_reply(c.status, c.status == 200 ? body : "nada", ""));
        });
        HttpsClient client(config());
        const auto target = *folder_ / "baixado.bin";
        std::uint64_t last = 0;
        bool monotonic = true;
        const DownloadProgress progress = [&](std::uint64_t done, std::uint64_t) {
            monotonic = monotonic && done >= last;
            last = done;
            return !(c.stop_in_progress && done > 0);
        };
        CancelSignal cancel;
        if (c.cancel_first) cancel.cancel();
        auto status = client.download({"GET", url(server, "/instalador"), {}, ""}, target, c.cap, progress, &cancel);
        EXPECT_EQ(std::filesystem::exists(target), c.file_kept);
        EXPECT_TRUE(monotonic);
        if (c.file_kept) {
            ASSERT_TRUE(status.has_value()) << status.error().text();
            std::ifstream in(target, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), body);
        } else if (c.status != 200) {
            ASSERT_TRUE(status.has_value()) << status.error().text();
            EXPECT_EQ(*status, c.status);
        } else {
            ASSERT_FALSE(status.has_value());
            EXPECT_EQ(status.error().kind(),
                      c.stop_in_progress || c.cancel_first ? NetError::Kind::Cancelled : NetError::Kind::Io);
        }
        std::filesystem::remove(target);
    }
}

}  // namespace
}  // namespace ondrel::net

// imap_connect, the client and the validation command against a TLS peer of our own, for the
// server behaviours a real server will not show on request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mail/imap/connection.hpp"
#include "mail/mailbox_commands.hpp"
#include "mail/tests/interop/scripted_fixture.hpp"
#include "mail/tests/interop/scripted_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::mail {
namespace {

using testing_support::ScriptedServer;
using testing_support::ScriptedSession;
using namespace std::chrono_literals;

using ScriptedImapTest = testing_support::ScriptedPeerTest;

// Answers LOGIN with `login_reply` (the tag put in front) and LOGOUT with `logout_reply`.
ScriptedServer::Script login_script(std::string login_reply, std::string logout_reply = "OK bye") {
    return [=](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        if (!s.read_line(line)) return;
        s.send(ScriptedSession::tag_of(line) + " " + login_reply + "\r\n");
        if (!s.read_line(line)) return;
        s.send("* BYE até logo\r\n" + ScriptedSession::tag_of(line) + " " + logout_reply + "\r\n");
    };
}

TEST_F(ScriptedImapTest, LoginSendsQuotedEscapedArgumentsAndLogsOut) {
    auto server = tls_server(login_script("OK [CAPABILITY IMAP4rev1 LITERAL+] logado"));
    AccountConfig a = account(server.port());
    a.username = "";  // sent as an empty quoted string
    auto ok = validate_credentials(a, SecretText(std::string("p\"w\\d")), settings());
    ASSERT_TRUE(ok) << ok.error().message();
    const auto lines = server.received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"(A0001 LOGIN "" "p\"w\\d")");
    EXPECT_EQ(lines[1], "A0002 LOGOUT");
}

TEST_F(ScriptedImapTest, LoginFailuresMapToTheirMailErrors) {
    struct Case {
        const char* name;
        ScriptedServer::Script script;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"NO with AUTHENTICATIONFAILED", login_script("NO [AUTHENTICATIONFAILED] Authentication failed."),
         "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). O servidor respondeu: "
         "no response: [AUTHENTICATIONFAILED] Authentication failed."},
        {"BAD", login_script("BAD Erro de sintaxe"),
         "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). O servidor respondeu: "
         "bad response: Erro de sintaxe"},
        {"NO UNAVAILABLE is transient", login_script("NO [UNAVAILABLE] Tente mais tarde"),
         "falha IMAP: no response: [UNAVAILABLE] Tente mais tarde"},
        {"BYE at login",
         [](ScriptedSession& s) {
             s.send("* BYE Muitas conexões\r\n");
             std::string line;
             s.read_line(line);
         },
         "falha IMAP: connection lost"},
        {"closed without a word",
         [](ScriptedSession& s) {
             std::string line;
             s.read_line(line);
         },
         "falha IMAP: connection lost"},
        {"garbage",
         [](ScriptedSession& s) {
             s.send("* OK (((\r\n* 1 FETCH (UID 1\r\n");
             std::string line;
             s.read_line(line);
         },
         "falha IMAP: parse: '(' sem ')' correspondente"},
    };
    for (const auto& c : cases) {
        auto server = tls_server(c.script);
        auto result = imap_connect(account(server.port()), SecretText(std::string("x")), settings());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message) << c.name;
    }
}

TEST_F(ScriptedImapTest, LateGreetingStillLogsInBecauseLoginIsAlreadyOnTheWire) {
    auto server = tls_server([](ScriptedSession& s) {
        std::string line;
        if (!s.read_line(line)) return;  // LOGIN arrives before any greeting
        std::this_thread::sleep_for(300ms);
        s.send("* OK atrasado\r\n" + ScriptedSession::tag_of(line) + " OK logado\r\n");
        if (s.read_line(line)) s.send(ScriptedSession::tag_of(line) + " OK bye\r\n");
    });
    auto ok = validate_credentials(account(server.port()), SecretText(std::string("x")), settings());
    EXPECT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(server.received().at(0), R"(A0001 LOGIN "ana" "x")");
}

TEST_F(ScriptedImapTest, SilenceAfterLoginEndsAfterTheResponseLimit) {
    auto server = tls_server([](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        s.read_line(line);
        std::this_thread::sleep_for(1500ms);
    });
    ConnectSettings quick = settings();
    quick.client.response = 300ms;
    const auto start = std::chrono::steady_clock::now();
    auto result = imap_connect(account(server.port()), SecretText(std::string("x")), quick);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "falha IMAP: io: tempo esgotado esperando resposta do servidor IMAP (300 ms)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
}

TEST_F(ScriptedImapTest, LineBreakInPasswordIsNeverSent) {
    auto server = tls_server(login_script("OK logado"));
    auto result = imap_connect(account(server.port()), SecretText(std::string("a\nb")), settings());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "falha IMAP: validate: invalid character in input: '\n'");
    for (const auto& line : server.received()) EXPECT_EQ(line.find("LOGIN"), std::string::npos) << line;
}

TEST_F(ScriptedImapTest, LogoutFailureDoesNotFailTheCommand) {
    auto server = tls_server(login_script("OK logado", "BAD não entendi"));
    auto ok = validate_credentials(account(server.port()), SecretText(std::string("x")), settings());
    EXPECT_TRUE(ok) << ok.error().message();
}

TEST_F(ScriptedImapTest, SilentLogoutIsBoundedAndIgnored) {
    auto server = tls_server([](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        if (!s.read_line(line)) return;
        s.send(ScriptedSession::tag_of(line) + " OK logado\r\n");
        s.read_line(line);  // LOGOUT, never answered
        std::this_thread::sleep_for(1500ms);
    });
    ConnectSettings quick = settings();
    quick.client.logout = 300ms;
    const auto start = std::chrono::steady_clock::now();
    auto ok = validate_credentials(account(server.port()), SecretText(std::string("x")), quick);
    EXPECT_TRUE(ok) << ok.error().message();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
}

TEST_F(ScriptedImapTest, SynchronisingLiteralWaitsForTheContinuation) {
    const std::string mailbox = "Relat\xC3\xB3rios";  // 8-bit: cannot be a quoted string
    auto server = tls_server([&](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        if (!s.read_line(line)) return;
        s.send(ScriptedSession::tag_of(line) + " OK logado\r\n");
        if (!s.read_line(line)) return;  // "A0002 SELECT {11}"
        s.send("* 0 RECENT\r\n+ pode mandar\r\n");
        std::string bytes;
        if (!s.read_bytes(mailbox.size(), bytes) || bytes != mailbox) return;
        if (!s.read_line(line)) return;  // the rest of the command line (empty)
        s.send("* 3 EXISTS\r\n* OK [UIDVALIDITY 77] ok\r\nA0002 OK [READ-WRITE] feito\r\n");
    });
    auto client = imap_connect(account(server.port()), SecretText(std::string("x")), settings());
    ASSERT_TRUE(client) << client.error().message();
    auto selected = client->select(mailbox);
    ASSERT_TRUE(selected) << selected.error().description();
    EXPECT_EQ(selected->exists, 3u);
    EXPECT_EQ(selected->uid_validity, 77u);
    const auto lines = server.received();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "A0002 SELECT {" + std::to_string(mailbox.size()) + "}");
}

TEST_F(ScriptedImapTest, CertificateProblemsAreTlsFailures) {
    struct Case {
        const char* name;
        std::filesystem::path cert, key;
        std::string host;
        const char* reason;
    };
    const Case cases[] = {
        {"self-signed", pki_->self_cert, pki_->self_key, "127.0.0.1", "self-signed certificate"},
        {"another name", pki_->other_cert, pki_->other_key, "127.0.0.1", "IP address mismatch"},
        {"another name by host name", pki_->other_cert, pki_->other_key, "localhost", "hostname mismatch"},
    };
    for (const auto& c : cases) {
        ScriptedServer server(ScriptedServer::Mode::Tls, c.cert.string(), c.key.string(), login_script("OK x"));
        auto result = imap_connect(account(server.port(), c.host), SecretText(std::string("x")), settings());
        ASSERT_FALSE(result) << c.name;
        const std::string message = result.error().message();
        EXPECT_TRUE(message.starts_with("falha de TLS: certificate verify failed: ")) << c.name << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
    // With the system's roots (no CA file) our test CA is not trusted either.
    auto server = tls_server(login_script("OK x"));
    ConnectSettings system_roots = settings();
    system_roots.ca_file.clear();
    auto result = imap_connect(account(server.port()), SecretText(std::string("x")), system_roots);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("falha de TLS: certificate verify failed: ")) << result.error().message();
}

TEST_F(ScriptedImapTest, TransportFailuresAndTimeouts) {
    // A plain-text IMAP server on the port: the handshake fails.
    {
        ScriptedServer plain(ScriptedServer::Mode::Plain, "", "", [](ScriptedSession& s) {
            s.send("* OK IMAP sem TLS\r\n");
            std::string line;
            s.read_line(line);
        });
        auto result = imap_connect(account(plain.port()), SecretText(std::string("x")), settings());
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message().starts_with("falha de TLS: ")) << result.error().message();
    }
    // A listener that never completes TLS: the "tls" time-out, on time.
    {
        ScriptedServer silent(ScriptedServer::Mode::SilentTcp, "", "", {});
        ConnectSettings quick = settings();
        quick.tls_timeout = 300ms;
        const auto start = std::chrono::steady_clock::now();
        auto result = imap_connect(account(silent.port()), SecretText(std::string("x")), quick);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(),
                  "tempo esgotado ao conectar em 127.0.0.1:" + std::to_string(silent.port()) + " (estágio: tls)");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
    // Nobody listening: the connection failure with the system's text.
    std::uint16_t closed_port = 0;
    {
        ScriptedServer gone(ScriptedServer::Mode::SilentTcp, "", "", {});
        closed_port = gone.port();
    }
    auto refused = imap_connect(account(closed_port), SecretText(std::string("x")), settings());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "falha ao conectar a 127.0.0.1:" + std::to_string(closed_port) +
                                             ": Connection refused (os error 111)");
    // A name that does not resolve.
    auto unknown = imap_connect(account(993, "nao-existe.invalid"), SecretText(std::string("x")), settings());
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().message().starts_with("falha ao conectar a nao-existe.invalid:993: "))
        << unknown.error().message();
}

}  // namespace
}  // namespace ondrel::mail

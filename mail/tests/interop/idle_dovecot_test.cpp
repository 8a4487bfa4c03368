// IDLE sessions against a real Dovecot that sends a keep-alive every second: changes made by
// another client (doveadm, an APPEND) arrive as events naming the right UID, keep-alives end
// nothing, the wait limit and the stop signal end a session cleanly with DONE and LOGOUT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/interop/zip_tools.hpp"
#include "core/tests/temp_dir.hpp"
#include "mail/credentials.hpp"
#include "mail/background_pass.hpp"
#include "mail/idle_registry.hpp"
#include "mail/vacation.hpp"
#include "mail/idle_session.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/scripted_server.hpp"
#include "mail/tests/interop/smtp_sink_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "storage/settings.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

using namespace std::chrono_literals;

constexpr const char* kIdleUser = "vigia@exemplo.test";
constexpr const char* kIdlePassword = "segredo-vigia";
constexpr const char* kIdleSuite = "IdleDovecot";

struct IdlePeers {
    std::filesystem::path folder;
    testing_support::SecretServiceSession keyring;
    testing_support::TestPki pki;
    testing_support::DovecotServer dovecot;
    testing_support::SmtpSink smtp;
    std::string error;
};
IdlePeers* idle_peers = nullptr;

AccountConfig idle_account(const char* user = kIdleUser) {
    AccountConfig account = testing_support::dovecot_account(user, idle_peers->dovecot.port());
    account.smtp_host = "localhost";
    account.smtp_port = idle_peers->smtp.port();
    account.display_name = "Vigia";
    return account;
}
SmtpSettings idle_smtp_settings() {
    SmtpSettings s;
    s.ca_file = idle_peers->pki.ca_file.string();
    return s;
}
ConnectSettings idle_settings() { return testing_support::dovecot_settings(idle_peers->pki); }

class IdleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!testing_support::suite_selected(kIdleSuite)) return;
        idle_peers = new IdlePeers();
        auto& p = *idle_peers;
        p.folder = testing_support::make_temp_dir("ondrel-dovecot-idle");
        ::chmod(p.folder.c_str(), 0755);
        if (p.error = p.keyring.start(); !p.error.empty()) return;
        if (p.error = p.pki.make(p.folder); !p.error.empty()) return;
        if (p.error = p.dovecot.start(p.folder / "servidor", p.pki,
                                      {{kIdleUser, kIdlePassword}, {"semsenha@exemplo.test", "x"}, {"errado@exemplo.test", "certa"}},
                                      "imap_idle_notify_interval = 1 secs\n");
            !p.error.empty()) {
            return;
        }
        if (p.error = p.smtp.start(p.folder / "smtp", p.pki, "starttls", 0, kIdleUser, kIdlePassword); !p.error.empty()) {
            return;
        }
        if (auto stored = store_mail_password(kIdleUser, SecretText(std::string(kIdlePassword))); !stored) {
            p.error = stored.error().message();
            return;
        }
        if (auto stored = store_mail_password("errado@exemplo.test", SecretText(std::string("errada"))); !stored) {
            p.error = stored.error().message();
            return;
        }
        std::vector<std::string> messages;
        for (int n = 1; n <= 10; ++n) messages.push_back(testing_support::numbered_message(n, kIdleUser));
        p.error = testing_support::fill_mailbox(idle_account(), kIdlePassword, idle_settings(), messages,
                                                {"Regras", "Contas", "Ferias"});
    }
    void TearDown() override {
        if (idle_peers == nullptr) return;
        const auto folder = idle_peers->folder;
        delete idle_peers;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
const auto* const idle_environment = ::testing::AddGlobalTestEnvironment(new IdleEnvironment);

class IdleDovecot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(idle_peers, nullptr);
        ASSERT_EQ(idle_peers->error, "") << "os pares de teste não subiram";
    }
    static std::string doveadm(const std::string& args) {
        const auto ran = testing::run("doveadm -c " + testing::sh(idle_peers->dovecot.config_path()) + " " + args);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ran.output;
    }

    // A session on INBOX in a thread of its own, with the events it reports.
    struct Running {
        std::pair<WatchBoolSender, WatchBoolReceiver> stop = watch_bool(false);
        std::mutex mutex;
        std::vector<IdleEvent> events;
        std::future<std::expected<IdleExit, MailError>> exit;
    };
    static void start(Running& r, std::chrono::milliseconds wait) {
        r.exit = std::async(std::launch::async, [&r, wait] {
            return idle_session(
                idle_account(), "INBOX", r.stop.second,
                [&r](std::string_view account, std::string_view folder, const IdleEvent& event) {
                    EXPECT_EQ(account, kIdleUser);
                    EXPECT_EQ(folder, "INBOX");
                    std::lock_guard lock(r.mutex);
                    r.events.push_back(event);
                },
                idle_settings(), IdleTimings{wait});
        });
        // The session is in IDLE once it has logged in, opened the folder and read its UIDs.
        std::this_thread::sleep_for(1500ms);
    }
    static std::expected<IdleExit, MailError> finish(Running& r) {
        if (r.exit.wait_for(15s) != std::future_status::ready) {
            r.stop.first.send(true);
            ADD_FAILURE() << "a sessão não terminou";
        }
        return r.exit.get();
    }
    static std::size_t logouts() {
        std::ifstream in(idle_peers->folder / "servidor" / "dovecot.log");
        std::string line;
        std::size_t count = 0;
        while (std::getline(in, line)) count += line.find("Logged out") != std::string::npos ? 1 : 0;
        return count;
    }
    // Dovecot writes its log a little after the fact.
    static bool logouts_reach(std::size_t count) {
        for (int i = 0; i < 40 && logouts() < count; ++i) std::this_thread::sleep_for(50ms);
        return logouts() >= count;
    }
};

TEST_F(IdleDovecot, ChangesByAnotherClientArriveWithTheirUid) {
    struct Case {
        const char* what;
        std::function<void()> change;
        IdleEvent event;
        std::size_t change_logouts = 0;  // sessions the change itself opens
    } cases[] = {
        {"seen flag added", [] { doveadm(fmt::format("flags add -u {} '\\Seen' mailbox INBOX uid 3", kIdleUser)); },
         IdleEvent{IdleEvent::Kind::FlagsChanged, 0, 3, true}},
        {"seen flag removed", [] { doveadm(fmt::format("flags remove -u {} '\\Seen' mailbox INBOX uid 4", kIdleUser)); },
         IdleEvent{IdleEvent::Kind::FlagsChanged, 0, 4, false}},
        {"message expunged", [] { doveadm(fmt::format("expunge -u {} mailbox INBOX uid 5", kIdleUser)); },
         IdleEvent{IdleEvent::Kind::Expunge, 0, 5, false}},
        // After 5 went, UID 7 is the sixth message: the event still names it by UID.
        {"flag after an expunge", [] { doveadm(fmt::format("flags add -u {} '\\Flagged' mailbox INBOX uid 7", kIdleUser)); },
         IdleEvent{IdleEvent::Kind::FlagsChanged, 0, 7, false}},
        {"new message",
         [] {
             EXPECT_EQ(testing_support::fill_mailbox(idle_account(), kIdlePassword, idle_settings(),
                                                     {testing_support::numbered_message(11, kIdleUser)}, {}),
                       "");
         },
         IdleEvent{IdleEvent::Kind::Exists, 10, 0, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Running r;
        start(r, 30s);
        const std::size_t before = logouts();
        c.change();
        auto exit = finish(r);
        ASSERT_TRUE(exit) << exit.error().message();
        EXPECT_EQ(*exit, IdleExit::NewData);
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0], c.event);
        EXPECT_TRUE(logouts_reach(before + c.change_logouts + 1)) << "DONE and LOGOUT end the session";
    }
}

TEST_F(IdleDovecot, KeepAlivesEndNothingAndTheLimitOrTheStopEndsTheWait) {
    {
        SCOPED_TRACE("keep-alives every second, limit of 1.5 s, stopped after 3 s");
        Running r;
        start(r, 1500ms);
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(r.exit.wait_for(0s), std::future_status::timeout) << "a keep-alive starts the limit again";
        const std::size_t before = logouts();
        r.stop.first.send(true);
        auto exit = finish(r);
        ASSERT_TRUE(exit) << exit.error().message();
        EXPECT_EQ(*exit, IdleExit::Stopped);
        EXPECT_TRUE(r.events.empty());
        EXPECT_TRUE(logouts_reach(before + 1));
    }
    {
        SCOPED_TRACE("limit shorter than the keep-alive");
        Running r;
        start(r, 300ms);
        auto exit = finish(r);
        ASSERT_TRUE(exit) << exit.error().message();
        EXPECT_EQ(*exit, IdleExit::TimedOut);
        EXPECT_TRUE(r.events.empty());
    }
    {
        SCOPED_TRACE("a channel closed without a send stops the session");
        auto [sender, stop] = watch_bool(false);
        { const WatchBoolSender gone = std::move(sender); }
        auto exit = idle_session(idle_account(), "INBOX", stop, [](auto, auto, const auto&) { ADD_FAILURE(); },
                                 idle_settings(), IdleTimings{30s});
        ASSERT_TRUE(exit) << exit.error().message();
        EXPECT_EQ(*exit, IdleExit::Stopped);
    }
    {
        SCOPED_TRACE("a stop sent before the wait is kept");
        auto [sender, stop] = watch_bool(false);
        sender.send(true);
        auto exit = idle_session(idle_account(), "INBOX", stop, [](auto, auto, const auto&) { ADD_FAILURE(); },
                                 idle_settings(), IdleTimings{30s});
        ASSERT_TRUE(exit) << exit.error().message();
        EXPECT_EQ(*exit, IdleExit::Stopped);
    }
}

TEST_F(IdleDovecot, FailuresBeforeTheWait) {
    auto [sender, stop] = watch_bool(false);
    auto none = [](auto, auto, const auto&) { ADD_FAILURE(); };
    auto no_password = idle_session(idle_account("semsenha@exemplo.test"), "INBOX", stop, none, idle_settings());
    ASSERT_FALSE(no_password);
    EXPECT_NE(no_password.error().message().find("nenhuma senha salva pra IDLE"), std::string::npos)
        << no_password.error().message();
    auto missing = idle_session(idle_account(), "NaoExiste", stop, none, idle_settings());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("no response"), std::string::npos) << missing.error().message();
}

// The supervisor reconnects after each notification, gives up on a rejected login, retries an
// unreachable server until stopped, and makes no connection once stopped.
TEST_F(IdleDovecot, SupervisorKeepsWatchingUntilStopped) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<IdleEvent> events;
    IdleWatch watch(idle_account(), "INBOX",
                    [&](std::string_view, std::string_view, const IdleEvent& event) {
                        std::lock_guard lock(mutex);
                        events.push_back(event);
                        arrived.notify_all();
                    },
                    idle_settings(), IdleSupervisorTimings{10ms, 80ms, IdleTimings{30s}});
    for (std::uint32_t uid : {1u, 2u}) {
        std::this_thread::sleep_for(1500ms);
        doveadm(fmt::format("flags add -u {} '\\Answered' mailbox INBOX uid {}", kIdleUser, uid));
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] { return events.size() == uid; })) << uid;
        // The mailbox was filled with every second message seen.
        EXPECT_EQ(events.back(), (IdleEvent{IdleEvent::Kind::FlagsChanged, 0, uid, uid % 2 == 0}));
    }
    EXPECT_FALSE(watch.finished());
    watch.stop();
    EXPECT_TRUE(watch.join_within(5s));

    IdleWatch rejected(idle_account("errado@exemplo.test"), "INBOX", [](auto, auto, const auto&) { ADD_FAILURE(); },
                       idle_settings(), IdleSupervisorTimings{10ms, 80ms, IdleTimings{30s}});
    EXPECT_TRUE(rejected.join_within(5s)) << "a rejected login ends the supervisor by itself";

    AccountConfig unreachable = idle_account();
    unreachable.imap_port = testing_support::free_loopback_port();
    IdleWatch retrying(unreachable, "INBOX", [](auto, auto, const auto&) { ADD_FAILURE(); }, idle_settings(),
                       IdleSupervisorTimings{10ms, 80ms, IdleTimings{30s}});
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(retrying.finished()) << "an unreachable server is tried again";
    retrying.stop();
    EXPECT_TRUE(retrying.join_within(2s));

    auto [sender, stopped] = watch_bool(false);
    sender.send(true);
    const auto started = std::chrono::steady_clock::now();
    idle_supervisor(unreachable, "INBOX", stopped, [](auto, auto, const auto&) { ADD_FAILURE(); }, idle_settings(),
                    IdleSupervisorTimings{5s, 5s, IdleTimings{30s}});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "no session once stopped";
}

// A server of our own that answers the commands of an IDLE session; `at_idle` decides what it does
// once the client waits in IDLE (a notification, a BYE, a hang-up, silence), and returns whether to
// go on answering DONE and LOGOUT.
void serve_idle_session(testing_support::ScriptedSession& s, const std::function<bool()>& at_idle) {
    using testing_support::ScriptedSession;
    s.send("* OK [CAPABILITY IMAP4rev1 IDLE] pronto\r\n");
    std::string line;
    std::string idle_tag;
    while (s.read_line(line)) {
        const std::string tag = ScriptedSession::tag_of(line);
        const std::string command = line.substr(std::min(line.size(), tag.size() + 1));
        if (command.starts_with("EXAMINE")) {
            s.send("* 3 EXISTS\r\n" + tag + " OK [READ-ONLY] aberta\r\n");
        } else if (command.starts_with("UID SEARCH")) {
            s.send("* SEARCH 4 7 9\r\n" + tag + " OK feito\r\n");
        } else if (command == "IDLE") {
            idle_tag = tag;
            s.send("+ esperando\r\n");
            if (!at_idle()) return;
        } else if (line == "DONE") {
            s.send(idle_tag + " OK IDLE terminado\r\n");
        } else if (command == "LOGOUT") {
            s.send("* BYE até logo\r\n" + tag + " OK saindo\r\n");
            return;
        } else {
            s.send(tag + " OK feito\r\n");
        }
    }
}

AccountConfig scripted_idle_account(std::uint16_t port) {
    AccountConfig account = idle_account();
    account.imap_host = "127.0.0.1";
    account.imap_port = port;
    return account;
}

ConnectSettings scripted_idle_settings() {
    ConnectSettings settings = idle_settings();
    settings.client.response = 2s;
    return settings;
}

// Between failing sessions the supervisor waits 1, 2, 4 ... units up to the cap; a notification
// sends it back at once and starts the sequence again. Scaled: a unit is 100 ms, the cap 400 ms.
TEST_F(IdleDovecot, SupervisorBacksOffBetweenFailuresAgainstAScriptedServer) {
    using testing_support::ScriptedServer;
    using testing_support::ScriptedSession;
    const std::vector<std::function<void(ScriptedSession&)>> scripts = {
        [](ScriptedSession& s) { s.send("* BYE Muitas conexões\r\n"); },
        [](ScriptedSession& s) {
            s.send("* OK pronto\r\n");
            std::string line;
            if (s.read_line(line)) s.send(ScriptedSession::tag_of(line) + " NO [UNAVAILABLE] Tente mais tarde\r\n");
        },
        [](ScriptedSession& s) { serve_idle_session(s, [&] { s.send("* BYE desligando\r\n"); return false; }); },
        [](ScriptedSession& s) { serve_idle_session(s, [] { return false; }); },  // hangs up during the wait
        [](ScriptedSession& s) { serve_idle_session(s, [&] { s.send("* 2 EXPUNGE\r\n"); return true; }); },
        [](ScriptedSession& s) { s.send("* BYE Muitas conexões\r\n"); },
        [](ScriptedSession& s) { serve_idle_session(s, [] { return true; }); },  // waits until stopped
    };
    // The wait before each connection after the first, and how it came about.
    struct Gap {
        const char* why;
        std::chrono::milliseconds at_least;
    };
    const std::vector<Gap> gaps = {
        {"BYE as greeting: one unit", 100ms},
        {"login refused as unavailable: two units", 200ms},
        {"BYE during the wait: four units, the cap", 400ms},
        {"hang-up during the wait: still the cap", 400ms},
        {"a notification: at once", 0ms},
        {"BYE after a notification: one unit again", 100ms},
    };
    constexpr auto kSlack = 300ms;  // connecting, TLS and a busy machine

    std::mutex mutex;
    std::vector<IdleEvent> events;
    auto server = ScriptedServer(
        ScriptedServer::Mode::Tls, idle_peers->pki.server_cert.string(), idle_peers->pki.server_key.string(),
        [&scripts](ScriptedSession& s, std::size_t index) { scripts.at(index)(s); }, scripts.size());
    IdleWatch watch(scripted_idle_account(server.port()), "INBOX",
                    [&](std::string_view, std::string_view, const IdleEvent& event) {
                        std::lock_guard lock(mutex);
                        events.push_back(event);
                    },
                    scripted_idle_settings(), IdleSupervisorTimings{100ms, 400ms, IdleTimings{30s}});
    ASSERT_TRUE(testing_support::wait_until([&] { return server.accepted_at().size() == scripts.size(); }, 10s));
    std::this_thread::sleep_for(300ms);  // the last session reaches its wait
    EXPECT_FALSE(watch.finished());
    watch.stop();
    EXPECT_TRUE(watch.join_within(5s));

    const auto accepted = server.accepted_at();
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE(gaps[i].why);
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(accepted[i + 1] - accepted[i]);
        EXPECT_GE(gap, gaps[i].at_least);
        EXPECT_LT(gap, gaps[i].at_least + kSlack);
    }
    EXPECT_EQ(events, (std::vector<IdleEvent>{{IdleEvent::Kind::Expunge, 0, 7, false}}));
    const auto last = server.received();
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2], "DONE") << "a stop during the wait leaves IDLE";
    EXPECT_TRUE(last.back().ends_with("LOGOUT"));
}

// At shutdown a watch backing off ends at once; one still logging in cannot, and the wait for it
// gives up at the bound instead of holding the exit.
TEST_F(IdleDovecot, ShutdownWaitIsBounded) {
    using testing_support::ScriptedServer;
    using testing_support::ScriptedSession;
    auto silent = ScriptedServer(ScriptedServer::Mode::Tls, idle_peers->pki.server_cert.string(),
                                 idle_peers->pki.server_key.string(), [](ScriptedSession& s) {
                                     s.send("* OK pronto\r\n");
                                     std::string line;
                                     s.read_line(line);  // LOGIN, never answered
                                     s.read_line(line);
                                 });
    AccountConfig unreachable = idle_account();
    unreachable.imap_port = testing_support::free_loopback_port();
    auto nothing = [](auto, auto, const auto&) {};
    {
        IdleRegistry registry;
        ASSERT_TRUE(registry.start(unreachable, "INBOX", nothing, idle_settings(),
                                   IdleSupervisorTimings{30s, 60s, IdleTimings{30s}}));
        std::this_thread::sleep_for(1s);  // past the first connection even on a loaded machine
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(registry.stop_all(5s));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the 30 s backoff is cut short";
    }
    IdleRegistry registry;
    ASSERT_TRUE(registry.start(scripted_idle_account(silent.port()), "INBOX", nothing, scripted_idle_settings()));
    std::this_thread::sleep_for(1s);  // past the first connection even on a loaded machine
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(registry.stop_all(400ms));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 400ms);
    EXPECT_LT(waited, 3s);
}

TEST_F(IdleDovecot, RegistryHoldsOneWatchPerAccountAndFolder) {
    IdleRegistry registry;
    auto nothing = [](auto, auto, const auto&) {};
    ASSERT_TRUE(registry.start(idle_account(), "INBOX", nothing, idle_settings()));
    ASSERT_TRUE(registry.start(idle_account(), "Outra", nothing, idle_settings()));
    auto again = registry.start(idle_account(), "INBOX", nothing, idle_settings());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "já existe uma sessão IDLE ativa pra 'vigia@exemplo.test/INBOX' — chame stop_idle antes");
    EXPECT_TRUE(registry.running(kIdleUser, "INBOX"));
    EXPECT_EQ(registry.stop(kIdleUser, std::string_view("inbox")), 0u) << "folders are matched exactly";
    EXPECT_EQ(registry.stop(kIdleUser, std::string_view("INBOX")), 1u);
    EXPECT_FALSE(registry.running(kIdleUser, "INBOX"));
    EXPECT_TRUE(registry.running(kIdleUser, "Outra"));
    ASSERT_TRUE(registry.start(idle_account(), "INBOX", nothing, idle_settings())) << "started again after a stop";
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(registry.running(kIdleUser, "INBOX")) << "the earlier stop does not reach the new watch";
    EXPECT_EQ(registry.stop(kIdleUser, std::nullopt), 2u);
    EXPECT_EQ(registry.stop(kIdleUser, std::nullopt), 0u);

    // At shutdown every watch, waiting or backing off, ends within the bound.
    ASSERT_TRUE(registry.start(idle_account(), "INBOX", nothing, idle_settings()));
    ASSERT_TRUE(registry.start(idle_account(), "Outra", nothing, idle_settings()));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(registry.stop_all(5s));
    EXPECT_FALSE(registry.running(kIdleUser, "INBOX"));
}

// The rules act on what arrived since the previous pass, once, over the server and the cache.
TEST_F(IdleDovecot, NewMailPassAppliesTheRulesOnce) {
    storage::DbState db{storage::testing::migrated_database()};
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE(storage::set_app_setting(
            **guard, rules_setting_key("VIGIA@exemplo.test"),
            R"([{"id":1,"account_email":"vigia@exemplo.test","name":"Faturas","enabled":true,)"
            R"("condition":{"kind":"subject-contains","value":"FATURA"},"action":{"kind":"move-to-folder","value":"Contas"}},)"
            R"({"id":2,"account_email":"vigia@exemplo.test","name":"Lidas","enabled":true,)"
            R"("condition":{"kind":"body-contains","value":"aviso"},"action":{"kind":"mark-read"}}])"));
    }
    auto save = [](const std::string& subject, const std::string& body) {
        const auto file = idle_peers->folder / "nova.eml";
        std::ofstream(file) << "From: x@exemplo.test\nSubject: " << subject << "\n\n" << body << "\n";
        doveadm(fmt::format("save -u {} -m Regras < {}", kIdleUser, testing::sh(file)));
    };
    std::vector<RuleApplied> applied;
    auto pass = [&] {
        background_sync(db, idle_account(), "Regras", time::system_clock(),
                        BackgroundPassSinks{[&](const RuleApplied& a) { applied.push_back(a); }, {}}, idle_settings());
    };
    save("antiga fatura", "aviso");
    pass();
    EXPECT_TRUE(applied.empty()) << "the first pass only sets the starting point";

    save("Sua fatura chegou", "aviso de cobrança");  // both match: moved, and nothing after the move
    save("Olá", "um aviso");
    save("Nada", "nada");
    pass();
    const std::vector<RuleApplied> expected = {
        {kIdleUser, "Regras", 2, 1, "Faturas", RuleActionKind::MoveToFolder, "Contas"},
        {kIdleUser, "Regras", 3, 2, "Lidas", RuleActionKind::MarkRead, std::nullopt},
    };
    EXPECT_EQ(applied, expected);
    EXPECT_NE(doveadm(fmt::format("mailbox status -u {} messages Contas", kIdleUser)).find("messages=1"),
              std::string::npos);
    EXPECT_NE(doveadm(fmt::format("fetch -u {} flags mailbox Regras uid 3", kIdleUser)).find("\\Seen"),
              std::string::npos);
    EXPECT_EQ(doveadm(fmt::format("fetch -u {} flags mailbox Regras uid 4", kIdleUser)).find("\\Seen"),
              std::string::npos);
    EXPECT_EQ(serde::to_json_text(rule_applied_payload(expected[0])),
              R"({"account":"vigia@exemplo.test","folder":"Regras","uid":2,"ruleId":1,"ruleName":"Faturas",)"
              R"("actionKind":"move-to-folder","targetFolder":"Contas"})");
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        EXPECT_EQ(storage::testing::count_rows(**guard, "SELECT count(*) FROM email_messages WHERE uid = 2"), 0);
        EXPECT_EQ(storage::testing::count_rows(**guard, "SELECT read FROM email_messages WHERE uid = 3"), 1);
    }
    applied.clear();
    pass();
    EXPECT_TRUE(applied.empty()) << "nothing new, nothing applied";
}

// One absence reply per person and week, never to lists or programs, re-armed by clearing the log;
// two passes of the folder at once still answer once.
TEST_F(IdleDovecot, NewMailPassSendsTheAbsenceReplyOncePerSender) {
    storage::DbState db{storage::testing::migrated_database()};
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE(storage::set_app_setting(**guard, "mail.vacation",
                                             R"({"enabled":true,"subject":"","body":"Estou fora até dia 10."})"));
    }
    int file = 0;
    auto save = [&](const std::string& headers) {
        const auto path = idle_peers->folder / ("ferias" + std::to_string(++file) + ".eml");
        std::ofstream(path) << headers << "\n\ncorpo\n";
        doveadm(fmt::format("save -u {} -m Ferias < {}", kIdleUser, testing::sh(path)));
    };
    std::vector<VacationReplySent> sent;
    std::mutex sent_mutex;
    auto pass = [&] {
        background_sync(db, idle_account(), "Ferias", time::system_clock(),
                        BackgroundPassSinks{{}, [&](const VacationReplySent& s) {
                                                std::lock_guard lock(sent_mutex);
                                                sent.push_back(s);
                                            }},
                        idle_settings(), idle_smtp_settings());
    };
    const int before = idle_peers->smtp.count();
    save("From: Ana <ana@x.test>\nSubject: antes");
    pass();  // the starting point: nothing answered

    save("From: Bia <Bia@X.test>\nSubject: Oi");
    save("From: Bia <bia@x.test>\nSubject: de novo");
    save("From: Lista <lista@x.test>\nList-Id: <lista.x.test>\nSubject: boletim");
    save("From: Caio <caio@x.test>\nAuto-Submitted: auto-replied\nSubject: fora");
    save("From: Loja <noreply@loja.test>\nSubject: oferta");
    save("From: Eva <eva@x.test>\nPrecedence: bulk\nSubject: massa");
    pass();
    ASSERT_EQ(sent, (std::vector<VacationReplySent>{{kIdleUser, "bia@x.test", 2, "Auto: Re: Oi"}}));
    ASSERT_EQ(idle_peers->smtp.count(), before + 1);
    const std::string reply = idle_peers->smtp.message(before + 1);
    EXPECT_NE(reply.find("Auto-Submitted: auto-replied"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Subject: Auto: Re: Oi"), std::string::npos) << reply;
    EXPECT_NE(reply.find("To: bia@x.test"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Estou fora"), std::string::npos) << reply;
    EXPECT_EQ(serde::to_json_text(vacation_reply_payload(sent[0])),
              R"({"account":"vigia@exemplo.test","sender":"bia@x.test","uid":2,"subject":"Auto: Re: Oi"})");

    // Two passes started together: one answer.
    save("From: Dora <dora@x.test>\nSubject: urgente");
    std::thread other(pass);
    pass();
    other.join();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().sender, "dora@x.test");

    auto cleared = clear_vacation_log(db, kIdleUser);
    ASSERT_TRUE(cleared) << cleared.error();
    EXPECT_EQ(*cleared, 2u);
    save("From: Bia <bia@x.test>\nSubject: terceira");
    pass();
    ASSERT_EQ(sent.size(), 3u) << "answered again once the log is cleared";
    EXPECT_EQ(sent.back().sender, "bia@x.test");
}

}  // namespace
}  // namespace ondrel::mail

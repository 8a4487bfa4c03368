// The command lines of the single-message operations and of a folder synchronisation, and the
// server answers a real Dovecot will not give on request (no MOVE in the wrong case, RFC822
// items, a SELECT without UIDVALIDITY), against a TLS peer of our own.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "mail/folder_sync.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/message_operations.hpp"
#include "mail/tests/interop/scripted_fixture.hpp"
#include "mail/tests/interop/scripted_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::mail {
namespace {

using testing_support::ScriptedServer;
using testing_support::ScriptedSession;
using namespace std::chrono_literals;

// What the peer answers to a command (without its tag): untagged lines, then the completion
// status. Commands the table does not name complete with OK.
struct Reply {
    std::string untagged;
    std::string status = "OK feito";
};
using Replies = std::map<std::string, Reply>;

// Serves LOGIN, then every command by the first entry of `replies` whose key starts the command,
// answering a synchronising literal with "+" unless its reply refuses at once, until LOGOUT.
ScriptedServer::Script conversation(Replies replies) {
    return [replies = std::move(replies)](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        while (s.read_line(line)) {
            const std::string tag = ScriptedSession::tag_of(line);
            const std::string command = line.substr(std::min(line.size(), tag.size() + 1));
            if (command.starts_with("LOGOUT")) {
                s.send("* BYE até logo\r\n" + tag + " OK fim\r\n");
                return;
            }
            Reply reply;
            for (const auto& [prefix, answer] : replies) {
                if (command.starts_with(prefix)) {
                    reply = answer;
                    break;
                }
            }
            if (line.ends_with("}") && !reply.status.starts_with("NO")) {
                const auto open = line.rfind('{');
                const std::size_t size = std::stoul(line.substr(open + 1));
                s.send("+ pode mandar\r\n");
                std::string bytes;
                if (!s.read_bytes(size + 2, bytes)) return;
            }
            s.send(reply.untagged + tag + " " + reply.status + "\r\n");
        }
    };
}

class MessageOpsScripted : public testing_support::ScriptedPeerTest {
protected:
    static ScriptedServer server(Replies replies) { return tls_server(conversation(std::move(replies))); }
    // The commands the peer received after LOGIN, without their tags.
    static std::vector<std::string> commands(ScriptedServer& peer) {
        std::vector<std::string> out;
        for (const auto& line : peer.received()) {
            const auto space = line.find(' ');
            const std::string command = space == std::string::npos ? line : line.substr(space + 1);
            if (!command.starts_with("LOGIN")) out.push_back(command);
        }
        return out;
    }
};

const SecretText& password() {
    static const SecretText text(std::string("senha"));
    return text;
}

TEST_F(MessageOpsScripted, MoveTakesMoveOnlyWhenAnnouncedAsWritten) {
    struct Case {
        const char* capabilities;
        std::vector<std::string> expected;
    } cases[] = {
        {"IMAP4rev1 MOVE UIDPLUS",
         {R"(SELECT "INBOX")", "CAPABILITY", R"(UID MOVE 7 "Arq \"x\" y")", "LOGOUT"}},
        {"IMAP4rev1 move",
         {R"(SELECT "INBOX")", "CAPABILITY", R"(UID COPY 7 "Arq \"x\" y")", "UID STORE 7 +FLAGS (\\Deleted)", "EXPUNGE",
          "LOGOUT"}},
        {"IMAP4rev1 UIDPLUS",
         {R"(SELECT "INBOX")", "CAPABILITY", R"(UID COPY 7 "Arq \"x\" y")", "UID STORE 7 +FLAGS (\\Deleted)",
          "UID EXPUNGE 7", "LOGOUT"}},
    };
    for (const Case& c : cases) {
        auto peer = server({{"CAPABILITY", {std::string("* CAPABILITY ") + c.capabilities + "\r\n"}},
                            {"UID STORE", {"* 3 FETCH (FLAGS (\\Deleted))\r\n"}},
                            {"EXPUNGE", {"* 3 EXPUNGE\r\n* 5 EXPUNGE\r\n"}}});
        auto moved = move_message(account(peer.port()), password(), "INBOX", 7, "Arq \"x\" y", settings());
        EXPECT_TRUE(moved) << moved.error().message();
        EXPECT_EQ(commands(peer), c.expected) << c.capabilities;
    }
    // A refused copy stops there, without LOGOUT, and the server's words reach the caller.
    auto peer = server({{"CAPABILITY", {"* CAPABILITY IMAP4rev1\r\n"}},
                        {"UID COPY", {"", "NO [TRYCREATE] Mailbox doesn't exist: Nada"}}});
    auto refused = move_message(account(peer.port()), password(), "INBOX", 7, "Nada", settings());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "falha IMAP: no response: [TRYCREATE] Mailbox doesn't exist: Nada");
    EXPECT_EQ(commands(peer), (std::vector<std::string>{R"(SELECT "INBOX")", "CAPABILITY", R"(UID COPY 7 "Nada")"}));
}

TEST_F(MessageOpsScripted, WholeMessageFromAnyOfItsItems) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"* 1 FETCH (UID 7 RFC822 {5}\r\nabcde)\r\n", "abcde"},
        {"* 1 FETCH (UID 7 BODY[] {3}\r\nxyz)\r\n", "xyz"},
        {"* 1 FETCH (UID 7 RFC822.HEADER {4}\r\nA: b)\r\n", "A: b"},
        {"* 1 FETCH (UID 7 FLAGS ())\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [answer, expected] : cases) {
        auto peer = server({{"UID FETCH", {answer}}});
        auto body = fetch_message_body(account(peer.port()), password(), "INBOX", 7, settings());
        ASSERT_TRUE(body) << body.error().message();
        EXPECT_EQ(*body, expected) << answer;
        EXPECT_EQ(commands(peer), (std::vector<std::string>{R"(SELECT "INBOX")", "UID FETCH 7 (BODY.PEEK[])", "LOGOUT"}));
    }
}

TEST_F(MessageOpsScripted, PartsDecodeByTheirStructureAfterLogout) {
    const std::string structure = R"(BODYSTRUCTURE (("text" "plain" NIL NIL NIL "7bit" 1 1)("application" "pdf" NIL NIL NIL "base64" 8)("application" "x" NIL NIL NIL "x-uuencode" 3) "mixed"))";
    auto peer = server({{"UID FETCH", {"* 1 FETCH (UID 9 BODY[2] {8}\r\nSGVsbG8= " + structure + ")\r\n"}}});
    auto decoded = fetch_message_part(account(peer.port()), password(), "INBOX", 9, "2", settings());
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(*decoded, "Hello");
    EXPECT_EQ(commands(peer), (std::vector<std::string>{R"(SELECT "INBOX")", "UID FETCH 9 (BODY.PEEK[2] BODYSTRUCTURE)", "LOGOUT"}));

    auto second = server({{"UID FETCH", {"* 1 FETCH (UID 9 BODY[3] {3}\r\nabc " + structure + ")\r\n"}}});
    auto unsupported = fetch_message_part(account(second.port()), password(), "INBOX", 9, "3", settings());
    ASSERT_FALSE(unsupported);
    EXPECT_EQ(unsupported.error().message(), "falha ao decodificar anexo: Content-Transfer-Encoding não suportado: x-uuencode");
    EXPECT_EQ(commands(second).back(), "LOGOUT");
}

TEST_F(MessageOpsScripted, AppendAndStoreLines) {
    auto peer = server({});
    ASSERT_TRUE(append_message(account(peer.port()), password(), "Rascunhos", "", settings()));
    EXPECT_EQ(commands(peer), (std::vector<std::string>{R"(APPEND "Rascunhos" {0})", "LOGOUT"}));

    auto refusing = server({{"APPEND", {"", "NO [TRYCREATE] Mailbox doesn't exist: Nada"}}});
    auto refused = append_message(account(refusing.port()), password(), "Nada", "x", settings());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "falha IMAP: could not append mail to mailbox: [TRYCREATE] Mailbox doesn't exist: Nada");

    const std::tuple<MessageFlag, FlagOp, const char*> flags[] = {
        {MessageFlag::Seen, FlagOp::Add, "UID STORE 42 +FLAGS (\\Seen)"},
        {MessageFlag::Flagged, FlagOp::Remove, "UID STORE 42 -FLAGS (\\Flagged)"},
        {MessageFlag::Answered, FlagOp::Add, "UID STORE 42 +FLAGS (\\Answered)"},
    };
    for (const auto& [flag, op, line] : flags) {
        auto storing = server({{"UID STORE", {"* 1 FETCH (UID 42 FLAGS (\\Seen))\r\n"}}});
        ASSERT_TRUE(set_message_flag(account(storing.port()), password(), "INBOX", 42, flag, op, settings()));
        EXPECT_EQ(commands(storing), (std::vector<std::string>{R"(SELECT "INBOX")", line, "LOGOUT"}));
    }
}

TEST_F(MessageOpsScripted, SyncRequestsAndTheMissingUidvalidity) {
    const time::ManualClock clock(time::UtcTime{1'751'374'805, 500'000'000});
    const std::string items = "(UID ENVELOPE FLAGS BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])";
    auto first = server({{"SELECT", {"* 150 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n"}},
                         {"FETCH", {"* 150 FETCH (UID 300 FLAGS (\\Seen))\r\n* 149 FETCH (FLAGS ())\r\n"}}});
    auto outcome = sync_folder(account(first.port()), password(), "INBOX", std::nullopt, clock, settings());
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(commands(first), (std::vector<std::string>{R"(SELECT "INBOX")", "FETCH 51:150 " + items, "LOGOUT"}));
    ASSERT_EQ(outcome->messages.size(), 1u);
    EXPECT_EQ(outcome->messages[0].fetched_at, "2025-07-01T13:00:05.500+00:00");
    EXPECT_EQ(outcome->last_seen_uid, 300u);
    EXPECT_TRUE(outcome->did_full_resync);

    // Under a new UIDVALIDITY the highest UID of the new fetch counts, even when lower.
    auto changed = server({{"SELECT", {"* 3 EXISTS\r\n* OK [UIDVALIDITY 9] ok\r\n"}},
                           {"UID FETCH", {"* 3 FETCH (UID 5 FLAGS ())\r\n"}}});
    const storage::ImapSyncState prior{"ana@exemplo.test", "INBOX", 7, 300, "t"};
    auto again = sync_folder(account(changed.port()), password(), "INBOX", prior, clock, settings());
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(commands(changed), (std::vector<std::string>{R"(SELECT "INBOX")", "UID FETCH 1:* " + items, "LOGOUT"}));
    EXPECT_EQ(again->last_seen_uid, 5u);
    EXPECT_TRUE(again->did_full_resync);

    auto empty = server({{"SELECT", {"* 0 EXISTS\r\n* OK [UIDVALIDITY 4] ok\r\n"}}});
    auto nothing = sync_folder(account(empty.port()), password(), "INBOX", std::nullopt, clock, settings());
    ASSERT_TRUE(nothing);
    EXPECT_EQ(commands(empty), (std::vector<std::string>{R"(SELECT "INBOX")", "LOGOUT"}));
    EXPECT_EQ(nothing->last_seen_uid, 0u);

    auto silent = server({{"SELECT", {"* 3 EXISTS\r\n"}}});
    auto missing = sync_folder(account(silent.port()), password(), "INBOX", std::nullopt, clock, settings());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "servidor não devolveu UIDVALIDITY pra pasta 'INBOX'");
    EXPECT_EQ(commands(silent), (std::vector<std::string>{R"(SELECT "INBOX")"}));
}

// An APPEND peer that offers `capabilities` at login and takes literals of both kinds; every
// message it receives, in order, goes to `messages`.
ScriptedServer::Script append_peer(std::string capabilities, std::shared_ptr<std::vector<std::string>> messages) {
    return [capabilities = std::move(capabilities), messages](ScriptedSession& s) {
        s.send("* OK pronto\r\n");
        std::string line;
        std::string tag;
        while (s.read_line(line)) {
            if (line.starts_with("A")) tag = ScriptedSession::tag_of(line);
            if (line.find(" LOGIN ") != std::string::npos) {
                s.send(tag + " OK [CAPABILITY IMAP4rev1 " + capabilities + "] entrou\r\n");
                continue;
            }
            if (line.find(" LOGOUT") != std::string::npos) {
                s.send("* BYE até logo\r\n" + tag + " OK fim\r\n");
                return;
            }
            // A line ending in a literal: its bytes, then the rest of the command on the next line.
            if (line.ends_with("}")) {
                const auto open = line.rfind('{');
                if (!line.ends_with("+}")) s.send("+ pode mandar\r\n");
                std::string bytes;
                if (!s.read_bytes(std::stoul(line.substr(open + 1)), bytes)) return;
                messages->push_back(bytes);
                continue;
            }
            s.send(tag + " OK guardado\r\n");
        }
    };
}

TEST_F(MessageOpsScripted, ImportSendsOneAppendPerBatchWhenTheServerTakesSeveral) {
    const auto mbox = *folder_ / "tres.mbox";
    std::ofstream(mbox, std::ios::binary) << "From a x\nSubject: 1\n\num\n\nFrom a x\ndois\nFrom a x\r\ntres";
    const std::vector<std::string> sent = {"Subject: 1\r\n\r\num\r\n\r\n", "dois\r\n", "tres"};
    struct Case {
        std::string capabilities;
        std::vector<std::string> commands;
    } cases[] = {
        // The peer's record drops each line's first word: the tag, or the space before a literal.
        {"MULTIAPPEND LITERAL+", {R"(APPEND "Destino" {20+})", "{6+}", "{4+}", "", "LOGOUT"}},
        {"MULTIAPPEND", {R"(APPEND "Destino" {20})", "{6}", "{4}", "", "LOGOUT"}},
        {"LITERAL+", {R"(APPEND "Destino" {20+})", "", R"(APPEND "Destino" {6+})", "",
                      R"(APPEND "Destino" {4+})", "", "LOGOUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities);
        auto messages = std::make_shared<std::vector<std::string>>();
        {
            auto peer = tls_server(append_peer(c.capabilities, messages));
            auto imported = import_mbox(account(peer.port()), password(), mbox, "Destino", settings());
            ASSERT_TRUE(imported) << imported.error();
            EXPECT_EQ(*imported, 3u);
            EXPECT_EQ(commands(peer), c.commands);
        }
        EXPECT_EQ(*messages, sent);
    }
}

}  // namespace
}  // namespace ondrel::mail

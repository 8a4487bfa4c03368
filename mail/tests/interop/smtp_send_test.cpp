// Sending against a real SMTP server (aiosmtpd): the six body shapes re-read by Python's email
// package and by GMime, Bcc kept to the envelope, STARTTLS and implicit TLS, refused logins,
// policy refusals and untrusted certificates; the scheduled-send passes and loop.
#include <algorithm>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mail/mime/message_parser.hpp"
#include "mail/read_receipts.hpp"
#include "mail/scheduled_send.hpp"
#include "platform/tests/test_process.hpp"
#include "storage/database.hpp"
#include "storage/tests/schema_helpers.hpp"
#include "mail/smtp/smtp_sender.hpp"
#include "mail/tests/interop/smtp_sink_server.hpp"
#include "mail/tests/interop/test_pki.hpp"

namespace ondrel::mail {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSmtpUser = "ana@exemplo.test";
constexpr const char* kSmtpPassword = "segredo certo";
constexpr std::uint16_t kImplicitPort = 465;

struct SmtpPeers {
    std::filesystem::path folder;
    testing_support::TestPki pki;
    testing_support::SmtpSink starttls, plain;
    std::string error;
};
SmtpPeers* smtp_peers = nullptr;

class SmtpPeersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        smtp_peers = new SmtpPeers;
        char pattern[] = "/tmp/ondrel-smtp-XXXXXX";
        smtp_peers->folder = ::mkdtemp(pattern);
        auto& p = *smtp_peers;
        p.error = p.pki.make(p.folder);
        if (p.error.empty()) p.error = p.starttls.start(p.folder / "starttls", p.pki, "starttls", 0, kSmtpUser, kSmtpPassword);
        if (p.error.empty()) p.error = p.plain.start(p.folder / "plain", p.pki, "plain", 0, kSmtpUser, kSmtpPassword);
    }
    void TearDown() override {
        const auto folder = smtp_peers->folder;
        delete smtp_peers;
        std::filesystem::remove_all(folder);
    }
};
const auto* const kSmtpEnvironment = ::testing::AddGlobalTestEnvironment(new SmtpPeersEnvironment);

#define REQUIRE_SMTP_PEERS() \
    if (!smtp_peers->error.empty()) GTEST_FAIL() << smtp_peers->error

AccountConfig smtp_account(std::uint16_t port) {
    AccountConfig a;
    a.email = kSmtpUser;
    a.username = kSmtpUser;
    a.smtp_host = "localhost";
    a.smtp_port = port;
    a.smtp_tls = false;  // not consulted: the port decides
    return a;
}

SmtpSettings smtp_settings() {
    SmtpSettings s;
    s.ca_file = smtp_peers->pki.ca_file.string();
    s.limits.setup = 10s;
    s.limits.stall = 10s;
    return s;
}

std::string run_command(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    return out;
}

// Python's own reading of a stored message: the tree of content types, the decoded subject,
// whether a Bcc header exists, then one line per attachment or inline part: name and hex bytes.
std::string python_reading(const std::filesystem::path& eml) {
    const std::string script = R"PY(
import sys
from email import policy
from email.parser import BytesParser
m = BytesParser(policy=policy.default).parse(open(sys.argv[1], 'rb'))
def tree(p):
    if p.is_multipart():
        return p.get_content_type() + '(' + ','.join(tree(c) for c in p.iter_parts()) + ')'
    return p.get_content_type()
print(tree(m))
print(m['subject'])
print('bcc' if m['bcc'] is not None else 'sem bcc')
for part in m.walk():
    if part.get_content_disposition() in ('attachment', 'inline'):
        print(part.get_filename(), part.get('Content-ID', ''), part.get_payload(decode=True).hex())
if m.defects: print('defects', m.defects)
)PY";
    const auto path = smtp_peers->folder / "read.py";
    std::ofstream(path) << script;
    return run_command("/usr/bin/python3 " + path.string() + " " + eml.string() + " 2>&1");
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

TEST(SmtpSend, SixBodyShapesReachTheServerIntact) {
    REQUIRE_SMTP_PEERS();
    std::vector<std::uint8_t> pdf(70000);
    for (std::size_t i = 0; i < pdf.size(); ++i) pdf[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    const InlineImageDto logo{"logo@ondrel", "logo.png", "image/png", {137, 80, 78, 71, 0, 13, 10, 255}};
    const AttachmentInputDto report{"relatório anual.pdf", "application/pdf", pdf};
    const AttachmentInputDto odd{"dados.bin", "nada disso", {0, 1, 2, 3}};
    struct Case {
        const char* name;
        bool html;
        std::vector<InlineImageDto> images;
        std::vector<AttachmentInputDto> attachments;
        std::string tree;
        std::vector<std::string> parts;
    };
    const std::string alternative = "multipart/alternative(text/plain,text/html)";
    const std::string logo_line = "logo.png <logo@ondrel> " + hex(logo.bytes);
    const std::string report_line = "relatório anual.pdf  " + hex(pdf);
    const std::string odd_line = "dados.bin  " + hex(odd.bytes);
    const Case cases[] = {
        {"text only, images dropped", false, {logo}, {}, "text/plain", {}},
        {"alternative", true, {}, {}, alternative, {}},
        {"related", true, {logo}, {}, "multipart/related(" + alternative + ",image/png)", {logo_line}},
        {"mixed with text", false, {logo}, {report, odd}, "multipart/mixed(text/plain,application/pdf,application/octet-stream)",
         {report_line, odd_line}},
        {"mixed with alternative", true, {}, {report}, "multipart/mixed(" + alternative + ",application/pdf)", {report_line}},
        {"mixed with related", true, {logo}, {report},
         "multipart/mixed(multipart/related(" + alternative + ",image/png),application/pdf)", {logo_line, report_line}},
    };
    auto& sink = smtp_peers->starttls;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMessage m;
        m.from = kSmtpUser;
        m.from_name = "Ana Silva, Vendas";
        m.to = {"bruno@exemplo.test"};
        m.cc = {"carla@exemplo.test"};
        m.bcc = {"oculta@exemplo.test"};
        m.subject = std::string("Olá — ") + c.name;
        m.body_text = "Texto com acentuação.\n.linha que começa com ponto\n";
        if (c.html) m.body_html = "<p>Olá <img src=\"cid:logo@ondrel\"></p>";
        m.inline_images = c.images;
        const int before = sink.count();
        const auto sent = smtp_send_with_attachments(m, c.attachments, smtp_account(sink.port()),
                                                     SecretText(std::string(kSmtpPassword)), smtp_settings());
        ASSERT_TRUE(sent.has_value()) << sent.error().message();
        ASSERT_EQ(sink.count(), before + 1);
        const int n = before + 1;
        EXPECT_EQ(sink.envelope(n),
                  R"({"mail_from": "ana@exemplo.test", "rcpt_tos": ["bruno@exemplo.test", "carla@exemplo.test", "oculta@exemplo.test"]})");
        std::string expected = c.tree + "\n" + m.subject + "\nsem bcc\n";
        for (const auto& line : c.parts) expected += line + "\n";
        EXPECT_EQ(python_reading(sink.message_path(n)), expected);
        const std::string stored = sink.message(n);
        EXPECT_EQ(stored.find("oculta"), std::string::npos);
        const auto parsed = parse_message_body(stored);
        ASSERT_TRUE(parsed.text.has_value());
        EXPECT_NE(parsed.text->find(".linha que começa com ponto"), std::string::npos);
        EXPECT_EQ(parsed.to, std::vector<std::string>{"bruno@exemplo.test"});
        EXPECT_EQ(parsed.html.has_value(), c.html);
    }
}

TEST(SmtpSend, ConnectionModesAndFailures) {
    REQUIRE_SMTP_PEERS();
    // Only this test binds the fixed implicit-TLS port, so that test processes run side by side.
    testing_support::SmtpSink implicit;
    const auto implicit_error =
        implicit.start(smtp_peers->folder / "implicit", smtp_peers->pki, "implicit", kImplicitPort, kSmtpUser, kSmtpPassword);
    ASSERT_TRUE(implicit_error.empty()) << implicit_error;
    OutgoingMessage m;
    m.from = kSmtpUser;
    m.to = {"bruno@exemplo.test"};
    m.subject = "modos";
    m.body_text = "x";
    auto policy = m;
    policy.to = {"policy@exemplo.test"};
    auto untrusted = smtp_settings();
    untrusted.ca_file = (smtp_peers->folder / "self.pem").string();
    struct Case {
        const char* name;
        OutgoingMessage message;
        std::uint16_t port;
        std::string password;
        SmtpSettings settings;
        std::optional<std::string> error_prefix;  // none: accepted
    };
    const std::string rejected = SmtpError(SmtpError::Kind::AuthRejected).message();
    const Case cases[] = {
        {"STARTTLS", m, smtp_peers->starttls.port(), kSmtpPassword, smtp_settings(), std::nullopt},
        {"implicit TLS on 465", m, kImplicitPort, kSmtpPassword, smtp_settings(), std::nullopt},
        {"wrong password", m, smtp_peers->starttls.port(), "errada", smtp_settings(), rejected},
        {"server without STARTTLS", m, smtp_peers->plain.port(), kSmtpPassword, smtp_settings(), "falha SMTP: "},
        {"untrusted certificate", m, smtp_peers->starttls.port(), kSmtpPassword, untrusted, "falha SMTP: "},
        {"policy refusal at RCPT is no login failure", policy, smtp_peers->starttls.port(), kSmtpPassword,
         smtp_settings(), "falha SMTP: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = smtp_send(c.message, smtp_account(c.port), SecretText(c.password), c.settings);
        if (!c.error_prefix) {
            EXPECT_TRUE(sent.has_value()) << sent.error().message();
            continue;
        }
        ASSERT_FALSE(sent.has_value());
        EXPECT_TRUE(sent.error().message().starts_with(*c.error_prefix)) << sent.error().message();
    }
    EXPECT_EQ(smtp_peers->plain.count(), 0) << "nothing may go out over a connection without TLS";
    const auto policy_failure = smtp_send(policy, smtp_account(smtp_peers->starttls.port()),
                                          SecretText(std::string(kSmtpPassword)), smtp_settings());
    ASSERT_FALSE(policy_failure.has_value());
    EXPECT_NE(policy_failure.error().message().find("5.7.0"), std::string::npos) << policy_failure.error().message();
}

// The read receipt of a cached message goes to the address it asked for, as a multipart/report that
// Python reads, and the message leaves the pending list; a declined one leaves it as well.
TEST(ReadReceiptSend, SentReceiptIsMarkedAndDeclinedOneLeavesTheList) {
    REQUIRE_SMTP_PEERS();
    storage::DbState db(storage::testing::migrated_database());
    {
        auto connection = db.lock();
        ASSERT_TRUE(connection.has_value());
        for (int uid : {7, 8, 9}) {
            const std::string sql =
                "INSERT INTO email_messages (account_email, folder, uid, uidvalidity, subject, fetched_at, date_iso, "
                "read_receipt_requested, read_receipt_to) VALUES ('ana@exemplo.test', 'INBOX', " + std::to_string(uid) +
                ", 1, " + (uid == 8 ? std::string("NULL") : "'Relatório " + std::to_string(uid) + "'") +
                ", '2026-12-17T10:00:00Z', '2026-12-1" + std::to_string(uid - 6) + "T10:00:00Z', 1, " +
                (uid == 9 ? std::string("NULL") : "'pede@exemplo.test'") + ")";
            ASSERT_TRUE((*connection)->execute_batch(sql)) << sql;
        }
    }
    auto account = smtp_account(smtp_peers->starttls.port());
    account.display_name = "Ana";
    auto stored_password = [](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        return SecretText(std::string(kSmtpPassword));
    };
    auto no_password = [](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        return std::optional<SecretText>();
    };
    const time::UtcTime now{1'797'500'000, 0};
    auto pending = [&] { return mail::pending_read_receipts_json(db).value_or("erro"); };
    EXPECT_EQ(pending(),
              R"([{"account":"ana@exemplo.test","folder":"INBOX","uid":9,"subject":"Relatório 9","read_receipt_to":""},)"
              R"({"account":"ana@exemplo.test","folder":"INBOX","uid":8,"subject":null,"read_receipt_to":"pede@exemplo.test"},)"
              R"({"account":"ana@exemplo.test","folder":"INBOX","uid":7,"subject":"Relatório 7","read_receipt_to":"pede@exemplo.test"}])");

    struct Case {
        const char* name;
        std::uint32_t uid;
        PasswordLookup password;
        std::string error;
    };
    const Case failures[] = {
        {"never cached", 99, stored_password, "ler mensagem original: nenhuma linha retornada"},
        {"no receipt asked", 9, stored_password, "mensagem nao pediu read receipt"},
        {"no password", 7, no_password, "senha nao salva para ana@exemplo.test"},
    };
    const int before = smtp_peers->starttls.count();
    for (const auto& c : failures) {
        const auto sent = send_read_receipt(db, account, "INBOX", c.uid, smtp_settings(), now, c.password);
        ASSERT_FALSE(sent.has_value()) << c.name;
        EXPECT_EQ(sent.error(), c.error) << c.name;
    }
    EXPECT_EQ(smtp_peers->starttls.count(), before);

    const auto sent = send_read_receipt(db, account, "INBOX", 8, smtp_settings(), now, stored_password);
    ASSERT_TRUE(sent.has_value()) << sent.error();
    const int n = before + 1;
    ASSERT_EQ(smtp_peers->starttls.count(), n);
    EXPECT_EQ(smtp_peers->starttls.envelope(n), R"({"mail_from": "ana@exemplo.test", "rcpt_tos": ["pede@exemplo.test"]})");
    EXPECT_EQ(python_reading(smtp_peers->starttls.message_path(n)),
              // Python reads the notification fields as the headers of an enclosed message, and drops
              // the subject's trailing blank (GMime does not write it either).
              "multipart/report(text/plain,message/disposition-notification(text/plain))\n"
              "Confirmacao de leitura:\nsem bcc\n");
    EXPECT_NE(smtp_peers->starttls.message(n).find("Subject: Confirmacao de leitura:"), std::string::npos);
    EXPECT_NE(smtp_peers->starttls.message(n).find("report-type=disposition-notification"), std::string::npos);
    EXPECT_NE(smtp_peers->starttls.message(n).find("From: Ana <ana@exemplo.test>"), std::string::npos);

    ASSERT_TRUE(decline_read_receipt(db, "ana@exemplo.test", "INBOX", 9).has_value());
    ASSERT_TRUE(decline_read_receipt(db, "ana@exemplo.test", "INBOX", 9).has_value());
    ASSERT_TRUE(decline_read_receipt(db, "ninguem@exemplo.test", "INBOX", 1).has_value());
    EXPECT_EQ(pending(),
              R"([{"account":"ana@exemplo.test","folder":"INBOX","uid":7,"subject":"Relatório 7","read_receipt_to":"pede@exemplo.test"}])");
}

TEST(SmtpSend, ServerThatNeverAnswersEndsAtTheSetupLimit) {
    // A listening socket that never accepts: the connection completes, no greeting ever comes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const auto port = ntohs(a.sin_port);
    OutgoingMessage m;
    m.from = kSmtpUser;
    m.to = {"bruno@exemplo.test"};
    SmtpSettings settings;
    settings.limits.setup = 1s;
    const auto start = std::chrono::steady_clock::now();
    const auto sent = smtp_send(m, smtp_account(port), SecretText(std::string("x")), settings);
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(fd);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().message(), "falha SMTP: tempo esgotado ao conectar em localhost:" + std::to_string(port));
    EXPECT_LT(took, 5s);
}

// Scheduled sending to the sink: the test domain is the one listed provider, and passwords come
// from a table instead of the desktop's store.
ScheduledSendConfig scheduled_config(std::function<void()> during_send = {}) {
    ScheduledSendConfig config;
    ProviderEntry sink = make_provider_entry("teste", "Teste", {"exemplo.test"}, "localhost", "localhost");
    sink.smtp_port = smtp_peers->starttls.port();
    config.providers = {sink};
    config.smtp = smtp_settings();
    config.passwords = [during_send](std::string_view user) -> std::expected<std::optional<SecretText>, KeyringError> {
        if (during_send) during_send();
        if (user == kSmtpUser) return SecretText(std::string(kSmtpPassword));
        if (user == "errado@exemplo.test") return SecretText(std::string("senha errada"));
        return std::optional<SecretText>();
    };
    return config;
}

storage::ScheduledEmailRow due_row(std::string account, std::string to_json, std::string subject) {
    storage::ScheduledEmailRow row;
    row.account_email = std::move(account);
    row.to_json = std::move(to_json);
    row.subject = std::move(subject);
    row.body_text = "corpo agendado";
    row.send_at = "2026-01-01T09:00:00+00:00";
    row.created_at = row.send_at;
    return row;
}

TEST(ScheduledSending, OnePassSendsEachDueRowOnceAndKeepsItsOutcome) {
    REQUIRE_SMTP_PEERS();
    auto db = storage::testing::migrated_database();
    struct Case {
        const char* what;
        storage::ScheduledEmailRow row;
        std::string status;
        std::string error;  // the row's last_error, or its start when it ends in ": "
    } cases[] = {
        {"sent", due_row(kSmtpUser, R"(["b@x.test"])", "vai"), "sent", ""},
        {"domain not in the table", due_row("ana@naolistado.test", R"(["b@x.test"])", "x"), "failed",
         "erro SMTP: nao foi possivel detectar provider para 'ana@naolistado.test'"},
        {"no password", due_row("semsenha@exemplo.test", R"(["b@x.test"])", "x"), "failed",
         "senha não encontrada no keychain para 'semsenha@exemplo.test'"},
        {"login refused", due_row("errado@exemplo.test", R"(["b@x.test"])", "x"), "failed",
         "erro SMTP: autenticação SMTP rejeitada — verifique email/senha (App Password se for Gmail/Mail)"},
        {"unreadable recipients", due_row(kSmtpUser, "não é json", "x"), "failed",
         "falha ao desserializar campo JSON: to_json: "},
    };
    for (auto& c : cases) c.row.id = *storage::insert_scheduled_email(db, c.row);
    storage::ScheduledEmailRow later = due_row(kSmtpUser, R"(["b@x.test"])", "depois");
    later.send_at = "2999-01-01T00:00:00+00:00";
    const auto later_id = *storage::insert_scheduled_email(db, later);
    const auto cancelled_id = *storage::insert_scheduled_email(db, due_row(kSmtpUser, R"(["b@x.test"])", "cancelado"));
    ASSERT_TRUE(*storage::cancel_scheduled_email(db, cancelled_id));

    std::mutex db_mutex;
    const int before = smtp_peers->starttls.count();
    EXPECT_EQ(scheduled_send_pass(db_mutex, db, scheduled_config()), std::size(cases));
    EXPECT_EQ(smtp_peers->starttls.count(), before + 1);
    EXPECT_NE(smtp_peers->starttls.message(before + 1).find("Subject: vai"), std::string::npos);
    const auto rows = *storage::list_scheduled_emails(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = std::ranges::find(rows, c.row.id, &storage::ScheduledEmailRow::id);
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->status, c.status);
        EXPECT_TRUE(row->last_attempt_at.has_value());
        if (c.error.empty()) {
            EXPECT_FALSE(row->last_error);
            EXPECT_TRUE(row->sent_at.has_value());
        } else if (c.error.ends_with(": ")) {
            EXPECT_TRUE(row->last_error.value_or("").starts_with(c.error)) << row->last_error.value_or("");
        } else {
            EXPECT_EQ(row->last_error, c.error);
        }
    }
    EXPECT_EQ(std::ranges::find(rows, later_id, &storage::ScheduledEmailRow::id)->status, "pending");
    EXPECT_EQ(std::ranges::find(rows, cancelled_id, &storage::ScheduledEmailRow::id)->status, "cancelled");
    EXPECT_EQ(scheduled_send_pass(db_mutex, db, scheduled_config()), 0u) << "a failed row is not tried again";
}

// Once a pass has taken a row, a cancel finds nothing to withdraw and the message goes out; a
// cancel that comes first keeps the message from being sent at all.
TEST(ScheduledSending, ACancelDuringTheSendAnswersFalse) {
    REQUIRE_SMTP_PEERS();
    auto db = storage::testing::migrated_database();
    const auto id = *storage::insert_scheduled_email(db, due_row(kSmtpUser, R"(["b@x.test"])", "corrida"));
    std::optional<bool> cancel_during_send;
    std::mutex db_mutex;
    const int before = smtp_peers->starttls.count();
    scheduled_send_pass(db_mutex, db, scheduled_config([&] {
                            std::lock_guard lock(db_mutex);
                            cancel_during_send = *storage::cancel_scheduled_email(db, id);
                        }));
    ASSERT_TRUE(cancel_during_send.has_value());
    EXPECT_FALSE(*cancel_during_send);
    EXPECT_EQ(storage::list_scheduled_emails(db)->front().status, "sent");
    EXPECT_EQ(smtp_peers->starttls.count(), before + 1);

    const auto withdrawn = *storage::insert_scheduled_email(db, due_row(kSmtpUser, R"(["b@x.test"])", "retirado"));
    EXPECT_TRUE(*storage::cancel_scheduled_email(db, withdrawn));
    EXPECT_EQ(scheduled_send_pass(db_mutex, db, scheduled_config()), 0u);
    EXPECT_EQ(smtp_peers->starttls.count(), before + 1);
}

TEST(ScheduledSending, SixtyDueRowsGoOutFiftyThenTen) {
    REQUIRE_SMTP_PEERS();
    auto db = storage::testing::migrated_database();
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(storage::insert_scheduled_email(db, due_row(kSmtpUser, R"(["b@x.test"])", "lote " + std::to_string(i))));
    }
    std::mutex db_mutex;
    EXPECT_EQ(scheduled_send_pass(db_mutex, db, scheduled_config()), 50u);
    EXPECT_EQ(scheduled_send_pass(db_mutex, db, scheduled_config()), 10u);
    EXPECT_EQ(storage::testing::count_rows(db, "SELECT count(*) FROM scheduled_emails WHERE status = 'sent'"), 60);
}

// The loop on its own connection: a first pass at start, then a pass at each wake, long before the
// interval; destroying it ends it.
TEST(ScheduledSending, TheLoopPassesAtStartAndOnEachWake) {
    REQUIRE_SMTP_PEERS();
    const auto data_dir = smtp_peers->folder / "agenda";
    auto db = storage::open_database(data_dir);
    ASSERT_TRUE(db) << db.error().message();
    ASSERT_TRUE(storage::insert_scheduled_email(*db, due_row(kSmtpUser, R"(["b@x.test"])", "primeiro")));
    auto sent = [&] {
        return storage::testing::count_rows(*db, "SELECT count(*) FROM scheduled_emails WHERE status = 'sent'");
    };
    auto wake = std::make_shared<WakeSignal>();
    ScheduledSendConfig config = scheduled_config();
    config.interval = std::chrono::minutes(10);
    ScheduledSendLoop loop(data_dir, wake, config);
    EXPECT_TRUE(testing_support::wait_until([&] { return sent() == 1; }, 10s));
    ASSERT_TRUE(storage::insert_scheduled_email(*db, due_row(kSmtpUser, R"(["b@x.test"])", "segundo")));
    wake->notify();
    EXPECT_TRUE(testing_support::wait_until([&] { return sent() == 2; }, 10s));
}

TEST(ScheduledSending, AWakeIsKeptUntilTheNextWaitAndSeveralCountAsOne) {
    WakeSignal wake;
    EXPECT_FALSE(wake.wait_for(20ms));
    wake.notify();
    wake.notify();
    EXPECT_TRUE(wake.wait_for(0ms)) << "a wake before the wait is kept";
    EXPECT_FALSE(wake.wait_for(20ms)) << "two wakes before one wait give one permit";
}

}  // namespace
}  // namespace ondrel::mail

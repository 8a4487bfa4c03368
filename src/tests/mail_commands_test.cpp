// The mail password and server commands as the front end calls them (one-shot `lumaro invoke`),
// with passwords in a private Secret Service and a TLS peer whose certificate the system does not
// trust.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "mail/credentials.hpp"
#include "mail/tests/interop/scripted_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "src/tests/command_runner.hpp"
#include "storage/database.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::app {
namespace {

using testing::AppHome;
using testing::CommandReply;

class MailCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keyring_ = new ondrel::testing_support::SecretServiceSession();
        error_ = new std::string(keyring_->start());
    }
    static void TearDownTestSuite() {
        delete keyring_;
        delete error_;
    }
    void SetUp() override { ASSERT_EQ(*error_, ""); }

    CommandReply invoke(const std::string& command, const std::string& args, const AppHome& home) {
        testing::InvokeRunner runner(home);
        return runner.call({command, args});
    }
    CommandReply invoke(const std::string& command, const std::string& args) { return invoke(command, args, home_); }

    static std::string stored(std::string_view user) {
        auto value = mail::load_mail_password(user);
        if (!value) return "erro: " + value.error().message();
        return *value ? std::string((*value)->reveal()) : "<nenhuma>";
    }

    // A row of the send queue written before the application starts; the error text, or empty.
    std::string store_scheduled_row(const std::string& account, const std::string& send_at, const std::string& status) {
        auto db = storage::open_database(home_.data_dir());
        if (!db) return db.error().message();
        storage::ScheduledEmailRow row;
        row.account_email = account;
        row.to_json = R"(["b@x.test"])";
        row.send_at = send_at;
        row.created_at = send_at;
        row.status = status;
        auto id = storage::insert_scheduled_email(*db, row);
        return id ? "" : id.error().message();
    }

    static std::string config(const std::string& email, std::uint16_t port = 993, const std::string& extra = "") {
        return R"({"email":")" + email + R"(","imap_host":"127.0.0.1","imap_tls":true,"imap_port":)" +
               std::to_string(port) + R"(,"smtp_host":"s","smtp_tls":true,"smtp_port":465,"username":"u")" + extra + "}";
    }

    AppHome home_;
    static inline ondrel::testing_support::SecretServiceSession* keyring_ = nullptr;
    static inline std::string* error_ = nullptr;
};

TEST_F(MailCommands, PasswordCommandsKeepMailAndCalendarEntriesApart) {
    const std::string email = "ana@exemplo.test";
    EXPECT_EQ(invoke("mail_save_password", R"({"email":"ana@exemplo.test","password":"m\"1\\x"})").text(), "null");
    EXPECT_EQ(invoke("calendar_save_password", R"({"email":"ana@exemplo.test","password":"agenda"})").text(), "null");
    EXPECT_EQ(invoke("mail_save_password", R"({"email":"ana@exemplo.test","password":"m2"})").text(), "null");
    EXPECT_EQ(stored(email), "m2");
    EXPECT_EQ(stored("caldav:" + email), "agenda");
    EXPECT_EQ(invoke("calendar_delete_password", R"({"email":"ana@exemplo.test"})").text(), "null");
    EXPECT_EQ(stored("caldav:" + email), "<nenhuma>");
    EXPECT_EQ(stored(email), "m2");
    EXPECT_EQ(invoke("calendar_delete_password", R"({"email":"ana@exemplo.test"})").text(), "null");
    EXPECT_EQ(invoke("mail_save_password", R"({"email":"","password":""})").text(), "null");
    EXPECT_EQ(stored(""), "");
    // Forgetting the mail password leaves the calendar one; forgetting it twice is no error.
    ASSERT_EQ(invoke("calendar_save_password", R"({"email":"ana@exemplo.test","password":"agenda"})").text(), "null");
    EXPECT_EQ(invoke("mail_delete_password", R"({"email":"ana@exemplo.test"})").text(), "null");
    EXPECT_EQ(stored(email), "<nenhuma>");
    EXPECT_EQ(stored("caldav:" + email), "agenda");
    EXPECT_EQ(invoke("mail_delete_password", R"({"email":"ana@exemplo.test"})").text(), "null");
}

TEST_F(MailCommands, ServerCommandsWithoutAStoredPasswordStopBeforeTheNetwork) {
    // Port 9 would refuse: the texts show that nothing was tried.
    EXPECT_EQ(invoke("mail_list_inbox", R"({"config":)" + config("nova@x.test", 9) + R"(,"limit":5})").error(),
              "nenhuma senha salva pra 'nova@x.test' — salve antes de listar mensagens");
    EXPECT_EQ(invoke("mail_list_folders", R"({"config":)" + config("nova@x.test", 9) + "}").error(),
              "nenhuma senha salva pra 'nova@x.test' — salve antes de listar pastas");
    const std::string draft =
        R"({"id":0,"account_email":"x","to_addrs":"","cc_addrs":"","bcc_addrs":"","subject":"s","body_text":"t",)"
        R"("body_html":null,"attachments_json":"[]","updated_at":"","created_at":""})";
    EXPECT_EQ(invoke("mail_sync_draft_to_imap", R"({"config":)" + config("nova@x.test", 9) + R"(,"draft":)" + draft + "}").error(),
              "senha nao encontrada no keychain para nova@x.test");
    EXPECT_EQ(invoke("mail_sync_draft_to_imap", R"({"config":)" + config("nova@x.test", 9) + "}").error(),
              "invalid args `draft` for command `mail_sync_draft_to_imap`: command mail_sync_draft_to_imap missing "
              "required key draft");
    // A key written twice in the account record: the last value counts.
    EXPECT_EQ(invoke("mail_list_folders", R"({"config":)" + config("a@x", 9, R"(,"email":"nova@x.test")") + "}").error(),
              "nenhuma senha salva pra 'nova@x.test' — salve antes de listar pastas");
}

// The message commands reach their bodies with the arguments under their names; every answer
// here comes before any connection (port 9 would refuse).
TEST_F(MailCommands, MessageCommandsStopBeforeTheNetworkWithTheirOwnWords) {
    const std::string account = R"({"config":)" + config("nova@x.test", 9);
    const std::pair<std::string, std::string> cases[] = {
        {"mail_sync_inbox", "falha IMAP no sync: falha IMAP: io: nenhuma senha salva no keychain pra esta conta"},
        {"mail_fetch_message_body", "nenhuma senha salva pra 'nova@x.test' — salve antes de abrir mensagens"},
        {"mail_list_attachments", "nenhuma senha salva pra 'nova@x.test' — salve antes de listar anexos"},
        {"mail_download_attachment", "nenhuma senha salva pra 'nova@x.test' — salve antes de baixar anexos"},
        {"mail_get_cid_image", "nenhuma senha salva pra 'nova@x.test' — salve antes de buscar imagens inline"},
        {"mail_open_attachment", "nenhuma senha salva pra 'nova@x.test' — salve antes de abrir anexos"},
        {"mail_move_message", "senha não encontrada no keychain para nova@x.test"},
        {"mail_set_flag", "senha não encontrada no keychain para nova@x.test"},
    };
    const std::string rest = R"(,"folder":"INBOX","fromFolder":"INBOX","toFolder":"Arquivo","uid":7,"partId":"2",)"
                             R"("filename":"a.pdf","cid":"x@y","flag":"Seen","op":"ADD"})";
    for (const auto& [command, text] : cases) EXPECT_EQ(invoke(command, account + rest).error(), text) << command;

    EXPECT_EQ(invoke("mail_set_flag", account + R"(,"folder":"INBOX","uid":7,"flag":"answered","op":"add"})").error(),
              "flag desconhecida: answered (use seen/flagged/deleted)");
    EXPECT_EQ(invoke("mail_set_flag", account + R"(,"folder":"INBOX","uid":7,"flag":"seen","op":"toggle"})").error(),
              "op desconhecida: toggle (use add/remove)");
    EXPECT_EQ(invoke("mail_open_attachment",
                     account + R"(,"folder":"INBOX","uid":7,"partId":"2[1]","filename":"a.pdf"})")
                  .error(),
              "partId inválido: '2[1]' (esperado números separados por ponto)");
    const CommandReply missing = invoke("mail_move_message", account + R"(,"fromFolder":"INBOX","uid":7})");
    ASSERT_FALSE(missing.ok);
    EXPECT_NE(missing.error().find("toFolder"), std::string::npos) << missing.error();
}

// Starting answers once the watch is registered (it then retries without a password until the
// process ends and stops it); stopping answers at once, with or without a folder.
TEST_F(MailCommands, IdleStartsAndStopsWithoutWaitingForTheServer) {
    const std::string account = R"({"config":)" + config("nova@x.test", 9);
    EXPECT_EQ(invoke("mail_start_idle", account + R"(,"folder":"INBOX"})").text(), "null");
    EXPECT_EQ(invoke("mail_stop_idle", R"({"accountEmail":"nova@x.test","folder":"INBOX"})").text(), "null");
    EXPECT_EQ(invoke("mail_stop_idle", R"({"accountEmail":"nova@x.test"})").text(), "null");
    const CommandReply missing = invoke("mail_start_idle", account + "}");
    ASSERT_FALSE(missing.ok);
    EXPECT_NE(missing.error().find("folder"), std::string::npos) << missing.error();
}

// A process that ended while sending left its row taken; nobody can tell whether the server got
// the message, so the next start marks it failed with a text that says so.
TEST_F(MailCommands, AStartFailsTheSendsAPreviousProcessLeftUnfinished) {
    ASSERT_EQ(store_scheduled_row("ana@x.test", "2999-01-01T00:00:00+00:00", "sending"), "");
    const CommandReply listed = invoke("mail_list_scheduled", "{}");
    ASSERT_TRUE(listed.ok) << listed.error();
    ASSERT_TRUE(listed.value.is_array() && listed.value.size() == 1) << listed.text();
    const serde::Json& row = listed.value.items()[0];
    EXPECT_EQ(row["status"].get_string(), "failed");
    EXPECT_EQ(row["last_error"].get_string(), "envio interrompido — verifique se a mensagem saiu antes de reenviar");
}

// A due row waiting at start-up starts the send loop without any command: here its account's
// domain is in no provider table, so the pass records why it could not be sent.
TEST_F(MailCommands, PendingRowsAtStartUpStartTheSendLoop) {
    ASSERT_EQ(store_scheduled_row("ana@naolistado.test", "2020-01-01T00:00:00+00:00", "pending"), "");
    testing::SessionRunner session(home_);
    ASSERT_TRUE(session.ready());
    std::string status;
    for (int i = 0; i < 100 && status != "failed"; ++i) {
        const CommandReply listed = session.call({"mail_list_scheduled", "{}"});
        ASSERT_TRUE(listed.ok && listed.value.is_array() && listed.value.size() == 1) << listed.text();
        const serde::Json& row = listed.value.items()[0];
        status = std::string(row["status"].get_string().value_or(""));
        if (status == "failed") {
            EXPECT_EQ(row["last_error"].get_string(), "erro SMTP: nao foi possivel detectar provider para 'ana@naolistado.test'");
        }
        if (status != "failed") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, "failed");
}

TEST_F(MailCommands, ArgumentsAreReadBeforeAnythingElse) {
    struct Case {
        std::string command, args, error;  // the whole error, or its start when it ends in ": "
    };
    const Case cases[] = {
        {"mail_list_inbox", R"({"config":)" + config("a@x") + "}",
         "invalid args `limit` for command `mail_list_inbox`: command mail_list_inbox missing required key limit"},
        {"mail_list_inbox", R"({"config":)" + config("a@x") + R"(,"limit":-1})",
         "invalid args `limit` for command `mail_list_inbox`: "},
        {"mail_list_inbox", R"({"config":)" + config("a@x") + R"(,"limit":4294967296})",
         "invalid args `limit` for command `mail_list_inbox`: "},
        {"mail_list_folders", R"({"config":)" + config("a@x", 993, R"(,"imap_port":70000)") + "}",
         "invalid args `config` for command `mail_list_folders`: "},
        {"mail_list_folders", R"({"config":{"email":"a@x"}})",
         "invalid args `config` for command `mail_list_folders`: missing field `imap_host`"},
        {"mail_validate_credentials", R"({"config":)" + config("a@x") + "}",
         "invalid args `password` for command `mail_validate_credentials`: command mail_validate_credentials missing "
         "required key password"},
        {"calendar_save_password", R"({"email":"a@x"})",
         "invalid args `password` for command `calendar_save_password`: command calendar_save_password missing "
         "required key password"},
        {"calendar_delete_password", R"({"email":7})", "invalid args `email` for command `calendar_delete_password`: "},
    };
    for (const auto& c : cases) {
        const CommandReply reply = invoke(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command << " " << c.args;
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(reply.error().starts_with(c.error)) << c.args << ": " << reply.error();
            EXPECT_GT(reply.error().size(), c.error.size()) << "the reader says why";
        } else {
            EXPECT_EQ(reply.error(), c.error) << c.args;
        }
    }
}

TEST_F(MailCommands, ValidationVerifiesTheCertificateAgainstTheSystemRoots) {
    const auto folder = ondrel::testing_support::make_temp_dir("ondrel-mail-cmd");
    ondrel::testing_support::TestPki pki;
    ASSERT_EQ(pki.make(folder), "");
    ondrel::testing_support::ScriptedServer server(
        ondrel::testing_support::ScriptedServer::Mode::Tls, pki.server_cert.string(), pki.server_key.string(),
        [](ondrel::testing_support::ScriptedSession& s) {
            s.send("* OK pronto\r\n");
            std::string line;
            s.read_line(line);
        });
    const CommandReply reply =
        invoke("mail_validate_credentials", R"({"config":)" + config("a@x", server.port()) + R"(,"password":"p"})");
    ASSERT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error().starts_with("falha de TLS: certificate verify failed: ")) << reply.error();
    EXPECT_TRUE(server.received().empty()) << "nada de LOGIN antes de confiar no servidor";
    std::filesystem::remove_all(folder);
}

TEST_F(MailCommands, UnreachableSecretServiceIsNamedBehindEachPrefix) {
    AppHome no_bus;
    no_bus.env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (no_bus.root() / "sem-barramento").string());
    const std::string store = invoke("mail_save_password", R"({"email":"a@x","password":"p"})", no_bus).error();
    EXPECT_TRUE(store.starts_with("keyring error: Platform secure storage failure: ")) << store;
    const std::string read = invoke("mail_list_inbox", R"({"config":)" + config("a@x") + R"(,"limit":1})", no_bus).error();
    EXPECT_TRUE(read.starts_with("ler senha do keychain: keyring error: Platform secure storage failure: ")) << read;
}

// The mailbox commands under their argument names; every answer here comes before any connection
// (port 9 would refuse).
TEST_F(MailCommands, MailboxCommandsAnswerWithoutTheServer) {
    const std::filesystem::path empty_file = home_.root() / "vazio.mbox";
    { std::ofstream(empty_file) << "\n\n"; }
    const std::string import_args = R"({"config":)" + config("caixa@x.test", 9) + R"(,"mboxPath":")" +
                                    empty_file.string() + R"(","targetFolder":"INBOX"})";
    // The password is asked for before the file is read.
    EXPECT_EQ(invoke("mail_import_mbox", import_args).error(), "nenhuma senha IMAP salva pra 'caixa@x.test'");
    EXPECT_EQ(invoke("mail_save_password", R"({"email":"caixa@x.test","password":"p"})").text(), "null");
    EXPECT_EQ(invoke("mail_import_mbox", import_args).text(), "0");

    EXPECT_EQ(invoke("mail_search_messages", R"({"accountEmail":"caixa@x.test","query":"   "})").text(), "[]");
    EXPECT_EQ(invoke("mail_search_messages", R"({"accountEmail":"caixa@x.test","query":"a \" OR b*"})").text(), "[]");
    EXPECT_EQ(invoke("mail_index_message_body",
                     R"({"accountEmail":"caixa@x.test","folder":"INBOX","uid":4,"bodyText":"t"})")
                  .error(),
              "mensagem (account=caixa@x.test, folder=INBOX, uid=4) não está no cache — sync primeiro");
    const std::filesystem::path out = home_.root() / "saida.mbox";
    EXPECT_EQ(invoke("mail_export_mbox", R"({"accountEmail":" ","folder":"INBOX","path":"x"})").error(),
              "conta de email vazia");
    EXPECT_EQ(invoke("mail_export_mbox",
                     R"({"accountEmail":"caixa@x.test","folder":"INBOX","path":")" + out.string() + R"("})")
                  .text(),
              "0");
    EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace ondrel::app

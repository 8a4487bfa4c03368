// The calendar-server, subscription and meeting-mail commands as the front end calls them
// (`lumaro invoke`), with passwords in a private Secret Service: the order in which each command
// reads its arguments, asks the credential store and refuses, before any server is reached.
#include <gtest/gtest.h>

#include <string>

#include "mail/credentials.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "src/tests/command_runner.hpp"

namespace ondrel::app {
namespace {

using testing::CommandReply;

class CalendarServerCommands : public ondrel::testing_support::SecretServiceSuite {
protected:
    CommandReply invoke(const std::string& command, const std::string& args) {
        testing::InvokeRunner runner(home_);
        return runner.call({command, args});
    }

    static std::string account(const std::string& email) {
        return R"({"email":")" + email +
               R"(","imap_host":"127.0.0.1","imap_tls":true,"imap_port":9,"smtp_host":"127.0.0.1","smtp_tls":true,"smtp_port":9,"username":"u"})";
    }

    testing::AppHome home_;
};

constexpr const char* kEvent = R"({"uid":"u-1","summary":"Revisão","start":"2026-06-01T09:00:00Z"})";
constexpr const char* kInvitation =
    R"({"uid":"u-1","summary":"Revisão","start":"2026-06-01T09:00:00Z","organizer":{"email":"org@x","partstat":"accepted"},"attendees":[{"email":"eu@x","partstat":"needs-action"}]})";

TEST_F(CalendarServerCommands, NothingTravelsWithoutAStoredPassword) {
    const std::string no_url = R"("calendarUri":"sem-esquema","user":"nova@x")";
    struct Case {
        std::string command, args, error;
    };
    const Case cases[] = {
        {"calendar_list_events", R"({"url":"sem-esquema","user":"nova@x","rangeStart":"ontem"})",
         "nenhuma senha CalDAV salva pra 'nova@x' — salve antes de listar eventos"},
        {"mail_update_caldav_event", "{" + no_url + R"(,"event":)" + kEvent + "}",
         "nenhuma senha CalDAV salva pra 'nova@x' — salve antes de atualizar eventos"},
        {"mail_delete_caldav_event", "{" + no_url + R"(,"uid":"u-1","etag":null})",
         "nenhuma senha CalDAV salva pra 'nova@x' — salve antes de deletar eventos"},
        {"mail_create_caldav_event", "{" + no_url + R"(,"event":)" + kEvent + "}",
         "nenhuma senha CalDAV salva pra 'nova@x' — salve antes de criar eventos"},
        {"mail_put_caldav_resource", "{" + no_url + R"(,"events":[]})",
         "nenhuma senha CalDAV salva pra 'nova@x' — salve antes de criar eventos"},
        {"mail_send_rsvp",
         R"({"config":)" + account("nova@x") + R"(,"originalEvent":)" + kInvitation + R"(,"myEmail":"eu@x","response":"accepted"})",
         "nenhuma senha salva pra 'nova@x' — salve antes de enviar RSVP"},
        {"mail_send_rsvp_counter",
         R"({"config":)" + account("nova@x") + R"(,"originalEvent":)" + kInvitation +
             R"(,"proposedStart":"2026-06-01T10:00:00Z","myEmail":"eu@x"})",
         "nenhuma senha salva pra 'nova@x' — salve antes de propor novo horário"},
        {"mail_send_decline_counter",
         R"({"config":)" + account("nova@x") + R"(,"originalEvent":)" + kInvitation + R"(,"attendeeEmail":"eu@x"})",
         "nenhuma senha salva pra 'nova@x' — salve antes de recusar a contraproposta"},
        {"mail_send_calendar_invite", R"({"config":)" + account("nova@x") + R"(,"event":)" + kInvitation + "}",
         "nenhuma senha salva pra 'nova@x' — salve antes de enviar convite"},
    };
    for (const auto& c : cases) {
        const CommandReply reply = invoke(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command << ": " << reply.text();
        EXPECT_EQ(reply.error(), c.error) << c.command;
    }
}

TEST_F(CalendarServerCommands, RefusalsAfterThePasswordComeBeforeTheServer) {
    ASSERT_EQ(invoke("calendar_save_password", R"({"email":"ana@x","password":"agenda"})").text(), "null");
    ASSERT_EQ(invoke("mail_save_password", R"({"email":"ana@x","password":"correio"})").text(), "null");
    // Port 9 of 127.0.0.1 refuses at once: a text other than these would show a request was made.
    const std::string dav = "https://127.0.0.1:9/ana/cal/";
    struct Case {
        std::string command, args, error;  // an error ending in "…" is a beginning
    };
    const Case cases[] = {
        {"calendar_list_events", R"({"url":")" + dav + R"(","user":"ana@x","rangeStart":"2026-06-01"})",
         "range_start inválido: premature end of input"},
        {"calendar_list_events",
         R"({"url":")" + dav + R"(","user":"ana@x","rangeStart":null,"rangeEnd":"2026-06-01T10:00:00"})",
         "range_end inválido: premature end of input"},
        {"calendar_list_events", R"({"url":"http://127.0.0.1:9/ana/cal/","user":"ana@x"})",
         "URL CalDAV inválida: http:// enviaria a senha sem criptografia — use https://"},
        {"calendar_list_events", R"({"url":"127.0.0.1/ana/cal/","user":"ana@x"})", "URL CalDAV inválida: …"},
        {"calendar_list_events", R"({"url":")" + dav + R"(","user":"ana@x"})", "falha HTTP …"},
        {"mail_put_caldav_resource", R"({"calendarUri":")" + dav + R"(","user":"ana@x","events":[],"etag":"\"1\""})",
         "argumento inválido: put_caldav_resource: lista de eventos vazia"},
        {"mail_update_caldav_event",
         R"({"calendarUri":"http://127.0.0.1:9/c","user":"ana@x","event":)" + std::string(kEvent) + R"(,"etag":""})",
         "URL CalDAV inválida: http:// enviaria a senha sem criptografia — use https://"},
        {"mail_create_caldav_event", R"({"calendarUri":")" + dav + R"(","user":"ana@x","event":)" + std::string(kEvent) + "}",
         "falha HTTP …"},
        {"mail_delete_caldav_event", R"({"calendarUri":")" + dav + R"(","user":"ana@x","uid":"u 1"})", "falha HTTP …"},
        {"calendar_subscribe_url", R"({"url":"ftp://x/cal.ics"})",
         "URL de calendário inválida: use http(s):// ou webcal:// — recebido 'ftp://x/cal.ics'"},
        {"calendar_subscribe_url", R"({"url":"webcal://127.0.0.1:9/cal.ics"})", "falha ao baixar o calendário: …"},
        {"mail_send_rsvp_counter",
         R"({"config":)" + account("ana@x") + R"(,"originalEvent":)" + kEvent +
             R"(,"proposedStart":"amanhã","myEmail":"eu@x"})",
         "início proposto inválido ('amanhã'): input contains invalid characters"},
        {"mail_send_calendar_invite", R"({"config":)" + account("ana@x") + R"(,"event":)" + kEvent + "}",
         "evento sem ORGANIZER — impossível enviar convite"},
        {"mail_send_calendar_invite", R"({"config":)" + account("ana@x") + R"(,"event":)" + kInvitation + "}",
         "falha SMTP: …"},
    };
    for (const auto& c : cases) {
        const CommandReply reply = invoke(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command << " " << c.args << ": " << reply.text();
        if (c.error.ends_with("…")) {
            EXPECT_TRUE(reply.error().starts_with(c.error.substr(0, c.error.size() - std::string("…").size())))
                << c.command << " " << c.args << ": " << reply.error();
        } else {
            EXPECT_EQ(reply.error(), c.error) << c.command << " " << c.args;
        }
    }
    EXPECT_EQ(invoke("calendar_delete_password", R"({"email":"ana@x"})").text(), "null");
}

TEST_F(CalendarServerCommands, ArgumentsAreReadInTheirOrder) {
    struct Case {
        std::string command, args, key;
    };
    const Case cases[] = {
        {"calendar_list_events", R"({"user":"a"})", "url"},
        {"calendar_list_events", R"({"url":"https://x/","user":"a","rangeEnd":5})", "rangeEnd"},
        {"mail_update_caldav_event", R"({"calendarUri":"https://x/","user":"a","event":{"uid":"u"}})", "event"},
        {"mail_put_caldav_resource", R"({"calendarUri":"https://x/","user":"a"})", "events"},
        {"mail_delete_caldav_event", R"({"calendarUri":"https://x/","user":"a","uid":"u","etag":7})", "etag"},
        {"calendar_subscribe_url", R"({"url":null})", "url"},
        {"mail_send_rsvp", R"({"config":)" + account("a@x") + R"(,"originalEvent":)" + kEvent + R"(,"myEmail":"e","response":"talvez"})",
         "response"},
        {"mail_send_rsvp_counter", R"({"config":)" + account("a@x") + R"(,"originalEvent":)" + kEvent + R"(,"myEmail":"e"})",
         "proposedStart"},
        {"mail_send_decline_counter", R"({"config":)" + account("a@x") + R"(,"originalEvent":)" + kEvent + "}",
         "attendeeEmail"},
        {"mail_send_calendar_invite", R"({"event":)" + std::string(kEvent) + "}", "config"},
    };
    for (const auto& c : cases) {
        const CommandReply reply = invoke(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command << " " << c.args;
        // Plain arguments are named in double quotes, records in backquotes.
        const bool named = reply.error().find("`" + c.key + "`") != std::string::npos ||
                           reply.error().find("\"" + c.key + "\"") != std::string::npos;
        EXPECT_TRUE(named) << c.command << ": " << reply.error();
        EXPECT_NE(reply.error().find(c.command), std::string::npos) << reply.error();
    }
}

}  // namespace
}  // namespace ondrel::app

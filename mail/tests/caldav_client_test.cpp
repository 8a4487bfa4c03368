// The parts of the calendar-server client and of the meeting mail that decide before any network
// traffic: the time window, the URL checks and resource names, the password texts, and the
// refusals that must come before the credential store is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/caldav.hpp"
#include "mail/calendar/calendar_writer.hpp"
#include "mail/dav/dav_request.hpp"
#include "mail/invitation_mail.hpp"

namespace ondrel::mail {
namespace {

using calendar::Attendee;
using calendar::CalendarEvent;
using calendar::PartStat;

time::UtcTime client_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

CalendarEvent window_event(std::string uid, const char* start, std::optional<const char*> end) {
    CalendarEvent event;
    event.uid = std::move(uid);
    event.start = client_instant(start);
    if (end) event.end = client_instant(*end);
    return event;
}

TEST(CalDavClient, WindowKeepsEventsTouchingEitherBoundInOrder) {
    const std::vector<CalendarEvent> events{
        window_event("ends-at-start", "2026-06-01T09:00:00Z", "2026-06-01T10:00:00Z"),
        window_event("ends-before", "2026-06-01T09:00:00Z", "2026-06-01T09:59:59.999999999Z"),
        window_event("no-end-before", "2026-06-01T09:30:00Z", std::nullopt),
        window_event("starts-at-end", "2026-06-01T12:00:00Z", "2026-06-01T13:00:00Z"),
        window_event("starts-after", "2026-06-01T12:00:00.000000001Z", std::nullopt),
        window_event("spans", "2026-05-01T00:00:00Z", "2026-07-01T00:00:00Z"),
        window_event("no-end-at-start", "2026-06-01T10:00:00Z", std::nullopt),
    };
    struct Case {
        std::optional<const char*> start, end;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"2026-06-01T10:00:00Z", "2026-06-01T12:00:00Z", {"ends-at-start", "starts-at-end", "spans", "no-end-at-start"}},
        {std::nullopt, std::nullopt,
         {"ends-at-start", "ends-before", "no-end-before", "starts-at-end", "starts-after", "spans", "no-end-at-start"}},
        {"2026-06-01T12:00:00Z", std::nullopt, {"starts-at-end", "starts-after", "spans"}},
        {std::nullopt, "2026-06-01T09:00:00Z", {"ends-at-start", "ends-before", "spans"}},
    };
    for (const auto& c : cases) {
        std::vector<CalendarEvent> kept = events;
        calendar::keep_events_in_window(kept, c.start ? std::optional(client_instant(*c.start)) : std::nullopt,
                                        c.end ? std::optional(client_instant(*c.end)) : std::nullopt);
        std::vector<std::string> uids;
        for (const auto& e : kept) uids.push_back(e.uid);
        EXPECT_EQ(uids, c.kept) << c.start.value_or("-") << " .. " << c.end.value_or("-");
    }
}

TEST(CalDavClient, AddressesAreCheckedBeforeAnyRequest) {
    struct Case {
        std::string url;
        bool credentials;
        std::optional<std::string> problem;  // none: accepted; "…" at the end: a beginning
    };
    const Case cases[] = {
        {"https://dav.exemplo.test/cal/", true, std::nullopt},
        {"HTTPS://dav.exemplo.test/cal/", true, std::nullopt},
        {"http://dav.exemplo.test/cal/", true, "http:// enviaria a senha sem criptografia — use https://"},
        {"http://feriados.exemplo.test/cal.ics", false, std::nullopt},
        {"ftp://dav.exemplo.test/", false, "esquema não suportado: ftp://"},
        {"file:///etc/hostname", false, "esquema não suportado: file://"},
        {"dav.exemplo.test/cal/", true, "…"},
        {"https://dav.exemplo.test/a b/", true, "…"},
        {"https://dav.exemplo.test/cal/\r\nX-Injetado: 1", true, "…"},
        {"", true, "…"},
    };
    for (const auto& c : cases) {
        const auto problem = dav::url_problem(c.url, c.credentials);
        if (!c.problem) {
            EXPECT_EQ(problem, std::nullopt) << c.url;
        } else if (*c.problem == "…") {
            EXPECT_TRUE(problem && !problem->empty()) << c.url;
        } else {
            EXPECT_EQ(problem, c.problem) << c.url;
        }
    }
    EXPECT_EQ(dav::resource_url("https://d/cal", "a b#c/d?e%f", ".ics"), "https://d/cal/a%20b%23c%2Fd%3Fe%f.ics");
    EXPECT_EQ(dav::resource_url("https://d/cal/", "reunião", ".vcf"), "https://d/cal/reunião.vcf");
}

TEST(CalDavClient, PasswordTextsNameTheUserAndTheAction) {
    struct Case {
        std::expected<std::optional<SecretText>, KeyringError> stored;
        std::string outcome;
    };
    const Case cases[] = {
        {std::optional<SecretText>(SecretText(std::string("p"))), "p"},
        {std::optional<SecretText>(), "nenhuma senha CalDAV salva pra 'ana@x' — salve antes de listar eventos"},
        {std::unexpected(KeyringError(platform::secrets::StoreError::no_access("barramento fora do ar"))),
         "ler senha do keychain: keyring error: Couldn't access platform secure storage: barramento fora do ar"},
    };
    for (const auto& c : cases) {
        std::string asked;
        const auto password = calendar::caldav_password("ana@x", "listar eventos", [&](std::string_view user) {
            asked = user;
            return c.stored;
        });
        EXPECT_EQ(asked, "caldav:ana@x");
        EXPECT_EQ(password ? std::string(password->reveal()) : password.error(), c.outcome);
    }
}

TEST(CalDavClient, WritesRefuseWhatCannotBeSentBeforeTheNetwork) {
    const SecretText password(std::string("p"));
    // Port 9 of a documentation address: a request would fail with a transport text instead.
    const std::string collection = "https://192.0.2.1:9/cal/";
    CalendarEvent injected = window_event("ok", "2026-06-01T09:00:00Z", std::nullopt);
    injected.attendees = {Attendee{"bia@x\r\nATTENDEE:mailto:intruso@x", PartStat::NeedsAction, std::nullopt, std::nullopt}};
    struct Case {
        std::vector<CalendarEvent> events;
        std::string collection;
        std::string text;
    };
    const Case cases[] = {
        {{}, collection, "argumento inválido: put_caldav_resource: lista de eventos vazia"},
        {{injected}, collection, "argumento inválido: evento inválido: o campo attendees.email contém quebra de linha"},
        {{window_event("u", "2026-06-01T09:00:00Z", std::nullopt)}, "http://192.0.2.1:9/cal/",
         "URL CalDAV inválida: http:// enviaria a senha sem criptografia — use https://"},
    };
    for (const auto& c : cases) {
        const auto stored = calendar::put_caldav_resource(c.collection, "ana", password, c.events, std::nullopt);
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().message(), c.text);
    }
    const auto removed = calendar::delete_caldav_resource("http://192.0.2.1:9/cal", "ana", password, "u", std::nullopt);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "URL CalDAV inválida: http:// enviaria a senha sem criptografia — use https://");
}

CalendarEvent invitation(std::optional<std::string> organizer, std::vector<std::string> attendees) {
    CalendarEvent event = window_event("u-1", "2026-06-01T09:00:00Z", std::nullopt);
    event.summary = "Revisão";
    if (organizer) event.organizer = Attendee{*organizer, PartStat::NeedsAction, std::nullopt, std::nullopt};
    for (auto& a : attendees) event.attendees.push_back(Attendee{std::move(a), PartStat::NeedsAction, std::nullopt, std::nullopt});
    return event;
}

TEST(MeetingMail, ChecksComeBeforeTheCredentialStore) {
    AccountConfig account;
    account.email = "eu@x";
    bool asked = false;
    InvitationSending sending;
    sending.password_of = [&](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        asked = true;
        return std::optional<SecretText>();
    };
    const CalendarEvent ok = invitation("org@x", {"eu@x"});
    CalendarEvent broken_uid = ok;
    broken_uid.uid = "u\nMETHOD:CANCEL";
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string text;
        bool store_asked;
    };
    const auto text_of = [](const auto& result) { return result ? std::string("enviado") : result.error(); };
    const Case cases[] = {
        {"rsvp sem organizador", [&] { return text_of(send_rsvp(account, invitation(std::nullopt, {}), "eu@x", std::nullopt, PartStat::Accepted, sending)); },
         "evento sem ORGANIZER — impossível enviar RSVP", false},
        {"rsvp com organizador vazio", [&] { return text_of(send_rsvp(account, invitation("", {}), "eu@x", std::nullopt, PartStat::Accepted, sending)); },
         "evento sem ORGANIZER — impossível enviar RSVP", false},
        {"rsvp com quebra no endereço", [&] { return text_of(send_rsvp(account, ok, "eu@x\r\nX: y", std::nullopt, PartStat::Declined, sending)); },
         "evento inválido: o campo myEmail contém quebra de linha", false},
        {"rsvp com quebra no uid", [&] { return text_of(send_rsvp(account, broken_uid, "eu@x", std::nullopt, PartStat::Declined, sending)); },
         "evento inválido: o campo uid contém quebra de linha", false},
        {"rsvp sem senha", [&] { return text_of(send_rsvp(account, ok, "eu@x", std::nullopt, PartStat::Tentative, sending)); },
         "nenhuma senha salva pra 'eu@x' — salve antes de enviar RSVP", true},
        {"contraproposta com início ruim e sem organizador",
         [&] { return text_of(send_rsvp_counter(account, invitation(std::nullopt, {}), "2026-06-01", std::nullopt, "eu@x", std::nullopt, std::nullopt, sending)); },
         "início proposto inválido ('2026-06-01'): premature end of input", false},
        {"contraproposta com término ruim",
         [&] { return text_of(send_rsvp_counter(account, ok, "2026-06-01T10:00:00Z", std::string(" 2026-06-01T11:00:00x "), "eu@x", std::nullopt, std::nullopt, sending)); },
         "término proposto inválido ('2026-06-01T11:00:00x'): input contains invalid characters", false},
        {"contraproposta que termina no início",
         [&] { return text_of(send_rsvp_counter(account, ok, "2026-06-01T10:00:00-03:00", std::string("2026-06-01T13:00:00Z"), "eu@x", std::nullopt, std::nullopt, sending)); },
         "o término proposto precisa ser depois do início", false},
        {"contraproposta sem organizador",
         [&] { return text_of(send_rsvp_counter(account, invitation("", {}), "2026-06-01T10:00:00Z", std::string("  "), "eu@x", std::nullopt, std::nullopt, sending)); },
         "evento sem ORGANIZER — impossível propor novo horário", false},
        {"contraproposta sem senha",
         [&] { return text_of(send_rsvp_counter(account, ok, "2026-06-01 10:00:00Z", std::nullopt, "eu@x", std::nullopt, std::nullopt, sending)); },
         "nenhuma senha salva pra 'eu@x' — salve antes de propor novo horário", true},
        {"recusa sem organizador", [&] { return text_of(send_decline_counter(account, invitation(std::nullopt, {}), "a@x", std::nullopt, sending)); },
         "evento sem ORGANIZER — impossível recusar contraproposta", false},
        {"recusa sem convidado", [&] { return text_of(send_decline_counter(account, ok, " \t", std::nullopt, sending)); },
         "informe o convidado que propôs o novo horário", false},
        {"recusa sem senha", [&] { return text_of(send_decline_counter(account, ok, "a@x", std::nullopt, sending)); },
         "nenhuma senha salva pra 'eu@x' — salve antes de recusar a contraproposta", true},
        {"convite sem organizador", [&] { return text_of(send_calendar_invite(account, invitation(std::nullopt, {"a@x"}), sending)); },
         "evento sem ORGANIZER — impossível enviar convite", false},
        {"convite sem convidados", [&] { return text_of(send_calendar_invite(account, invitation("", {"", ""}), sending)); },
         "evento sem convidados — nada a enviar", false},
        {"convite com quebra no convidado", [&] { return text_of(send_calendar_invite(account, invitation("o@x", {"a@x\nB"}), sending)); },
         "evento inválido: o campo attendees.email contém quebra de linha", false},
        {"convite com organizador vazio, sem senha", [&] { return text_of(send_calendar_invite(account, invitation("", {"", "a@x"}), sending)); },
         "nenhuma senha salva pra 'eu@x' — salve antes de enviar convite", true},
    };
    for (const auto& c : cases) {
        asked = false;
        EXPECT_EQ(c.call(), c.text) << c.name;
        EXPECT_EQ(asked, c.store_asked) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::mail

// The calendar-server client against Radicale: conditional writes and deletes, the listing with
// its ETags and time window, refusals as the user reads them, and a collection of 2,000 events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/caldav.hpp"
#include "mail/calendar/calendar_writer.hpp"
#include "mail/dav/dav_request.hpp"
#include "mail/tests/interop/calendar_peers.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr const char* kRadicaleUser = "ana";
constexpr const char* kRadicalePassword = "senha certa";

time::UtcTime radicale_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

class CalDavRadicale : public ::testing::Test {
protected:
    using Peers = testing_support::RadicalePeers;

    static void SetUpTestSuite() { peers_ = new Peers("ondrel-caldav", std::string(kRadicaleUser) + ":" + kRadicalePassword + "\n"); }
    static void TearDownTestSuite() { delete peers_; }
    void SetUp() override { ASSERT_EQ(peers_->error, ""); }

    static dav::DavSettings settings() {
        dav::DavSettings s;
        s.ca_file = peers_->pki.ca_file.string();
        return s;
    }
    static SecretText password() { return SecretText(std::string(kRadicalePassword)); }

    // A new calendar collection of the user, made with an extended MKCOL; its URL ends with "/".
    static std::string new_calendar(const std::string& name) {
        dav::DavRequest request;
        request.method = "MKCOL";
        request.headers = {{"Content-Type", "application/xml; charset=utf-8"}};
        request.body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:mkcol xmlns:d=\"DAV:\" "
            "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:resourcetype><d:collection/><c:calendar/>"
            "</d:resourcetype></d:prop></d:set></d:mkcol>";
        request.url = peers_->radicale.base_url() + "/" + kRadicaleUser + "/" + name + "/";
        request.credentials = dav::BasicCredentials{kRadicaleUser, password()};
        auto made = dav::send_dav_request(request, settings());
        EXPECT_TRUE(made && made->status == 201) << (made ? std::to_string(made->status) : made.error().text);
        return request.url;
    }

    static inline Peers* peers_ = nullptr;
};

CalendarEvent radicale_event(std::string uid, const char* start, std::optional<const char*> end = std::nullopt) {
    CalendarEvent event;
    event.uid = std::move(uid);
    event.summary = "Reunião " + event.uid;
    event.start = radicale_instant(start);
    if (end) event.end = radicale_instant(*end);
    return event;
}

// What the server is expected to keep of an event: everything but what it adds or we do not
// model (kept lines such as its DTSTAMP) and the ETag.
CalendarEvent as_kept(CalendarEvent event) {
    event.etag.reset();
    event.raw_lines.clear();
    event.method.reset();
    return event;
}

TEST_F(CalDavRadicale, WritesAndDeletesAreGuardedByTheirEtags) {
    const std::string calendar = new_calendar("guarda");
    CalendarEvent event = radicale_event("guarda-1", "2026-06-01T09:00:00Z", "2026-06-01T10:00:00Z");

    const auto created = put_caldav_resource(calendar, kRadicaleUser, password(), std::span(&event, 1), std::nullopt,
                                             settings());
    ASSERT_TRUE(created) << created.error().message();
    EXPECT_TRUE(created->starts_with('"') && created->size() > 2) << *created;

    const std::string conflict = "CalDAV PUT respondeu 412: evento foi modificado em outro dispositivo, recarregue";
    event.summary = "Reunião adiada";
    const auto stale = put_caldav_resource(calendar, kRadicaleUser, password(), std::span(&event, 1),
                                           std::string("\"outra versão\""), settings());
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message(), conflict);

    const auto updated =
        put_caldav_resource(calendar, kRadicaleUser, password(), std::span(&event, 1), *created, settings());
    ASSERT_TRUE(updated) << updated.error().message();
    EXPECT_NE(*updated, *created);

    // The first version's tag no longer guards anything: both writes are refused.
    const auto late = put_caldav_resource(calendar, kRadicaleUser, password(), std::span(&event, 1), *created, settings());
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message(), conflict);
    const auto late_delete = delete_caldav_resource(calendar, kRadicaleUser, password(), event.uid, *created, settings());
    ASSERT_FALSE(late_delete);
    EXPECT_EQ(late_delete.error().message(), conflict);

    auto listed = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, settings());
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().summary, "Reunião adiada");
    EXPECT_EQ(listed->front().etag, *updated);

    const auto deleted = delete_caldav_resource(calendar, kRadicaleUser, password(), event.uid, *updated, settings());
    EXPECT_TRUE(deleted) << deleted.error().message();
    const auto again = delete_caldav_resource(calendar, kRadicaleUser, password(), event.uid, std::nullopt, settings());
    EXPECT_TRUE(again) << "a resource that is already gone counts as deleted: " << again.error().message();
    listed = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, settings());
    ASSERT_TRUE(listed) << listed.error().message();
    EXPECT_TRUE(listed->empty());
}

TEST_F(CalDavRadicale, ListingReturnsWhatWasWrittenWithEachObjectsEtag) {
    const std::string calendar = new_calendar("lista");
    CalendarEvent master = radicale_event("semanal", "2026-06-01T09:00:00Z", "2026-06-01T09:30:00Z");
    Recurrence weekly;
    weekly.freq = Frequency::Weekly;
    weekly.count = 4;
    master.recurrence = weekly;
    master.organizer = Attendee{"org@exemplo.test", PartStat::NeedsAction, std::nullopt, std::string("Org")};
    master.attendees = {Attendee{"bia@exemplo.test", PartStat::NeedsAction, std::string("REQ-PARTICIPANT"), std::nullopt}};
    master.location = "Sala 2; andar 3";
    master.description = "linha 1\nlinha 2, com vírgula";
    CalendarEvent moved = radicale_event("semanal", "2026-06-08T10:00:00Z", "2026-06-08T10:30:00Z");
    moved.recurrence_id = radicale_instant("2026-06-08T09:00:00Z");
    // Radicale reads an encoded "/" as a path separator; space, "#" and "?" must reach it encoded.
    CalendarEvent odd_name = radicale_event("reunião #1 b?c", "2026-06-03T12:00:00Z");
    CalendarEvent day = radicale_event("dia", "2026-06-05T00:00:00Z", "2026-06-06T00:00:00Z");
    day.all_day = true;

    const std::vector<CalendarEvent> series{master, moved};
    std::map<std::string, std::string> etags;
    for (const auto& resource : std::vector<std::vector<CalendarEvent>>{series, {odd_name}, {day}}) {
        const auto stored = put_caldav_resource(calendar, kRadicaleUser, password(), resource, std::nullopt, settings());
        ASSERT_TRUE(stored) << resource.front().uid << ": " << stored.error().message();
        etags[resource.front().uid] = *stored;
    }

    const auto listed = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, settings());
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ(listed->size(), 4u);
    std::vector<CalendarEvent> expected{master, moved, odd_name, day};
    for (const CalendarEvent& want : expected) {
        const auto found = std::ranges::find_if(*listed, [&](const CalendarEvent& e) {
            return e.uid == want.uid && e.recurrence_id == want.recurrence_id;
        });
        ASSERT_NE(found, listed->end()) << want.uid;
        EXPECT_EQ(as_kept(*found), as_kept(want))
            << serde::to_json(as_kept(*found)) << "\n" << serde::to_json(as_kept(want));
        EXPECT_EQ(found->etag, etags[want.uid]) << want.uid;
    }
}

TEST_F(CalDavRadicale, TimeWindowIsInclusiveAtBothEnds) {
    const std::string calendar = new_calendar("janela");
    const std::vector<CalendarEvent> events{
        radicale_event("antes", "2026-06-01T08:00:00Z", "2026-06-01T09:59:59Z"),
        radicale_event("termina-no-inicio", "2026-06-01T09:00:00Z", "2026-06-01T10:00:00Z"),
        radicale_event("dentro", "2026-06-01T10:30:00Z", "2026-06-01T10:45:00Z"),
        radicale_event("comeca-no-fim", "2026-06-01T11:00:00Z"),
        radicale_event("depois", "2026-06-01T11:00:01Z", "2026-06-01T12:00:00Z"),
    };
    for (const auto& event : events) {
        const auto stored =
            put_caldav_resource(calendar, kRadicaleUser, password(), std::span(&event, 1), std::nullopt, settings());
        ASSERT_TRUE(stored) << stored.error().message();
    }
    struct Case {
        std::optional<const char*> start, end;
        std::set<std::string> uids;
    };
    const Case cases[] = {
        {"2026-06-01T10:00:00Z", "2026-06-01T11:00:00Z", {"termina-no-inicio", "dentro", "comeca-no-fim"}},
        {"2026-06-01T10:00:00.000000001Z", "2026-06-01T10:59:59.999999999Z", {"dentro"}},
        {std::nullopt, "2026-06-01T09:00:00Z", {"antes", "termina-no-inicio"}},
        {"2026-06-01T11:00:00Z", std::nullopt, {"comeca-no-fim", "depois"}},
        {std::nullopt, std::nullopt, {"antes", "termina-no-inicio", "dentro", "comeca-no-fim", "depois"}},
    };
    for (const auto& c : cases) {
        const auto bound = [](std::optional<const char*> text) -> std::optional<time::UtcTime> {
            if (!text) return std::nullopt;
            return radicale_instant(*text);
        };
        const auto listed =
            list_caldav_events(calendar, kRadicaleUser, password(), bound(c.start), bound(c.end), settings());
        ASSERT_TRUE(listed) << listed.error().message();
        std::set<std::string> uids;
        for (const auto& e : *listed) uids.insert(e.uid);
        EXPECT_EQ(uids, c.uids) << c.start.value_or("-") << " .. " << c.end.value_or("-");
    }
}

TEST_F(CalDavRadicale, RefusalsReadAsTheUserSeesThem) {
    const std::string calendar = new_calendar("recusas");
    const CalendarEvent event = radicale_event("r", "2026-06-01T09:00:00Z");
    const SecretText wrong(std::string("senha errada"));

    const auto listed = list_caldav_events(calendar, kRadicaleUser, wrong, std::nullopt, std::nullopt, settings());
    ASSERT_FALSE(listed);
    const std::string listed_text = listed.error().message();
    EXPECT_TRUE(listed_text.starts_with("CalDAV respondeu 401: ")) << listed_text;
    EXPECT_LE(listed_text.size(), std::string("CalDAV respondeu 401: ").size() + 200);

    const auto put = put_caldav_resource(calendar, kRadicaleUser, wrong, std::span(&event, 1), std::nullopt, settings());
    ASSERT_FALSE(put);
    EXPECT_TRUE(put.error().message().starts_with("CalDAV PUT respondeu 401: ")) << put.error().message();

    const std::string http = "http://127.0.0.1:" + std::to_string(peers_->radicale.port()) + "/ana/recusas/";
    struct Case {
        std::string url;
        std::string text;  // whole text, or its beginning when it ends with "…"
    };
    const Case cases[] = {
        {http, "URL CalDAV inválida: http:// enviaria a senha sem criptografia — use https://"},
        {"127.0.0.1/ana/recusas/", "URL CalDAV inválida: …"},
        {"ftp://127.0.0.1/ana/", "URL CalDAV inválida: esquema não suportado: ftp://"},
        {"https://127.0.0.1:" + std::to_string(testing_support::free_loopback_port()) + "/x/", "falha HTTP …"},
    };
    for (const auto& c : cases) {
        const auto refused = list_caldav_events(c.url, kRadicaleUser, password(), std::nullopt, std::nullopt, settings());
        const auto refused_put =
            put_caldav_resource(c.url, kRadicaleUser, password(), std::span(&event, 1), std::nullopt, settings());
        const auto refused_delete = delete_caldav_resource(c.url, kRadicaleUser, password(), "r", std::nullopt, settings());
        ASSERT_FALSE(refused || refused_put || refused_delete) << c.url;
        for (const std::string& text :
             {refused.error().message(), refused_put.error().message(), refused_delete.error().message()}) {
            if (c.text.ends_with("…")) {
                EXPECT_TRUE(text.starts_with(c.text.substr(0, c.text.size() - std::string("…").size()))) << text;
            } else {
                EXPECT_EQ(text, c.text);
            }
        }
    }

    // The system's roots alone do not vouch for the test CA's certificate.
    const auto untrusted = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, {});
    ASSERT_FALSE(untrusted);
    EXPECT_TRUE(untrusted.error().message().starts_with("falha HTTP ")) << untrusted.error().message();
    EXPECT_NE(untrusted.error().message().find("certificate"), std::string::npos) << untrusted.error().message();
}

TEST_F(CalDavRadicale, LargeCollectionIsListedWhole) {
    constexpr int kEvents = 2000;
    const std::string calendar = new_calendar("grande");
    // Written straight into Radicale's storage: 2,000 PUTs would time the server's writes, not the listing.
    const auto folder = peers_->radicale.collection_folder(kRadicaleUser, "grande");
    for (int i = 0; i < kEvents; ++i) {
        const std::string uid = "evento-" + std::to_string(i);
        std::ofstream(folder / (uid + ".ics"))
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//teste//EN\r\nBEGIN:VEVENT\r\nUID:" << uid
            << "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260601T090000Z\r\nDTEND:20260601T100000Z\r\nSUMMARY:Evento "
            << i << " com um resumo de tamanho comum\r\nLOCATION:Sala " << i % 17
            << "\r\nDESCRIPTION:Pauta: itens 1\\, 2 e 3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    using Clock = std::chrono::steady_clock;
    const auto ms_since = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    // The first listing also fills Radicale's item cache, parsing every file before it answers a
    // byte (half a minute on a busy machine): that wait is the server's, so it gets more room than
    // the usual minute without progress. The second listing is the usual one.
    dav::DavSettings patient = settings();
    patient.limits.stall = std::chrono::minutes(5);
    auto started = Clock::now();
    auto listed = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, patient);
    const double cold = ms_since(started);
    ASSERT_TRUE(listed) << listed.error().message();
    started = Clock::now();
    listed = list_caldav_events(calendar, kRadicaleUser, password(), std::nullopt, std::nullopt, settings());
    const double warm = ms_since(started);
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ(listed->size(), static_cast<std::size_t>(kEvents));
    std::set<std::string> uids, etags;
    for (const auto& e : *listed) {
        uids.insert(e.uid);
        if (e.etag) etags.insert(*e.etag);
    }
    EXPECT_EQ(uids.size(), static_cast<std::size_t>(kEvents));
    EXPECT_EQ(etags.size(), static_cast<std::size_t>(kEvents));
    // Our share: cutting and reading the same answer again, without the network.
    dav::DavRequest request;
    request.method = "REPORT";
    request.url = calendar;
    request.credentials = dav::BasicCredentials{kRadicaleUser, password()};
    request.headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.body = std::string(kCalendarQueryBody);
    const auto answer = dav::send_dav_request(request, settings());
    ASSERT_TRUE(answer) << answer.error().text;
    started = Clock::now();
    const auto parsed = events_of_multistatus(answer->body);
    const double parsing = ms_since(started);
    EXPECT_EQ(parsed.size(), static_cast<std::size_t>(kEvents));
    std::printf("listagem de %d eventos do Radicale: %.0f ms (cache vazio), %.0f ms (cache cheio); leitura da "
                "resposta de %zu bytes: %.1f ms\n",
                kEvents, cold, warm, answer->body.size(), parsing);
}

}  // namespace
}  // namespace ondrel::mail::calendar

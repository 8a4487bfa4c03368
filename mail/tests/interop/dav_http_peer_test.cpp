// The calendar-server client and calendar subscriptions against a scripted HTTP(S) peer: what each
// request carries on the wire, and how every kind of answer reads for the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/ascii.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/caldav.hpp"
#include "mail/calendar/calendar_writer.hpp"
#include "mail/calendar/ical_writer.hpp"
#include "mail/calendar/subscription.hpp"
#include "mail/tests/interop/calendar_peers.hpp"
#include "serde/json.hpp"

namespace ondrel::mail::calendar {
namespace {

using namespace std::chrono_literals;

class DavHttpPeer : public ::testing::Test {
protected:
    struct Peers {
        std::filesystem::path folder;
        testing_support::TestPki pki;
        testing_support::HttpPeer http;
        std::string error;
    };
    static void SetUpTestSuite() {
        peers_ = new Peers;
        peers_->folder = testing_support::make_temp_dir("ondrel-dav-peer");
        peers_->error = peers_->pki.make(peers_->folder);
        if (peers_->error.empty()) peers_->error = peers_->http.start(peers_->folder / "peer", peers_->pki);
    }
    static void TearDownTestSuite() {
        const auto folder = peers_->folder;
        delete peers_;
        std::filesystem::remove_all(folder);
    }
    void SetUp() override { ASSERT_EQ(peers_->error, ""); }

    static dav::DavSettings settings() {
        dav::DavSettings s;
        s.ca_file = peers_->pki.ca_file.string();
        return s;
    }
    static SubscriptionSettings subscription_settings() {
        SubscriptionSettings s;
        s.http = settings();
        return s;
    }
    static std::string url(const std::string& path) { return peers_->http.https(path); }
    static const SecretText& password() {
        static const SecretText kPassword(std::string("s3nha:com dois-pontos"));
        return kPassword;
    }

    // The request the peer received last, as {method, path, headers (as written), body}.
    static serde::Json last_request() {
        const auto lines = peers_->http.requests();
        if (lines.empty()) return serde::Json();
        auto parsed = serde::parse_json(lines.back(), {.keep_text_order = true});
        return parsed ? std::move(*parsed) : serde::Json();
    }
    // Every value of that header, in order; names compared without regard to case.
    static std::vector<std::string> header_values(const serde::Json& request, std::string_view name) {
        std::vector<std::string> out;
        const serde::Json* headers = request.find("headers");
        if (headers == nullptr) return out;
        for (const auto& pair : headers->items()) {
            const auto items = pair.items();
            if (text::equals_ignoring_ascii_case(items[0].as_string(), name)) out.emplace_back(items[1].as_string());
        }
        return out;
    }
    static std::string field(const serde::Json& request, std::string_view key) {
        const serde::Json* value = request.find(key);
        return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string("<ausente>");
    }

    static inline Peers* peers_ = nullptr;
};

CalendarEvent peer_event(std::string uid) {
    CalendarEvent event;
    event.uid = std::move(uid);
    event.summary = "Revisão";
    event.start = *time::parse_rfc3339("2026-06-01T09:00:00Z");
    return event;
}

TEST_F(DavHttpPeer, RequestsCarryTheFrameOnTheWire) {
    const std::string basic = "Basic YW5hOnMzbmhhOmNvbSBkb2lzLXBvbnRvcw==";  // ana:s3nha:com dois-pontos
    const CalendarEvent event = peer_event("a b#c/d?é");
    // Space, "#", "/" and "?" are ours to encode; the letter with an accent is sent as the URL
    // layer writes non-ASCII bytes on the wire.
    const std::string resource = "/dav/no-etag/cal/a%20b%23c%2Fd%3F%c3%a9.ics";
    struct Case {
        std::optional<std::string> etag;
        std::vector<std::string> if_match;
    };
    const Case cases[] = {{std::nullopt, {}}, {"", {""}}, {"\"v7\"", {"\"v7\""}}, {"W/\"fraca\"", {"W/\"fraca\""}}};
    for (const auto& c : cases) {
        // With and without the collection's closing "/": one resource address.
        for (const std::string& collection : {url("/dav/no-etag/cal"), url("/dav/no-etag/cal/")}) {
            const auto stored = put_caldav_resource(collection, "ana", password(), std::span(&event, 1), c.etag, settings());
            ASSERT_TRUE(stored) << stored.error().message();
            EXPECT_EQ(*stored, "") << "204 sem ETag";
            const serde::Json request = last_request();
            EXPECT_EQ(field(request, "method"), "PUT");
            EXPECT_EQ(field(request, "path"), resource);
            EXPECT_EQ(header_values(request, "Authorization"), std::vector<std::string>{basic});
            EXPECT_EQ(header_values(request, "Content-Type"), std::vector<std::string>{"text/calendar; charset=utf-8"});
            EXPECT_EQ(header_values(request, "If-Match"), c.if_match) << c.etag.value_or("<sem etag>");
            EXPECT_TRUE(header_values(request, "If-None-Match").empty());
            EXPECT_EQ(field(request, "body"), write_vcalendar(std::span(&event, 1)));

            const auto deleted = delete_caldav_resource(collection, "ana", password(), event.uid, c.etag, settings());
            ASSERT_TRUE(deleted) << deleted.error().message();
            const serde::Json removal = last_request();
            EXPECT_EQ(field(removal, "method"), "DELETE");
            EXPECT_EQ(field(removal, "path"), resource);
            EXPECT_EQ(header_values(removal, "If-Match"), c.if_match);
            EXPECT_TRUE(header_values(removal, "Content-Type").empty());
            EXPECT_EQ(field(removal, "body"), "");
        }
    }

    const auto listed = list_caldav_events(url("/dav/no-etag/cal/"), "ana", password(), std::nullopt, std::nullopt,
                                           settings());
    ASSERT_TRUE(listed) << listed.error().message();
    const serde::Json report = last_request();
    EXPECT_EQ(field(report, "method"), "REPORT");
    EXPECT_EQ(header_values(report, "Depth"), std::vector<std::string>{"1"});
    EXPECT_EQ(header_values(report, "Content-Type"), std::vector<std::string>{"application/xml; charset=utf-8"});
    EXPECT_EQ(header_values(report, "Authorization"), std::vector<std::string>{basic});
    EXPECT_EQ(field(report, "body"), kCalendarQueryBody);
    EXPECT_EQ(kCalendarQueryBody.size(), 317u);
}

TEST_F(DavHttpPeer, AnswersReadAsTheServerSentThem) {
    const CalendarEvent event = peer_event("x");
    const std::string refused_500 = "CalDAV PUT respondeu 500: " + std::string(200, 'x');
    const std::string cut_utf8 = std::string(199, 'a');
    struct Case {
        const char* path;
        std::string put;     // the new ETag, or the error text
        std::string remove;  // "ok" or the error text
    };
    const Case cases[] = {
        {"/dav/quoted/c/", "W/\"v1\"", "ok"},
        {"/dav/odd-etag/c/", "", "ok"},
        {"/dav/refuse-500/c/", refused_500, refused_500},
        {"/dav/refuse-utf8/c/", "CalDAV PUT respondeu 500: " + cut_utf8, "CalDAV PUT respondeu 500: " + cut_utf8},
        {"/dav/refuse-403/c/", "CalDAV PUT respondeu 403: " + std::string(200, 'n'),
         "CalDAV PUT respondeu 403: " + std::string(200, 'n')},
        {"/dav/gone/c/", "CalDAV PUT respondeu 404: no such resource", "ok"},
        {"/dav/conflict/c/", "CalDAV PUT respondeu 412: evento foi modificado em outro dispositivo, recarregue",
         "CalDAV PUT respondeu 412: evento foi modificado em outro dispositivo, recarregue"},
    };
    for (const auto& c : cases) {
        const auto stored = put_caldav_resource(url(c.path), "ana", password(), std::span(&event, 1), std::nullopt, settings());
        EXPECT_EQ(stored ? *stored : stored.error().message(), c.put) << c.path;
        const auto deleted = delete_caldav_resource(url(c.path), "ana", password(), "x", std::nullopt, settings());
        EXPECT_EQ(deleted ? std::string("ok") : deleted.error().message(), c.remove) << c.path;
    }

    const auto listed = list_caldav_events(url("/dav/listing/"), "ana", password(), std::nullopt, std::nullopt, settings());
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ(listed->at(0).uid, "a");
    EXPECT_EQ(listed->at(0).etag, "\"e-a\"");
    EXPECT_EQ(listed->at(0).summary, "Caf\xEF\xBF\xBD & bolo") << "a foreign byte becomes U+FFFD, &amp; is decoded";
    EXPECT_EQ(listed->at(1).uid, "b");
    EXPECT_EQ(listed->at(1).etag, std::nullopt);

    const auto refused = list_caldav_events(url("/dav/refuse-utf8/"), "ana", password(), std::nullopt, std::nullopt,
                                            settings());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "CalDAV respondeu 500: " + cut_utf8);

    dav::DavSettings small = settings();
    small.max_body = 1000;
    const auto big = list_caldav_events(url("/dav/big/"), "ana", password(), std::nullopt, std::nullopt, small);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), "falha HTTP resposta maior que 1000 bytes");
    EXPECT_EQ(dav::DavSettings{}.max_body, 64ull << 20);

    // A server that goes quiet ends the request once nothing has moved for the stall limit.
    dav::DavSettings impatient = settings();
    impatient.limits.stall = 1s;
    impatient.limits.setup = 1s;
    const auto started = std::chrono::steady_clock::now();
    const auto silent =
        put_caldav_resource(url("/dav/silent/c/"), "ana", password(), std::span(&event, 1), std::nullopt, impatient);
    ASSERT_FALSE(silent);
    EXPECT_TRUE(silent.error().message().starts_with("falha HTTP tempo esgotado: nenhum byte trafegou em 1 s")) << silent.error().message();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST_F(DavHttpPeer, SubscriptionsFetchPublishedCalendars) {
    const std::string port = std::to_string(peers_->http.tls_port());
    struct Case {
        std::string typed;
        std::string outcome;  // "N eventos" or the error text; a text ending in "…" is a beginning
    };
    const Case cases[] = {
        {"  webcal://127.0.0.1:" + port + "/cal.ics \t", "2 eventos"},
        {"WEBCALS://127.0.0.1:" + port + "/cal.ics", "2 eventos"},
        {"HTTPS://127.0.0.1:" + port + "/cal.ics", "2 eventos"},
        {peers_->http.http("/cal.ics"), "2 eventos"},
        {url("/to-plain"), "2 eventos"},
        {url("/hop/5"), "2 eventos"},
        {url("/hop/6"), "falha ao baixar o calendário: …"},
        {url("/to-file"), "falha ao baixar o calendário: …"},
        {url("/page.html"), "0 eventos"},
        {url("/missing"), "o servidor retornou status 404 ao baixar o calendário"},
        {" ftp://127.0.0.1/cal.ics", "URL de calendário inválida: use http(s):// ou webcal:// — recebido ' ftp://127.0.0.1/cal.ics'"},
        {"127.0.0.1/cal.ics", "URL de calendário inválida: use http(s):// ou webcal:// — recebido '127.0.0.1/cal.ics'"},
        {"", "URL de calendário inválida: use http(s):// ou webcal:// — recebido ''"},
        {"http://", "URL de calendário inválida: use http(s):// ou webcal:// — recebido '…"},
    };
    for (const auto& c : cases) {
        const auto fetched = fetch_calendar_subscription(c.typed, subscription_settings());
        const std::string outcome =
            fetched ? std::to_string(fetched->size()) + " eventos" : fetched.error().message();
        if (c.outcome.ends_with("…")) {
            EXPECT_TRUE(outcome.starts_with(c.outcome.substr(0, c.outcome.size() - std::string("…").size())))
                << c.typed << ": " << outcome;
        } else {
            EXPECT_EQ(outcome, c.outcome) << c.typed;
        }
    }
    // The parser's words stand in place of the address when the address itself cannot be read.
    const auto empty_host = fetch_calendar_subscription("http://", subscription_settings());
    ASSERT_FALSE(empty_host);
    EXPECT_EQ(empty_host.error().message().find("'http://'"), std::string::npos) << empty_host.error().message();

    const auto fetched = fetch_calendar_subscription(url("/cal.ics"), subscription_settings());
    ASSERT_TRUE(fetched) << fetched.error().message();
    ASSERT_EQ(fetched->size(), 2u);
    EXPECT_EQ(fetched->at(0).uid, "sub-1");
    EXPECT_EQ(fetched->at(1).summary, "Reunião");
    EXPECT_TRUE(fetched->at(1).all_day);
    const serde::Json request = last_request();
    EXPECT_EQ(field(request, "method"), "GET");
    EXPECT_EQ(header_values(request, "Accept"), std::vector<std::string>{"text/calendar, text/plain, */*"});
    EXPECT_TRUE(header_values(request, "Authorization").empty());
}

}  // namespace
}  // namespace ondrel::mail::calendar

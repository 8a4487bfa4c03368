#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/calendar/dav_text.hpp"
#include "mail/calendar/multistatus.hpp"

namespace ondrel::mail::calendar {
namespace {

TEST(DavText, EntityReferences) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"", ""},
        {"sem referências", "sem referências"},
        {"&amp;lt;", "&lt;"},
        {"&#65;&#x41;&#X41;&#+65;", "AAAA"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#-65;&#;&#x;&#xD800;&#1114112;&#99999999999;&#;", "&#-65;&#;&#x;&#xD800;&#1114112;&#99999999999;&#;"},
        {"&AMP;&nbsp;&#xG1;&#", "&AMP;&nbsp;&#xG1;&#"},
        {"&" + std::string(40, 'a') + ";", "&" + std::string(40, 'a') + ";"},
        {"&" + std::string(31, 'a') + ";&#13;", "&" + std::string(31, 'a') + ";\r"},
        {"fim &", "fim &"},
        {"&#x1F600;&#0;x", std::string("\xF0\x9F\x98\x80") + std::string(1, '\0') + "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_entities(c.text), c.decoded) << c.text;
}

TEST(DavText, ResourceNamesTruncationAndSubscriptionAddresses) {
    EXPECT_EQ(encode_dav_resource_name("a b#c/d?e%20"), "a%20b%23c%2Fd%3Fe%20");

    std::string text = std::string(199, 'a') + "\xE2\x82\xAC" + std::string(98, 'b');
    ASSERT_EQ(text.size(), 300u);
    EXPECT_EQ(truncate_at_char_boundary(text, 200), std::string(199, 'a'));
    EXPECT_EQ(truncate_at_char_boundary(text, 202), text.substr(0, 202));
    EXPECT_EQ(truncate_at_char_boundary("abc", 3), "abc");
    EXPECT_EQ(truncate_at_char_boundary("abc", 0), "");

    struct Case {
        const char* typed;
        const char* accepted;  // nullptr: refused, carrying the text as typed
    };
    const Case cases[] = {
        {"  WebCal://exemplo.test/Agenda.ics ", "https://exemplo.test/Agenda.ics"},
        {"webcals://x/y", "https://x/y"},
        {"HTTPS://Exemplo.Test/A", "https://Exemplo.Test/A"},
        {"http://x", "http://x"},
        {" ftp://x ", nullptr},
        {"exemplo.test/agenda", nullptr},
        {"   ", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = normalize_calendar_url(c.typed);
        if (c.accepted) {
            EXPECT_EQ(url, c.accepted) << c.typed;
        } else {
            ASSERT_FALSE(url.has_value()) << c.typed;
            EXPECT_EQ(url.error(), c.typed);
        }
    }
}

TEST(DavText, MultistatusCalendarsAndEtags) {
    const std::string body =
        R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)"
        R"(<d:response><d:href>/c/1.ics</d:href><d:propstat><d:prop><d:getetag> "e&amp;1" </d:getetag>)"
        R"(<c:calendar-data>BEGIN:VCALENDAR&#13;
UID:a&lt;b&gt;&#13;
END:VCALENDAR</c:calendar-data></d:prop></d:propstat></d:response>)"
        R"(<D:response><D:href>/c/2.ics</D:href><D:propstat><D:prop><D:GETETAG>"e2"</D:GETETAG>)"
        R"(<C:calendar-data>BEGIN:VCALENDAR
END:VCALENDAR</C:calendar-data></D:prop></D:propstat></D:response>)"
        R"(<d:response><d:propstat><d:prop><c:calendar-data>BEGIN:VCALENDAR
END:VCALENDAR</c:calendar-data></d:prop></d:propstat></d:response>)"
        R"(<d:response><d:prop><c:calendar-data>BEGIN:VCALENDAR unterminated</c:calendar-data></d:response>)";
    const std::vector<CalendarResource> expected = {
        {R"("e&1")", "BEGIN:VCALENDAR\r\nUID:a<b>\r\nEND:VCALENDAR"},
        {R"("e2")", "BEGIN:VCALENDAR\nEND:VCALENDAR"},
        {"", "BEGIN:VCALENDAR\nEND:VCALENDAR"},
    };
    EXPECT_EQ(parse_calendar_multistatus(body), expected);
    EXPECT_TRUE(parse_calendar_multistatus("<d:multistatus/>").empty());

    struct Case {
        CalDavError error;
        const char* message;
    };
    const Case errors[] = {
        {CalDavError(CalDavError::Kind::Status, "evento foi modificado em outro dispositivo, recarregue", 412),
         "CalDAV PUT respondeu 412: evento foi modificado em outro dispositivo, recarregue"},
        {CalDavError(CalDavError::Kind::InvalidArgument, "put_caldav_resource: lista de eventos vazia"),
         "argumento inválido: put_caldav_resource: lista de eventos vazia"},
        {CalDavError(CalDavError::Kind::Http, "tempo esgotado"), "falha HTTP tempo esgotado"},
        {CalDavError(CalDavError::Kind::InvalidUrl, "sem esquema"), "URL CalDAV inválida: sem esquema"},
    };
    for (const auto& c : errors) EXPECT_EQ(c.error.message(), c.message);
}

}  // namespace
}  // namespace ondrel::mail::calendar

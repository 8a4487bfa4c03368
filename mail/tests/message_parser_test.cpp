#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mail/mime/html_to_text.hpp"
#include "mail/mime/message_parser.hpp"

namespace ondrel::mail {
namespace {

using Strings = std::vector<std::string>;

TEST(MessageParser, BodiesAndAddresses) {
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::string> text;
        std::optional<std::string> html;
        Strings to;
        Strings cc;
    };
    const std::string alt_blank_text =
        "To: a@x.test\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\n  \r\n--b\r\nContent-Type: text/html\r\n\r\n<p>Olá <b>mundo</b></p>\r\n--b--\r\n";
    const Case cases[] = {
        {"plain latin1 with encoded subject",
         "To: \"Ana\" <ANA@x.test>, ana@x.test, b@y.test\r\nCc: =?utf-8?q?Jo=C3=A3o?= <joao@x.test>\r\n"
         "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "ol=E1\r\n",
         "olá\r\n", std::nullopt, {"ANA@x.test", "b@y.test"}, {"joao@x.test"}},
        {"blank text part falls back to the HTML", alt_blank_text, "Olá mundo", "<p>Olá <b>mundo</b></p>",
         {"a@x.test"}, {}},
        {"HTML of images only leaves the blank text",
         "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n \r\n"
         "--b\r\nContent-Type: text/html\r\n\r\n<img src=x>\r\n--b--\r\n",
         " ", "<img src=x>", {}, {}},
        {"group members in order, last To header wins",
         "To: old@x.test\r\nTo: Equipe: a@x.test, b@x.test;, c@x.test\r\n\r\nbody\r\n", "body\r\n", std::nullopt,
         {"a@x.test", "b@x.test", "c@x.test"}, {}},
        {"attachment text is not the body",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n"
         "Content-Disposition: attachment; filename=a.txt\r\n\r\nanexo\r\n--m\r\nContent-Type: text/html\r\n\r\n<p>corpo</p>\r\n--m--\r\n",
         "corpo", "<p>corpo</p>", {}, {}},
        {"To that is no address list", "To: undisclosed-recipients:;\r\n\r\nx", "x", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = parse_message_body(c.raw);
        EXPECT_EQ(body.text, c.text);
        EXPECT_EQ(body.html, c.html);
        EXPECT_EQ(body.to, c.to);
        EXPECT_EQ(body.cc, c.cc);
        EXPECT_TRUE(body.delivery_status.empty());
    }
}

TEST(MessageParser, JsonLeavesOutWhatIsAbsent) {
    EXPECT_EQ(parsed_message_body_json({}), "{}");
    ParsedMessageBody body;
    body.text = "";
    body.cc = {"c@x"};
    body.delivery_status = {{"r@x", DeliveryAction::Failed, "5.1.1", std::nullopt}};
    EXPECT_EQ(parsed_message_body_json(body),
              R"({"text":"","cc":["c@x"],"deliveryStatus":[{"recipient":"r@x","status":"FAILED","statusCode":"5.1.1","diagnostic":null}]})");
}

// Received mail is outside input: none of these may throw, crash or take long, and each gives what
// can still be read.
TEST(MessageParser, HostileInputIsReadInBoundedTime) {
    std::string deep = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int i = 1; i < 3000; ++i) deep += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n";
    deep += "--b2999\r\nContent-Type: text/plain\r\n\r\nfundo\r\n";
    std::string long_header = "Subject: " + std::string(10 << 20, 'a') + "\r\nTo: a@x.test\r\n\r\ncorpo";
    std::string nul_body("To: a@x.test\r\n\r\nantes\0depois", 27);
    std::string deep_html = "Content-Type: text/html\r\n\r\n";
    for (int i = 0; i < 200000; ++i) deep_html += "<div>";
    deep_html += "texto";
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::string> text_contains;
        Strings to;
    };
    const Case cases[] = {
        {"deep nesting", deep, std::nullopt, {}},
        {"10 MB header line", long_header, "corpo", {"a@x.test"}},
        {"unknown charset", "Content-Type: text/plain; charset=x-nada\r\n\r\nol\xe1", "ol", {}},
        {"invalid UTF-8 declared as UTF-8", "Content-Type: text/plain; charset=utf-8\r\n\r\n\xff\xfe ok", " ok", {}},
        {"garbage address list", "To: <<<@@@>>>, ,,;; \"unterminated\r\n\r\nx", "x", {}},
        {"broken encoded word", "Cc: =?utf-8?B?!!!?= <c@x.test>\r\n\r\nx", "x", {}},
        {"NUL bytes", nul_body, "antes", {"a@x.test"}},
        {"HTML nested 200,000 deep", deep_html, "texto", {}},
        {"empty input", "", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const auto body = parse_message_body(c.raw);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (c.text_contains) {
            ASSERT_TRUE(body.text.has_value());
            EXPECT_NE(body.text->find(*c.text_contains), std::string::npos) << *body.text;
        }
        if (body.text) {
            EXPECT_EQ(body.text->find('\xff'), std::string::npos);
        }
        EXPECT_EQ(body.to, c.to);
    }
}

TEST(MessageParser, ThreadHeadersAreReadRaw) {
    const std::string raw =
        "message-id: <id@x>\r\nIn-Reply-To : <no@x>\r\nReferences: <a@x>\r\n <b@x>\r\n\t<c@x>\r\n"
        "Cc: =?utf-8?q?Jo=C3=A3o?= <j@x>\r\n\r\nIn-Reply-To: <body@x>\r\n";
    const auto headers = read_thread_headers(raw);
    EXPECT_EQ(headers.message_id, "<id@x>");
    EXPECT_EQ(headers.in_reply_to, std::nullopt);
    EXPECT_EQ(headers.references, "<a@x> <b@x> <c@x>");
    EXPECT_EQ(headers.cc, "=?utf-8?q?Jo=C3=A3o?= <j@x>");
    EXPECT_EQ(parse_message_body(raw).cc, Strings{"j@x"});
}

TEST(HtmlToText, BlocksBreaksListsAndWrapping) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    std::string long_words;
    for (int i = 0; i < 30; ++i) long_words += "palavra ";
    const Case cases[] = {
        {"blank", " \n\t ", ""},
        {"paragraphs and break", "<p>um</p><p>dois<br>três</p>", "um\ndois\ntrês"},
        {"script and style skipped", "<style>p{}</style><script>x()</script><p>vis&iacute;vel</p>", "visível"},
        {"list items", "<ul><li>a</li><li>b</li></ul>", "* a\n* b"},
        {"white space collapsed", "<p>  muito\n\n   espaço </p>", "muito espaço"},
        {"wrapped at 80 columns",
         "<p>" + long_words + "</p>",
         "palavra palavra palavra palavra palavra palavra palavra palavra palavra palavra\n"
         "palavra palavra palavra palavra palavra palavra palavra palavra palavra palavra\n"
         "palavra palavra palavra palavra palavra palavra palavra palavra palavra palavra"},
    };
    for (const auto& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.name;
}

}  // namespace
}  // namespace ondrel::mail

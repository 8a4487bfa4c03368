#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/imap/client.hpp"
#include "mail/imap/fetch.hpp"
#include "mail/imap/mailbox_name.hpp"
#include "mail/imap/response.hpp"

namespace ondrel::mail::imap {
namespace {

// A compact picture of a value tree, for table expectations.
std::string shape(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Atom: return "a:" + v.text;
        case Value::Kind::Number: return "n:" + std::to_string(v.number);
        case Value::Kind::String: return "s:" + v.text;
        case Value::Kind::Nil: return "NIL";
        case Value::Kind::List: {
            std::string out = "(";
            for (std::size_t i = 0; i < v.items.size(); ++i) out += (i ? " " : "") + shape(v.items[i]);
            return out + ")";
        }
    }
    return {};
}

std::string shape(const Response& r) {
    std::string out;
    switch (r.kind) {
        case Response::Kind::Untagged: out = "*"; break;
        case Response::Kind::Tagged: out = "tag=" + r.tag; break;
        case Response::Kind::Continuation: out = "+"; break;
    }
    if (r.number) out += " #" + std::to_string(*r.number);
    if (!r.name.empty()) out += " " + r.name;
    if (!r.text.empty()) out += " text=[" + r.text + "]";
    for (const Value& v : r.values) out += " " + shape(v);
    return out;
}

TEST(ImapResponse, ReadsEveryResponseShape) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"* OK [CAPABILITY IMAP4rev1 LITERAL+] Dovecot ready.\r\n", "* OK text=[[CAPABILITY IMAP4rev1 LITERAL+] Dovecot ready.]"},
        {"A0001 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n",
         "tag=A0001 NO text=[[AUTHENTICATIONFAILED] Authentication failed.]"},
        {"a2 ok done\r\n", "tag=a2 OK text=[done]"},
        {"+ Ready for literal data\r\n", "+ text=[Ready for literal data]"},
        {"+\r\n", "+"},
        {"* 150 EXISTS\r\n", "* #150 EXISTS"},
        {"* BYE Server shutting down\r\n", "* BYE text=[Server shutting down]"},
        {"* CAPABILITY IMAP4rev1 IDLE\r\n", "* CAPABILITY a:IMAP4rev1 a:IDLE"},
        {"* LIST (\\HasNoChildren \\Sent) \"/\" \"Enviados \\\"x\\\"\"\r\n",
         "* LIST (a:\\HasNoChildren a:\\Sent) s:/ s:Enviados \"x\""},
        {"* LIST () NIL INBOX\r\n", "* LIST () NIL a:INBOX"},
        {"* LIST (\\Noselect) \".\" {6}\r\nPasta)\r\n", "* LIST (a:\\Noselect) s:. s:Pasta)"},
        {"* 3 FETCH (UID 42 FLAGS (\\Seen $Label1) BODY[HEADER.FIELDS (FROM SUBJECT)] {5}\r\nab\r\nc)\r\n",
         "* #3 FETCH (a:UID n:42 a:FLAGS (a:\\Seen a:$Label1) a:BODY[HEADER.FIELDS (FROM SUBJECT)] s:ab\r\nc)"},
        {"* 1 FETCH (BODY[]<0> ~{3}\r\nxyz)\r\n", "* #1 FETCH (a:BODY[]<0> s:xyz)"},
        {"* SEARCH\r\n", "* SEARCH"},
    };
    for (const auto& c : cases) {
        auto r = parse_response(c.bytes);
        ASSERT_TRUE(r) << c.bytes << " -> " << r.error();
        EXPECT_EQ(shape(*r), c.expected) << c.bytes;
    }
}

TEST(ImapResponse, RefusesMalformedAndHostileInput) {
    const std::vector<std::string> bad = {
        "* OK sem fim de linha",
        "* 3 FETCH (UID 1\r\n",
        "* 3 FETCH UID 1)\r\n",
        "* LIST (\\X) \"/\" \"sem fecho\r\n",
        "* 1 FETCH (BODY[] {10}\r\nabc)\r\n",
        "* 1 FETCH (BODY[] {x}\r\nabc)\r\n",
        "* 1 FETCH (BODY[HEADER (\r\n",
        "A1 FETCH (UID 1)\r\n",
        "* 99999999999 EXISTS\r\n",
        "* 1 FETCH (UID 1)) \r\n",
        std::string(100, '(') + "\r\n",
        "* X " + std::string(kMaxValueDepth + 1, '(') + std::string(kMaxValueDepth + 1, ')') + "\r\n",
    };
    for (const auto& bytes : bad) EXPECT_FALSE(parse_response(bytes)) << bytes;
    // The depth cap itself is accepted.
    EXPECT_TRUE(parse_response("* X " + std::string(kMaxValueDepth, '(') + std::string(kMaxValueDepth, ')') + "\r\n"));
}

TEST(ImapResponse, ResponseCodes) {
    EXPECT_EQ(response_code("[UNAVAILABLE] tente depois"), "UNAVAILABLE");
    EXPECT_EQ(response_code("[uidvalidity 3857529045] UIDs valid"), "UIDVALIDITY");
    EXPECT_EQ(response_code("sem código"), "");
}

TEST(ImapFetch, ReadsEnvelopeFlagsUidAndSections) {
    const std::string bytes =
        "* 7 FETCH (UID 107 FLAGS (\\Flagged) RFC822.SIZE 2048 ENVELOPE (\"Tue, 1 Jul 2025 10:00:00 -0300\" "
        "{10}\r\nOl\xC3\xA1 mundo ((\"Ana\" NIL \"ana\" \"x.org\")(NIL NIL \"bob\" NIL)) NIL "
        "((\"C\" NIL \"c\" \"y.org\")) NIL NIL NIL NIL \"<id@x>\") BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL \"7bit\" 3 1) "
        "BODY[HEADER.FIELDS (FROM)] NIL)\r\n";
    auto r = parse_response(bytes);
    ASSERT_TRUE(r) << r.error();
    auto f = read_fetch(*r);
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->sequence, 7u);
    EXPECT_EQ(f->uid, 107u);
    EXPECT_EQ(f->size, 2048u);
    ASSERT_TRUE(f->flags);
    EXPECT_EQ(*f->flags, std::vector<std::string>{"\\Flagged"});
    ASSERT_TRUE(f->envelope);
    EXPECT_EQ(f->envelope->date, "Tue, 1 Jul 2025 10:00:00 -0300");
    EXPECT_EQ(f->envelope->subject, "Ol\xC3\xA1 mundo");
    ASSERT_EQ(f->envelope->from.size(), 2u);
    EXPECT_EQ(f->envelope->from[0].name, "Ana");
    EXPECT_EQ(f->envelope->from[1].host, std::nullopt);
    EXPECT_TRUE(f->envelope->sender.empty());
    ASSERT_EQ(f->envelope->reply_to.size(), 1u);
    EXPECT_EQ(f->envelope->message_id, "<id@x>");
    ASSERT_TRUE(f->body_structure);
    EXPECT_EQ(f->body_structure->items.size(), 8u);
    ASSERT_EQ(f->sections.count("HEADER.FIELDS (FROM)"), 1u);
    EXPECT_EQ(f->sections.at("HEADER.FIELDS (FROM)"), std::nullopt);
}

TEST(ImapFetch, RefusesBrokenAttributes) {
    const std::vector<std::string> bad = {
        "* 1 FETCH (UID)\r\n",
        "* 1 FETCH (UID abc)\r\n",
        "* 1 FETCH (UID 4294967296)\r\n",
        "* 1 FETCH (FLAGS \\Seen)\r\n",
        "* 1 FETCH (ENVELOPE (NIL NIL))\r\n",
        "* 1 FETCH (ENVELOPE (NIL NIL (NIL) NIL NIL NIL NIL NIL NIL NIL))\r\n",
        "* 1 FETCH (BODYSTRUCTURE NIL)\r\n",
    };
    for (const auto& bytes : bad) {
        auto r = parse_response(bytes);
        ASSERT_TRUE(r) << bytes;
        EXPECT_FALSE(read_fetch(*r)) << bytes;
    }
}

TEST(ImapQuote, EscapesQuotesAndBackslashesAndRefusesLineBreaks) {
    EXPECT_EQ(quote("").value(), "\"\"");
    EXPECT_EQ(quote("se\"nh\\a").value(), "\"se\\\"nh\\\\a\"");
    for (const char bad : {'\r', '\n'}) {
        auto q = quote(std::string("a") + bad + "b");
        ASSERT_FALSE(q);
        EXPECT_EQ(q.error().description(), std::string("validate: invalid character in input: '") + bad + "'");
    }
}

TEST(ImapMailboxName, DecodesModifiedUtf7) {
    struct Case {
        const char* encoded;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"INBOX", "INBOX"},
        {"Relat&APM-rios", "Relat\xC3\xB3rios"},
        {"&AMk-tica & Cia", std::nullopt},
        {"Tom &- Jerry", "Tom & Jerry"},
        {"&ZeVnLIqe-", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"&2D3eAA-", "\xF0\x9F\x98\x80"},
        {"&2D0-", std::nullopt},
        {"&AGE", std::nullopt},
        {"&AGF-", std::nullopt},
        {"&Ab@-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_mailbox_name(c.encoded), c.decoded) << c.encoded;
}

}  // namespace
}  // namespace ondrel::mail::imap

// The mbox format: From quoting both ways, the separator line, the rebuilt MIME entry and the
// cutting of a file into messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mail/mbox.hpp"

namespace ondrel::mail {
namespace {

TEST(Mbox, FromQuotingOfBodyLines) {
    struct Case {
        std::string text;
        std::string written;
    } cases[] = {
        {"From here", ">From here\n"},
        {">From here", ">>From here\n"},
        {">>>From x", ">>>>From x\n"},
        {"From", "From\n"},             // no blank after From
        {">From", ">From\n"},
        {"from here", "from here\n"},   // case-sensitive
        {" From here", " From here\n"}, // not at the start
        {"", "\n"},
        {"a\n", "a\n\n"},
        {"a\r\nFrom b\r\n", "a\r\n>From b\r\n\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_mbox_lines(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
    }
    // Reading undoes exactly one level, and only on a quoted From line.
    struct Line {
        std::string line;
        std::string read;
    } lines[] = {
        {">From here", "From here"},
        {">>From here", ">From here"},
        {">From", ">From"},
        {"From here", "From here"},
        {">Fromage", ">Fromage"},
        {">", ">"},
    };
    for (const Line& l : lines) EXPECT_EQ(unescape_mbox_line(l.line), l.read) << l.line;
}

TEST(Mbox, HeaderWordsAndEnvelopeSender) {
    EXPECT_EQ(encode_header_word("Plain subject"), "Plain subject");
    EXPECT_EQ(encode_header_word("Relatório"), "=?UTF-8?B?UmVsYXTDs3Jpbw==?=");
    EXPECT_EQ(encode_header_word(""), "");
    EXPECT_EQ(read_envelope_sender("From ana@x.test Thu Jan  1 00:00:00 1970"), "ana@x.test");
    EXPECT_EQ(read_envelope_sender("From "), "");
    EXPECT_EQ(read_envelope_sender("From a\xff@x rest"), "a\xEF\xBF\xBD@x");
}

std::string separator_of(const MboxMessage& m) {
    const std::string entry = write_mbox_entry(m);
    return entry.substr(0, entry.find('\n'));
}

TEST(Mbox, SeparatorLine) {
    struct Case {
        std::string from;
        std::string date;
        std::string separator;
    } cases[] = {
        {"Ana Silva <ana@x.test>", "2025-03-07T09:05:01-03:00", "From ana@x.test Thu Mar 07 09:05:01 2025"},
        {"  bruno@y.test  ", "2025-12-31 23:59:59Z", "From bruno@y.test Thu Dec 31 23:59:59 2025"},
        {"Carla c@z.test", "2025-13-01T00:00:00Z", "From c@z.test Thu Jan 01 00:00:00 2025"},
        {"", "2025-01-02", "From unknown@localhost Thu Jan  1 00:00:00 1970"},
        {"   ", "", "From unknown@localhost Thu Jan  1 00:00:00 1970"},
        {"x > y <z@w>", "garbage-date-text!!", "From <z@w> Thu Jan  1 00:00:00 1970"},  // ">" first: last word
        {"<>", "2025-01-02X10:00:00", "From  Thu Jan  1 00:00:00 1970"},
    };
    for (const Case& c : cases) {
        MboxMessage m;
        m.from = c.from;
        m.date = c.date;
        EXPECT_EQ(separator_of(m), c.separator) << c.from << " / " << c.date;
    }
}

TEST(Mbox, PlainEntryWithEveryHeader) {
    MboxMessage m;
    m.folder = "INBOX";
    m.from = "Ana <ana@x.test>";
    m.to = "b@y.test";
    m.cc = "c@y.test";
    m.bcc = "d@y.test";
    m.subject = "Relatório";
    m.date = "2025-03-07T23:30:00-03:00";  // the next day in UTC, a Saturday
    m.message_id = "<1@x.test>";
    m.in_reply_to = "<0@x.test>";
    m.references = "<0@x.test>";
    m.body_text = "Olá\nFrom me";
    m.uid = 42;
    EXPECT_EQ(write_mbox_entry(m),
              "From ana@x.test Thu Mar 07 23:30:00 2025\n"
              "From: Ana <ana@x.test>\n"
              "To: b@y.test\n"
              "Cc: c@y.test\n"
              "Bcc: d@y.test\n"
              "Subject: =?UTF-8?B?UmVsYXTDs3Jpbw==?=\n"
              "Date: Sat, 08 Mar 2025 02:30:00 +0000\n"
              "Message-ID: <1@x.test>\n"
              "In-Reply-To: <0@x.test>\n"
              "References: <0@x.test>\n"
              "X-Ondrel-UID: 42\n"
              "X-Ondrel-Folder: INBOX\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=utf-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "\n"
              "Olá\n"
              ">From me\n"
              "\n");
}

TEST(Mbox, MultipartEntries) {
    MboxMessage m;
    m.uid = 7;
    m.body_text = "texto";
    m.body_html = "<p>html</p>";
    m.date = "not a date";
    const std::string alternative = write_mbox_entry(m);
    EXPECT_NE(alternative.find("Date: Thu, 01 Jan 1970 00:00:00 +0000\n"), std::string::npos);
    EXPECT_NE(alternative.find("X-Ondrel-Folder: \nMIME-Version: 1.0\n"
                               "Content-Type: multipart/alternative; boundary=\"=_ondrel_7_alt\"\n\n"
                               "--=_ondrel_7_alt\n"
                               "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\ntexto\n\n"
                               "--=_ondrel_7_alt\n"
                               "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n<p>html</p>\n\n"
                               "--=_ondrel_7_alt--\n\n"),
              std::string::npos)
        << alternative;

    m.body_html.clear();
    m.attachments = {{"nota.txt", "", std::string(60, 'a')}, {"vazio.bin", "image/png", ""}};
    const std::string mixed = write_mbox_entry(m);
    std::string lines_of_60_a;  // "aaa" is "YWFh": 80 characters, cut after 76
    for (int i = 0; i < 19; ++i) lines_of_60_a += "YWFh";
    lines_of_60_a += "\nYWFh\n--=_ondrel_7_mixed\n";
    EXPECT_NE(mixed.find("filename=\"nota.txt\"\n\n" + lines_of_60_a), std::string::npos) << mixed;
    EXPECT_NE(mixed.find("Content-Type: multipart/mixed; boundary=\"=_ondrel_7_mixed\"\n\n"
                         "--=_ondrel_7_mixed\n"
                         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\ntexto\n\n"
                         "--=_ondrel_7_mixed\n"
                         "Content-Type: application/octet-stream; name=\"nota.txt\"\n"
                         "Content-Transfer-Encoding: base64\n"
                         "Content-Disposition: attachment; filename=\"nota.txt\"\n\n"),
              std::string::npos)
        << mixed;
    EXPECT_NE(mixed.find("Content-Type: image/png; name=\"vazio.bin\"\nContent-Transfer-Encoding: base64\n"
                         "Content-Disposition: attachment; filename=\"vazio.bin\"\n\n\n--=_ondrel_7_mixed--\n\n"),
              std::string::npos)
        << mixed;
}

TEST(Mbox, ReadingCutsMessages) {
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    } cases[] = {
        {"From a x\nA\n\nFrom b y\nB\n\nFrom c z\nC\n\n\n", {"A\n\n", "B\n\n", "C"}},
        {"From a x\r\nA\r\n\r\nFrom b\r\nB\r\n", {"A\r\n\r\n", "B\r"}},
        {"From a", {""}},
        {"From a\n", {""}},
        {"From a\nFrom b\nX", {"", "X"}},
        {"From a\n>From q\n>>From r\n>From\nFrom b\n", {"From q\n>From r\n>From\n", ""}},
    };
    for (const Case& c : cases) {
        auto split = split_mbox(c.file);
        ASSERT_TRUE(split) << split.error();
        std::vector<std::string> bytes;
        for (const auto& entry : *split) bytes.push_back(entry.bytes);
        EXPECT_EQ(bytes, c.messages) << c.file;
    }
    auto senders = split_mbox("From ana@x date\nA\nFrom bob\nB");
    ASSERT_TRUE(senders);
    ASSERT_EQ(senders->size(), 2u);
    EXPECT_EQ((*senders)[0].envelope_sender, "ana@x");
    EXPECT_EQ((*senders)[1].envelope_sender, "bob");

    for (const std::string empty : {"", " \n\t\r\n\f", "\n\n\n\n\n\n"}) {
        auto none = split_mbox(empty);
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->empty());
    }
    for (const std::string bad : {"\nFrom a\nX", "from a\n", "\xEF\xBB\xBF" "From a\n", "Fro", "   x"}) {
        auto refused = split_mbox(bad);
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error(), kNotMboxError);
    }
}

TEST(Mbox, OversizedMessageIsFlaggedAndReadingGoesOn) {
    std::istringstream in("From a\n" + std::string(30, 'x') + "\nFrom b\nsmall\n");
    MboxReader reader(in, 16);
    ASSERT_TRUE(reader.start().value());
    auto first = reader.next();
    ASSERT_TRUE(first && *first);
    EXPECT_TRUE((*first)->too_large);
    auto second = reader.next();
    ASSERT_TRUE(second && *second);
    EXPECT_FALSE((*second)->too_large);
    EXPECT_EQ((*second)->entry.bytes, "small");
    auto end = reader.next();
    ASSERT_TRUE(end);
    EXPECT_FALSE(*end);
}

TEST(Mbox, WrittenFolderReadsBackToItsBodies) {
    std::vector<MboxMessage> folder(3);
    const std::string bodies[] = {"From the start\n>From quoted\nend\n", "", "linha\r\ncom CR"};
    for (std::size_t i = 0; i < folder.size(); ++i) {
        folder[i].uid = static_cast<std::uint32_t>(i + 1);
        folder[i].from = "p" + std::to_string(i) + "@x.test";
        folder[i].body_text = bodies[i];
    }
    auto split = split_mbox(export_mbox(folder));
    ASSERT_TRUE(split) << split.error();
    ASSERT_EQ(split->size(), folder.size());
    for (std::size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ((*split)[i].envelope_sender, folder[i].from);
        const std::string& bytes = (*split)[i].bytes;
        const auto body_start = bytes.find("\n\n") + 2;
        std::string body = bytes.substr(body_start);
        // Each entry's body is followed by the entry's closing empty line (the last loses it).
        while (!body.empty() && body.back() == '\n') body.pop_back();
        std::string expected = bodies[i];
        while (!expected.empty() && expected.back() == '\n') expected.pop_back();
        EXPECT_EQ(body, expected) << i;
    }
}

}  // namespace
}  // namespace ondrel::mail

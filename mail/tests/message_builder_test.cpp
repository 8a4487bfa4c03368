#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mime/address.hpp"
#include "mail/mime/message_builder.hpp"
#include "mail/mime/message_parser.hpp"

namespace ondrel::mail {
namespace {

OutgoingMessage simple_message() {
    OutgoingMessage m;
    m.from = "eu@x.test";
    m.to = {"ele@y.test"};
    m.subject = "Oi";
    m.body_text = "corpo";
    return m;
}

std::string header_block(const std::string& bytes) { return bytes.substr(0, bytes.find("\r\n\r\n") + 2); }

TEST(AddrSpec, AcceptsAndRefuses) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"a@b.test", true},         {"a.b+c@d-e.test", true},   {"\"a b\"@x.test", true},  {"josé@exemplo.br", true},
        {"a@[127.0.0.1]", true},    {"", false},                {"a", false},              {"a@", false},
        {"@b", false},              {".a@b", false},            {"a..b@c", false},         {"a b@c", false},
        {"a@b c", false},           {"Nome <a@b>", false},      {"a@b,c@d", false},        {"a@b\r\nBcc: x@y", false},
        {"\"a@b", false},           {"a@b.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_addr_spec(c.text).has_value(), c.ok) << c.text;
}

TEST(MessageBuilder, RefusesBadInputBeforeAnyNetwork) {
    struct Case {
        const char* name;
        OutgoingMessage message;
        std::string error;
    };
    auto with = [](auto change) {
        auto m = simple_message();
        change(m);
        return m;
    };
    const Case cases[] = {
        {"empty To even with Cc and Bcc", with([](auto& m) { m.to.clear(); m.cc = {"c@x"}; m.bcc = {"d@x"}; }),
         "endereço inválido: lista de destinatários (to) vazia"},
        {"bad To quoted untrimmed", with([](auto& m) { m.to = {" nada "}; }), "endereço inválido: ' nada ': falta '@'"},
        {"blank Cc", with([](auto& m) { m.cc = {"  "}; }), "endereço inválido: '  ': endereço vazio"},
        {"bad sender with its name", with([](auto& m) { m.from = "x"; m.from_name = " Eu "; }),
         "endereço inválido: 'Eu <x>': falta '@'"},
        {"subject with a line break", with([](auto& m) { m.subject = "a\r\nBcc: z@z"; }),
         "falha ao construir mensagem: o campo assunto contém quebra de linha"},
        {"name with a line break", with([](auto& m) { m.from_name = "Eu\nBcc: z@z"; }),
         "endereço inválido: 'Eu\nBcc: z@z <eu@x.test>': nome contém quebra de linha"},
        {"receipt address with a line break", with([](auto& m) { m.read_receipt_to = "a@b\nX: y"; }),
         "endereço inválido: 'a@b\nX: y': contém quebra de linha"},
        {"inline image content id with a line break",
         with([](auto& m) { m.body_html = "<p/>"; m.inline_images = {{"c\r\nX: y", "a.png", "image/png", {1}}}; }),
         "falha ao construir mensagem: o campo content-id contém quebra de linha"},
    };
    for (const auto& c : cases) {
        const auto built = build_message(c.message);
        ASSERT_FALSE(built.has_value()) << c.name;
        EXPECT_EQ(built.error().message(), c.error) << c.name;
    }
    const auto attachment = build_message_with_attachments(simple_message(), {{"a\nb.txt", "", {}}});
    ASSERT_FALSE(attachment.has_value());
    EXPECT_EQ(attachment.error().message(), "falha ao construir mensagem: o campo nome do arquivo contém quebra de linha");
}

TEST(MessageBuilder, HeadersTheProgramAdds) {
    struct Case {
        const char* name;
        OutgoingMessage message;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    auto with = [](auto change) {
        auto m = simple_message();
        change(m);
        return m;
    };
    const Case cases[] = {
        {"priority high", with([](auto& m) { m.priority = Priority::High; }), {"Importance: High", "X-Priority: 1"}, {}},
        {"priority low", with([](auto& m) { m.priority = Priority::Low; }), {"Importance: Low", "X-Priority: 5"}, {}},
        {"priority normal", with([](auto& m) { m.priority = Priority::Normal; }), {}, {"Importance", "X-Priority"}},
        {"both receipts, trimmed",
         with([](auto& m) { m.read_receipt_to = " r@x "; m.delivery_receipt_to = "d@x"; }),
         {"Disposition-Notification-To: r@x\r\n", "Return-Receipt-To: d@x\r\n"}, {}},
        {"blank receipt", with([](auto& m) { m.read_receipt_to = "  "; }), {}, {"Disposition-Notification-To"}},
        {"blank name gives the bare address", with([](auto& m) { m.from_name = "  "; }), {"From: eu@x.test\r\n"}, {}},
        {"name with comma is quoted", with([](auto& m) { m.from_name = "Silva, Ana"; }),
         {"From: \"Silva, Ana\" <eu@x.test>"}, {}},
        {"date and id added", simple_message(), {"Date: ", "Message-Id: <", "MIME-Version: 1.0"}, {}},
    };
    for (const auto& c : cases) {
        const auto built = build_message(c.message);
        ASSERT_TRUE(built.has_value()) << c.name << ": " << built.error().message();
        const std::string headers = header_block(built->bytes);
        for (const auto& p : c.present) EXPECT_NE(headers.find(p), std::string::npos) << c.name << " lacks " << p << "\n" << headers;
        for (const auto& a : c.absent) EXPECT_EQ(headers.find(a), std::string::npos) << c.name << " has " << a;
    }
}

TEST(MessageBuilder, BccOnlyInTheEnvelopeOfSentMail) {
    auto m = simple_message();
    m.cc = {"c@x.test"};
    m.bcc = {" oculto@x.test "};
    const auto built = build_message(m);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->recipients, (std::vector<std::string>{"ele@y.test", "c@x.test", "oculto@x.test"}));
    EXPECT_EQ(built->bytes.find("oculto"), std::string::npos);
    const auto draft = build_message_bytes(m);
    ASSERT_TRUE(draft.has_value());
    EXPECT_NE(header_block(*draft).find("Bcc: oculto@x.test"), std::string::npos);
}

TEST(MessageBuilder, EveryLineEndsWithCrLfAndTheBodyReadsBack) {
    auto m = simple_message();
    m.subject = "Olá, ação";
    m.body_text = "linha 1\nlinha 2 ção\n";
    m.body_html = "<p>olá</p>";
    const auto built = build_message_with_attachments(m, {{"relatório.bin", "no/t a type", {0, 1, 2, 255}}});
    ASSERT_TRUE(built.has_value());
    for (std::size_t i = built->bytes.find('\n'); i != std::string::npos; i = built->bytes.find('\n', i + 1)) {
        ASSERT_GT(i, 0u);
        ASSERT_EQ(built->bytes[i - 1], '\r') << "bare LF at " << i;
    }
    EXPECT_NE(built->bytes.find("application/octet-stream"), std::string::npos);
    const auto parsed = parse_message_body(built->bytes);
    EXPECT_EQ(parsed.text, "linha 1\nlinha 2 ção\n");
    EXPECT_EQ(parsed.html, "<p>olá</p>");
    EXPECT_EQ(parsed.to, std::vector<std::string>{"ele@y.test"});
}

}  // namespace
}  // namespace ondrel::mail

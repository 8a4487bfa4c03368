#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/dsn.hpp"
#include "mail/mime/message_parser.hpp"

namespace ondrel::mail {
namespace {

// A bounce as Postfix writes it, with a returned message whose own fields must not be read.
const char kBounce[] =
    "From: MAILER-DAEMON@mx.test\r\nTo: ana@x.test\r\nSubject: Undelivered Mail\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B1\"\r\n\r\n"
    "--B1\r\nContent-Type: text/plain\r\n\r\nI'm sorry to have to inform you...\r\n\r\n"
    "--B1\r\nContent-Type: message/delivery-status\r\n\r\n"
    "Reporting-MTA: dns; mx.test\r\nArrival-Date: Thu, 17 Dec 2026 10:00:00 +0000\r\n\r\n"
    "Final-Recipient: rfc822; gone@y.test\r\nAction: failed\r\nStatus: 5.1.1\r\n"
    "Diagnostic-Code: smtp; 550 5.1.1 <gone@y.test>: Recipient address\r\n rejected: User unknown\r\n\r\n"
    "FINAL-RECIPIENT: rfc822;ok@y.test\r\naction: DELIVERED\r\nStatus:  \r\n\r\n"
    "--B1\r\nContent-Type: message/rfc822\r\n\r\n"
    "Final-Recipient: rfc822; fake@z.test\r\nAction: failed\r\n\r\n--B1--\r\n";

std::string with_bare_lf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out.push_back(c);
    }
    return out;
}

TEST(DeliveryReport, EntriesPerRecipientBlock) {
    const std::vector<DeliveryStatusEntry> two = {
        {"gone@y.test", DeliveryAction::Failed, "5.1.1",
         "550 5.1.1 <gone@y.test>: Recipient address rejected: User unknown"},
        {"ok@y.test", DeliveryAction::Delivered, std::nullopt, std::nullopt},
    };
    struct Case {
        const char* name;
        std::string raw;
        std::vector<DeliveryStatusEntry> entries;
    };
    const Case cases[] = {
        {"two recipients, CR LF", kBounce, two},
        {"two recipients, bare LF", with_bare_lf(kBounce), two},
        {"no report part: whole text, deferred and missing actions skipped",
         "Final-Recipient: rfc822; a@x\nAction: deferred\n\nFinal-Recipient: b@x\n\n"
         "Final-Recipient: smtp;c@x\nAction: Relayed\nAction: failed\n",
         {{"c@x", DeliveryAction::Relayed, std::nullopt, std::nullopt}}},
        {"expanded and delayed",
         "Content-Type: message/delivery-status\n\nFinal-Recipient: e@x\nAction: expanded\n\n"
         "Final-Recipient: d@x\nAction:  delayed \nStatus: 4.4.1\n",
         {{"e@x", DeliveryAction::Expanded, std::nullopt, std::nullopt},
          {"d@x", DeliveryAction::Delayed, "4.4.1", std::nullopt}}},
        {"not a report", "Subject: oi\r\n\r\nsó texto\r\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_delivery_status(c.raw), c.entries) << c.name;
}

TEST(DeliveryReport, ParserFindsReportsEvenInUnreadableMessages) {
    EXPECT_EQ(parse_message_body(kBounce).delivery_status.size(), 2u);
    // Not a MIME message at all, yet the report marker is there.
    const std::string broken = std::string("\x01\x02 message/DELIVERY-STATUS\n\nFinal-Recipient: a@x\nAction: failed\n");
    const auto body = parse_message_body(broken);
    ASSERT_EQ(body.delivery_status.size(), 1u);
    EXPECT_EQ(body.delivery_status[0].recipient, "a@x");
    // A body that only quotes the words is searched, and yields nothing.
    EXPECT_TRUE(parse_message_body("Subject: x\r\n\r\nveja message/delivery-status\r\n").delivery_status.empty());
}

TEST(DeliveryReport, StripAddressType) {
    const std::pair<const char*, const char*> cases[] = {
        {"rfc822; a@b", "a@b"}, {"a@b", "a@b"}, {" smtp;550 x; y ", "550 x; y"}, {"rfc822;", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_address_type(in), out) << in;
}

TEST(ReadReceipt, BodyAndRecord) {
    const time::UtcTime now{1'797'500'000, 120'000'000};
    const auto receipt = build_read_receipt("eu@x.test", std::string("Eu"), "ele@y.test", "", now);
    EXPECT_EQ(receipt.subject, "Confirmacao de leitura: ");
    EXPECT_EQ(receipt.to, std::vector<std::string>{"ele@y.test"});
    EXPECT_EQ(receipt.from, "eu@x.test");
    EXPECT_EQ(receipt.from_name, "Eu");
    EXPECT_TRUE(receipt.cc.empty() && receipt.bcc.empty() && !receipt.body_html && !receipt.priority);
    EXPECT_FALSE(receipt.read_receipt_to || receipt.delivery_receipt_to);
    EXPECT_EQ(receipt.report_boundary, "report-boundary");
    EXPECT_EQ(receipt.body_text,
              "--report-boundary\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
              "Sua mensagem\n\n    Assunto: \n\nfoi lida em 2026-12-17T09:33:20.120+00:00.\n\n"
              "Esta e uma confirmacao automatica enviada por Ondrel.\n"
              "\r\n\r\n--report-boundary\r\nContent-Type: message/disposition-notification\r\n\r\n"
              "Reporting-UA: Ondrel; ondrel.localhost\r\nFinal-Recipient: rfc822;eu@x.test\r\n"
              "Disposition: manual-action/MDN-sent-manually; displayed\r\n\r\n--report-boundary--\r\n");
}

}  // namespace
}  // namespace ondrel::mail

#pragma once
// Received mail read into what the client shows and stores: the body's text and HTML, the To and
// Cc addresses and, for a delivery report, one entry per recipient. Also the four threading
// headers read straight from the header block. Neither operation fails: hostile or malformed
// input gives what can be read, in bounded time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/dsn.hpp"

namespace ondrel::mail {

struct ParsedMessageBody {
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<DeliveryStatusEntry> delivery_status;

    bool operator==(const ParsedMessageBody&) const = default;
};

struct ThreadHeaders {
    std::optional<std::string> cc;
    std::optional<std::string> message_id;
    std::optional<std::string> in_reply_to;
    std::optional<std::string> references;

    bool operator==(const ThreadHeaders&) const = default;
};

ParsedMessageBody parse_message_body(std::string_view raw);
ThreadHeaders read_thread_headers(std::string_view raw);

// {"text", "html", "to", "cc", "deliveryStatus"}, each left out when absent or empty.
std::string parsed_message_body_json(const ParsedMessageBody& body);

}  // namespace ondrel::mail

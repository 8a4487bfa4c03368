#pragma once
// The two kinds of report mail: incoming delivery status notifications (bounces, delay and relay
// notices) read into one entry per recipient, and outgoing read receipts (message disposition
// notifications) built as an ordinary outgoing message. Plain text processing; nothing fails.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/civil.hpp"
#include "mail/mime/outgoing_message.hpp"

namespace ondrel::mail {

enum class DeliveryAction { Delivered, Failed, Delayed, Relayed, Expanded };

struct DeliveryStatusEntry {
    std::string recipient;
    DeliveryAction status = DeliveryAction::Failed;
    std::optional<std::string> status_code;
    std::optional<std::string> diagnostic;

    bool operator==(const DeliveryStatusEntry&) const = default;
};

// "DELIVERED", "FAILED", ...
std::string_view delivery_action_name(DeliveryAction action);

// The value after the first ";" (or the whole value), trimmed: "rfc822; a@b" gives "a@b".
std::string strip_address_type(std::string_view value);

// `raw` is the whole message as text (invalid UTF-8 already replaced). Blocks without a usable
// Final-Recipient or Action give no entry.
std::vector<DeliveryStatusEntry> parse_delivery_status(std::string_view raw);

// The host name written after "Reporting-UA: Ondrel; " and used for generated Message-IDs.
inline constexpr std::string_view kFallbackMailDomain = "ondrel.localhost";
inline constexpr std::string_view kReadReceiptBoundary = "report-boundary";

// The receipt for a message whose sender asked for one at `receipt_to`, sent from `own_address`.
// `now` is read once by the caller (the system clock in production).
OutgoingMessage build_read_receipt(std::string_view own_address, const std::optional<std::string>& own_display_name,
                                   std::string_view receipt_to, std::string_view subject, time::UtcTime now);

}  // namespace ondrel::mail

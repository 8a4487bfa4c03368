// Delivery reports are read leniently: the report part is found by its media type, cut at the next
// boundary line, split into blank-line separated blocks and each block read as "Name: value" fields
// with folded continuation lines. Only a block with both Final-Recipient and a known Action makes an
// entry, so the per-message block and any returned message text are passed over.
#include "mail/dsn.hpp"

#include <array>
#include <utility>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"

namespace ondrel::mail {

namespace {

struct DsnField {
    std::string name;
    std::string value;
};

std::string_view section_of(std::string_view raw) {
    const std::string lower = text::ascii_lower(raw);
    const auto match = lower.find("message/delivery-status");
    if (match == std::string::npos) return raw;
    std::size_t start = match;
    if (const auto crlf = raw.find("\r\n\r\n", match); crlf != std::string_view::npos) {
        start = crlf + 4;
    } else if (const auto lf = raw.find("\n\n", match); lf != std::string_view::npos) {
        start = lf + 2;
    }
    std::size_t pos = start;
    while (pos < raw.size()) {
        const auto eol = raw.find('\n', pos);
        const std::size_t next = eol == std::string_view::npos ? raw.size() : eol + 1;
        const std::string_view line = raw.substr(pos, next - pos);
        const auto first = line.find_first_not_of(" \t\r\n\f\v");
        if (first != std::string_view::npos && line.substr(first).starts_with("--")) return raw.substr(start, pos - start);
        pos = next;
    }
    return raw.substr(start);
}

std::vector<std::string> blocks_of(std::string_view section) {
    std::string text;
    text.reserve(section.size());
    for (std::size_t i = 0; i < section.size(); ++i) {
        if (section[i] == '\r' && i + 1 < section.size() && section[i + 1] == '\n') continue;
        text.push_back(section[i]);
    }
    std::vector<std::string> blocks;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto end = text.find("\n\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view block = std::string_view(text).substr(pos, end - pos);
        while (!block.empty() && block.front() == '\n') block.remove_prefix(1);
        while (!block.empty() && block.back() == '\n') block.remove_suffix(1);
        if (!text::trim(block).empty()) blocks.emplace_back(block);
        pos = end + 2;
    }
    return blocks;
}

std::vector<DsnField> fields_of(std::string_view block) {
    std::vector<DsnField> fields;
    std::size_t pos = 0;
    while (pos < block.size()) {
        auto eol = block.find('\n', pos);
        if (eol == std::string_view::npos) eol = block.size();
        std::string_view line = block.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(' ') || line.starts_with('\t')) {
            if (!fields.empty()) {
                fields.back().value += ' ';
                fields.back().value += text::trim(line);
            }
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        fields.push_back({std::string(text::trim(line.substr(0, colon))), std::string(text::trim(line.substr(colon + 1)))});
    }
    return fields;
}

const std::string* field(const std::vector<DsnField>& fields, std::string_view name) {
    for (const auto& f : fields) {
        if (text::equals_ignoring_ascii_case(f.name, name)) return &f.value;
    }
    return nullptr;
}

std::optional<DeliveryAction> action_of(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, DeliveryAction>, 5> kActions{{
        {"delivered", DeliveryAction::Delivered},
        {"failed", DeliveryAction::Failed},
        {"delayed", DeliveryAction::Delayed},
        {"relayed", DeliveryAction::Relayed},
        {"expanded", DeliveryAction::Expanded},
    }};
    const std::string lower = text::ascii_lower(text::trim(value));
    for (const auto& [word, action] : kActions) {
        if (lower == word) return action;
    }
    return std::nullopt;
}

std::optional<std::string> non_blank(std::string text) {
    if (text::trim(text).empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string_view delivery_action_name(DeliveryAction action) {
    switch (action) {
        case DeliveryAction::Delivered: return "DELIVERED";
        case DeliveryAction::Failed: return "FAILED";
        case DeliveryAction::Delayed: return "DELAYED";
        case DeliveryAction::Relayed: return "RELAYED";
        case DeliveryAction::Expanded: return "EXPANDED";
    }
    return "FAILED";
}

std::string strip_address_type(std::string_view value) {
    const auto semicolon = value.find(';');
    if (semicolon != std::string_view::npos) value.remove_prefix(semicolon + 1);
    return std::string(text::trim(value));
}

std::vector<DeliveryStatusEntry> parse_delivery_status(std::string_view raw) {
    std::vector<DeliveryStatusEntry> entries;
    for (const auto& block : blocks_of(section_of(raw))) {
        const auto fields = fields_of(block);
        const std::string* recipient = field(fields, "Final-Recipient");
        const std::string* action_text = field(fields, "Action");
        if (recipient == nullptr || action_text == nullptr) continue;
        const auto action = action_of(*action_text);
        if (!action) continue;
        DeliveryStatusEntry entry{strip_address_type(*recipient), *action, std::nullopt, std::nullopt};
        if (const std::string* status = field(fields, "Status")) entry.status_code = non_blank(std::string(text::trim(*status)));
        if (const std::string* diagnostic = field(fields, "Diagnostic-Code")) {
            entry.diagnostic = non_blank(strip_address_type(*diagnostic));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

OutgoingMessage build_read_receipt(std::string_view own_address, const std::optional<std::string>& own_display_name,
                                   std::string_view receipt_to, std::string_view subject, time::UtcTime now) {
    const std::string timestamp = time::format_rfc3339(now, time::Fraction::Auto, time::Zone::Offset);
    std::string human = "Sua mensagem\n\n    Assunto: ";
    human += subject;
    human += "\n\nfoi lida em " + timestamp + ".\n\nEsta e uma confirmacao automatica enviada por Ondrel.\n";

    std::string body = "--report-boundary\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    body += human;
    body += "\r\n\r\n--report-boundary\r\nContent-Type: message/disposition-notification\r\n\r\nReporting-UA: Ondrel; ";
    body += kFallbackMailDomain;
    body += "\r\nFinal-Recipient: rfc822;";
    body += own_address;
    body += "\r\nDisposition: manual-action/MDN-sent-manually; displayed\r\n\r\n--report-boundary--\r\n";

    OutgoingMessage message;
    message.from = std::string(own_address);
    message.from_name = own_display_name;
    message.to = {std::string(receipt_to)};
    message.subject = "Confirmacao de leitura: " + std::string(subject);
    message.body_text = std::move(body);
    message.report_boundary = std::string(kReadReceiptBoundary);
    return message;
}

}  // namespace ondrel::mail

// GMime does the MIME work (structure, transfer encodings, charsets, encoded words, groups); this
// file chooses what to take from it. The part walk is GMime's own iterator, which keeps its stack
// on the heap, so nesting depth costs memory, not call depth. Every text taken from GMime is made
// valid UTF-8 before it leaves, because a mislabelled charset hands back the raw bytes.
#include "mail/mime/message_parser.hpp"

#include <gmime/gmime.h>

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/mime/gmime_session.hpp"
#include "mail/mime/html_to_text.hpp"
#include "mail/utilities.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

namespace {

using detail::GPtr;

struct MimeBodies {
    std::optional<std::string> text;
    std::optional<std::string> html;
};

std::string owned_text(char* text) {
    if (text == nullptr) return {};
    std::string out(text);
    g_free(text);
    return text::is_valid_utf8(out) ? out : text::to_utf8_lossy(out);
}

bool is_attachment(GMimeObject* part) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// The first text/plain and the first text/html leaf that is not an attachment, in document order.
MimeBodies first_bodies(GMimeMessage* message) {
    MimeBodies bodies;
    GMimeObject* root = g_mime_message_get_mime_part(message);
    if (root == nullptr) return bodies;
    auto take = [&](GMimeObject* part) {
        if (!GMIME_IS_TEXT_PART(part) || is_attachment(part)) return;
        GMimeContentType* type = g_mime_object_get_content_type(part);
        if (type == nullptr) return;
        if (!bodies.text && g_mime_content_type_is_type(type, "text", "plain")) {
            bodies.text = owned_text(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
        } else if (!bodies.html && g_mime_content_type_is_type(type, "text", "html")) {
            bodies.html = owned_text(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
        }
    };
    if (!GMIME_IS_MULTIPART(root)) {
        take(root);
        return bodies;
    }
    GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
    if (iter == nullptr) return bodies;
    do {
        GMimeObject* current = g_mime_part_iter_get_current(iter);
        if (current != nullptr) take(current);
    } while ((!bodies.text || !bodies.html) && g_mime_part_iter_next(iter));
    g_mime_part_iter_free(iter);
    return bodies;
}

void append_mailboxes(InternetAddressList* list, std::vector<HeaderAddress>& out) {
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* email = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            const char* name = internet_address_get_name(address);
            HeaderAddress entry;
            if (email != nullptr) entry.email = text::to_utf8_lossy(email);
            if (name != nullptr) entry.display_name = text::to_utf8_lossy(name);
            out.push_back(std::move(entry));
        }
    }
}

// GMime's list in the shape collect_addresses reads: plain mailboxes, or groups (a mailbox beside
// groups becomes a group of its own without a name, so that order is kept).
AddressHeader address_header(InternetAddressList* list) {
    const int count = internet_address_list_length(list);
    bool any_group = false;
    for (int i = 0; i < count; ++i) any_group = any_group || INTERNET_ADDRESS_IS_GROUP(internet_address_list_get_address(list, i));
    if (!any_group) {
        std::vector<HeaderAddress> plain;
        append_mailboxes(list, plain);
        return plain;
    }
    std::vector<HeaderGroup> groups;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        HeaderGroup group;
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            const char* name = internet_address_get_name(address);
            if (name != nullptr) group.name = text::to_utf8_lossy(name);
            append_mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), group.members);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* email = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            if (email != nullptr) group.members.push_back({std::nullopt, text::to_utf8_lossy(email)});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// The addresses of the last header of that name at the top level; earlier ones are not consulted.
std::vector<std::string> addresses_of_last(GMimeMessage* message, const char* name) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    if (headers == nullptr) return {};
    GMimeHeader* last = nullptr;
    const int count = g_mime_header_list_get_count(headers);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* header_name = g_mime_header_get_name(header);
        if (header_name != nullptr && g_ascii_strcasecmp(header_name, name) == 0) last = header;
    }
    if (last == nullptr) return {};
    const char* raw = g_mime_header_get_raw_value(last);
    if (raw == nullptr) return {};
    GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, raw));
    if (!list) return {};
    return collect_addresses(address_header(list.get()));
}

bool contains_ignoring_ascii_case(std::string_view haystack, std::string_view needle) {
    if (haystack.size() < needle.size()) return false;
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b; });
    return it != haystack.end();
}

bool looks_like_delivery_report(std::string_view raw) {
    return contains_ignoring_ascii_case(raw, "report-type=delivery-status") ||
           contains_ignoring_ascii_case(raw, "message/delivery-status");
}

bool is_blank(const std::optional<std::string>& text) { return !text || text::trim(*text).empty(); }

}  // namespace

ParsedMessageBody parse_message_body(std::string_view raw) {
    ParsedMessageBody body;
    GPtr<GMimeMessage> message = detail::parse_gmime_message(raw);
    if (message) {
        auto bodies = first_bodies(message.get());
        body.text = std::move(bodies.text);
        body.html = std::move(bodies.html);
        if (body.html && is_blank(body.text)) {
            std::string converted = html_to_text(*body.html);
            if (!text::trim(converted).empty()) body.text = std::move(converted);
        }
        body.to = addresses_of_last(message.get(), "To");
        body.cc = addresses_of_last(message.get(), "Cc");
    }
    if (looks_like_delivery_report(raw)) {
        body.delivery_status = parse_delivery_status(text::is_valid_utf8(raw) ? std::string(raw) : text::to_utf8_lossy(raw));
    }
    return body;
}

ThreadHeaders read_thread_headers(std::string_view raw) {
    return {header_value(raw, "Cc"), header_value(raw, "Message-ID"), header_value(raw, "In-Reply-To"),
            header_value(raw, "References")};
}

std::string parsed_message_body_json(const ParsedMessageBody& body) {
    using serde::Json;
    Json out = Json::object_as_written();
    if (body.text) out.push_member("text", Json(*body.text));
    if (body.html) out.push_member("html", Json(*body.html));
    auto strings = [](const std::vector<std::string>& list) {
        Json array = Json::array();
        for (const auto& s : list) array.push_back(Json(s));
        return array;
    };
    if (!body.to.empty()) out.push_member("to", strings(body.to));
    if (!body.cc.empty()) out.push_member("cc", strings(body.cc));
    if (!body.delivery_status.empty()) {
        Json entries = Json::array();
        for (const auto& entry : body.delivery_status) {
            Json item = Json::object_as_written();
            item.push_member("recipient", Json(entry.recipient));
            item.push_member("status", Json(delivery_action_name(entry.status)));
            item.push_member("statusCode", entry.status_code ? Json(*entry.status_code) : Json());
            item.push_member("diagnostic", entry.diagnostic ? Json(*entry.diagnostic) : Json());
            entries.push_back(std::move(item));
        }
        out.push_member("deliveryStatus", std::move(entries));
    }
    return serde::to_json_text(out);
}

}  // namespace ondrel::mail

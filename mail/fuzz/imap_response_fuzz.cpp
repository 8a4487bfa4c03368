// Any bytes as one IMAP server response, then through the typed readings the mail commands use
// (FETCH attributes, envelopes, body structures with their attachment lists and section
// encodings, LIST entries, mailbox names, envelope dates and addresses). The
// readers must answer a value or an error, never crash, recurse without bound or over-read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mail/attachments.hpp"
#include "mail/imap/body_structure.hpp"
#include "mail/imap/fetch.hpp"
#include "mail/transfer_decoding.hpp"
#include "mail/imap/mailbox_name.hpp"
#include "mail/imap/response.hpp"
#include "mail/utilities.hpp"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.ends_with("\r\n")) bytes += "\r\n";
    auto response = mail::imap::parse_response(bytes);
    if (!response) return 0;
    if (response->kind == mail::imap::Response::Kind::Tagged && response->tag.empty()) std::abort();
    if (response->name == "FETCH") {
        auto fetched = mail::imap::read_fetch(*response);
        if (fetched && fetched->envelope) {
            for (const auto& a : fetched->envelope->from) (void)mail::envelope_display_address(a);
            if (fetched->envelope->date) (void)mail::parse_envelope_date(*fetched->envelope->date);
        }
        if (fetched && fetched->body_structure) {
            (void)mail::imap::bodystructure_has_attachments(fetched->body_structure);
            if (auto root = mail::imap::read_body_structure(*fetched->body_structure)) {
                for (const auto& a : mail::list_attachments(*root)) {
                    if (auto encoding = mail::part_transfer_encoding(*root, a.part_id)) {
                        (void)mail::decode_transfer_encoding(response->text, *encoding);
                    }
                }
            }
        }
    }
    if (response->name == "LIST") {
        if (auto entry = mail::imap::read_list(*response)) (void)mail::imap::decode_mailbox_name(entry->name);
    }
    (void)mail::header_value(response->text, "Subject");
    (void)mail::parse_envelope_date(response->text);
    return 0;
}

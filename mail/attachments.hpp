#pragma once
// The attachments of a received message: the list the mail window shows, made from the IMAP body
// structure alone (which parts count, their names, their section numbers); the part an HTML body
// names by Content-ID, found in the whole raw message; and the safe plain name under which an
// attachment is written to disk before the system opens it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/imap/body_structure.hpp"

namespace ondrel::mail {

struct AttachmentInfo {
    std::string filename;
    std::string mime_type;  // type "/" subtype, letter case as the server wrote them
    std::uint32_t size_bytes = 0;  // of the transfer-encoded body
    std::string part_id;  // "2", "1.2"

    bool operator==(const AttachmentInfo&) const = default;
};

// Depth first, children in order. Multiparts and nameless text parts (the readable bodies) are
// left out; an attached message is one entry and is not entered.
std::vector<AttachmentInfo> list_attachments(const imap::BodyPart& root);
// [{"filename","mime_type","size_bytes","part_id"}, ...]
std::string attachments_json(const std::vector<AttachmentInfo>& list);

// The first filename*/filename of the disposition, else the first name*/name of the type
// parameters; the starred forms decoded as RFC 2231 values, the plain ones taken as sent.
std::optional<std::string> part_file_name(const imap::BodyPart& part);
// charset'language'percent-encoded text; Latin-1 for the Latin-1 names, UTF-8 (bad sequences as
// U+FFFD) for every other charset.
std::string decode_rfc2231_value(std::string_view value);

struct CidPart {
    std::string mime_type;
    std::string bytes;  // decoded content

    bool operator==(const CidPart&) const = default;
};
// The part of the raw message whose last Content-ID equals `content_id` (angle brackets, blanks
// and ASCII case aside); attachments are searched before HTML bodies, HTML before text.
std::optional<CidPart> find_cid_part(std::string_view raw_message, std::string_view content_id);

// A plain file name for an attachment: no folders, no drive letter, no control characters, no
// leading or trailing dots, at most 255 bytes with its extension kept; "anexo-<uid>-<part>" when
// nothing is left; ".txt" appended when the extension names a type that runs code when opened.
std::string safe_attachment_file_name(std::string_view file_name, std::uint32_t uid, std::string_view part_id);

}  // namespace ondrel::mail

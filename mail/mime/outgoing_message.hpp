#pragma once
// The record every message the client sends or saves starts from, and the attachment and inline
// image records that travel beside it from the front end. Plain values; building them into MIME is
// mail/mime/message_builder.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::mail {

enum class Priority { High, Normal, Low };

struct InlineImageDto {
    std::string content_id;
    std::string filename;
    std::string mime_type;  // may be empty: sent as application/octet-stream
    std::vector<std::uint8_t> bytes;
};

struct AttachmentInputDto {
    std::string filename;
    std::string mime_type;  // may be empty: sent as application/octet-stream
    std::vector<std::uint8_t> bytes;
};

struct OutgoingMessage {
    std::string from;
    std::optional<std::string> from_name;
    std::vector<std::string> to;  // must not be empty
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    std::string subject;
    std::string body_text;
    std::optional<std::string> body_html;
    std::vector<InlineImageDto> inline_images;
    std::optional<std::string> read_receipt_to;
    std::optional<std::string> delivery_receipt_to;
    std::optional<Priority> priority;
    // An automatic answer (RFC 3834): "Auto-Submitted: auto-replied", so that other responders
    // do not answer it in turn.
    bool auto_replied = false;
    // A read receipt goes out as a two-part report whose body is already formatted; the builder
    // then names this boundary in a multipart/report Content-Type instead of text/plain.
    std::optional<std::string> report_boundary;
};

}  // namespace ondrel::mail

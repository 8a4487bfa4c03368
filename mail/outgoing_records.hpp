#pragma once
// Reading the attachment and inline-image records of the send commands from their JSON argument
// values: object form (keys matched exactly, unknown keys ignored) or array form in declaration
// order; `bytes` is an array of integers 0 to 255 copied straight into the record's buffer.
#include <expected>
#include <string>
#include <vector>

#include "mail/mime/outgoing_message.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

std::expected<std::vector<InlineImageDto>, std::string> read_inline_images(const serde::Json& value);
std::expected<std::vector<AttachmentInputDto>, std::string> read_attachments(const serde::Json& value);

}  // namespace ondrel::mail

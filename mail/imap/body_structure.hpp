#pragma once
// A message's BODYSTRUCTURE (RFC 3501 section 7.4.2) read into a typed tree: multiparts with
// their children, text parts, encapsulated messages and every other single part, each with its
// type, parameters, transfer encoding, size and disposition. The reading is bounded: a structure
// nested deeper than kMaxBodyDepth or holding more than kMaxBodyParts parts is reported as too
// large instead of being walked, so that one hostile message cannot stall a folder's
// synchronisation.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mail/imap/response.hpp"

namespace ondrel::mail::imap {

inline constexpr std::size_t kMaxBodyDepth = 64;
inline constexpr std::size_t kMaxBodyParts = 10'000;

using BodyParams = std::vector<std::pair<std::string, std::string>>;

struct BodyDisposition {
    std::string type;  // "attachment", "inline", ... as sent
    BodyParams params;
};

struct BodyPart {
    enum class Kind { Basic, Text, Message, Multipart };
    Kind kind = Kind::Basic;
    std::string type;     // as sent ("multipart" for a multipart)
    std::string subtype;  // as sent
    BodyParams params;    // Content-Type parameters, in order
    std::string encoding;  // Content-Transfer-Encoding as sent; empty for a multipart
    std::uint32_t size = 0;
    std::optional<BodyDisposition> disposition;
    // A multipart's children in order; an encapsulated message's own body as the one element.
    std::vector<BodyPart> children;
};

enum class BodyStructureError { Malformed, TooLarge };

std::expected<BodyPart, BodyStructureError> read_body_structure(const Value& value);

// Whether the cached message counts as having attachments: an "attachment" disposition anywhere,
// or any single part whose media type is neither text nor multipart (inline pictures count).
bool has_attachment_part(const BodyPart& root);
// The same for a structure as the server sent it: a structure too large to read counts as having
// attachments, a malformed or absent one as having none.
bool bodystructure_has_attachments(const std::optional<Value>& value);

}  // namespace ondrel::mail::imap

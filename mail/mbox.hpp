#pragma once
// The mbox files of the mail client. Writing produces mboxrd: a "From " separator line before each
// message and one more ">" on every body line that is ">"* then "From ". The cache holds decoded
// fields, not the bytes received, so each written message is rebuilt as a new UTF-8 MIME message
// (8bit) from the cached columns; its boundaries derive from the UID, so a folder exported twice
// gives the same file. Reading cuts a file into (envelope sender, message bytes) pairs as a
// stream, one message in memory at a time.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::mail {

struct MboxAttachment {
    std::string filename;
    std::string content_type;  // empty: application/octet-stream
    std::string data;

    bool operator==(const MboxAttachment&) const = default;
};

// One message to write; an empty text means "not present".
struct MboxMessage {
    std::string folder;
    std::string from;
    std::string to;
    std::string cc;
    std::string bcc;
    std::string subject;
    std::string date;  // RFC 3339, as cached
    std::string message_id;
    std::string in_reply_to;
    std::string references;
    std::string body_text;
    std::string body_html;
    std::vector<MboxAttachment> attachments;
    std::uint32_t uid = 0;

    bool operator==(const MboxMessage&) const = default;
};

// The placeholder envelope sender of a message without a usable From.
inline constexpr std::string_view kUnknownEnvelopeSender = "unknown@localhost";

inline constexpr std::string_view kNotMboxError = "arquivo nao parece ser MBOX valido (esperava 'From ' no inicio)";

std::string export_mbox(const std::vector<MboxMessage>& messages);
std::string write_mbox_entry(const MboxMessage& message);
// Unchanged when ASCII, else one "=?UTF-8?B?...?=" word, never folded.
std::string encode_header_word(std::string_view text);
// Appends `text` line by line (the piece after the last LF counts too), each ended by LF, with
// one ">" before a line that is ">"* followed by "From ".
void append_mbox_lines(std::string& out, std::string_view text);
// Removes one ">" from a line that is one or more ">" followed by "From ".
std::string_view unescape_mbox_line(std::string_view line);
// The bytes after "From " up to the next blank or the end, as UTF-8 (bad bytes replaced).
std::string read_envelope_sender(std::string_view separator_line);

struct MboxEntry {
    std::string envelope_sender;
    std::string bytes;
};

// Reads the messages of an mbox stream one by one. A message that grows beyond `max_message_bytes`
// is not kept whole: next() answers it with `too_large` set and its bytes cut off at that size.
class MboxReader {
public:
    struct Next {
        MboxEntry entry;
        bool too_large = false;
    };

    explicit MboxReader(std::istream& in, std::size_t max_message_bytes = SIZE_MAX);

    // Checks the start of the stream: true when it holds messages, false when it is empty or only
    // ASCII white space, kNotMboxError when it does not begin with "From ".
    std::expected<bool, std::string> start();
    // The next message, none at the end; a read failure of the stream is an error text.
    std::expected<std::optional<Next>, std::string> next();

private:
    std::istream& in_;
    std::size_t max_bytes_;
    std::optional<std::string> pending_separator_;
};

// Every message of an in-memory mbox text (tests and small files).
std::expected<std::vector<MboxEntry>, std::string> split_mbox(std::string_view bytes);

}  // namespace ondrel::mail

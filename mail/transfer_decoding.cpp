// Base64 here is strict (canonical padding, zero leftover bits) so that a damaged attachment is
// reported instead of silently saved with wrong bytes; quoted-printable is lenient, as mail in the
// wild breaks its rules (long lines, lower-case hex, stray bytes) while the meaning stays plain.
#include "mail/transfer_decoding.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail {

namespace {

using Kind = AttachmentDecodeError::Kind;

// The piece of a part number as an index: "+3" and "3" give 2, "0" gives 0; none for anything
// that is not an unsigned decimal number.
std::optional<std::size_t> index_of(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return n == 0 ? 0 : static_cast<std::size_t>(n - 1);
}

int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::expected<std::string, TransferDecodeError> decode_base64(std::string_view raw) {
    auto fail = [](std::string text) { return std::unexpected(TransferDecodeError(Kind::InvalidBase64, std::move(text))); };
    std::string in;
    in.reserve(raw.size());
    for (char c : raw) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') in.push_back(c);
    }
    std::size_t symbols = in.find('=');
    if (symbols == std::string::npos) symbols = in.size();
    for (std::size_t i = 0; i < symbols; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (base64_value(c) < 0) return fail(fmt::format("Invalid symbol {}, offset {}.", c, i));
    }
    // "=" may only close the text: padding with a symbol after it is itself the invalid byte.
    if (in.find_first_not_of('=', symbols) != std::string::npos) {
        return fail(fmt::format("Invalid symbol {}, offset {}.", static_cast<int>('='), symbols));
    }
    if (symbols % 4 == 1) return fail(fmt::format("Invalid input length: {}", symbols));
    const std::size_t padding = in.size() - symbols;
    if (padding != (4 - symbols % 4) % 4) return fail("Invalid padding");

    std::string out;
    out.reserve(symbols / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        bits = (bits << 6) | static_cast<std::uint32_t>(base64_value(static_cast<unsigned char>(in[i])));
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    if (held > 0 && (bits & ((1u << held) - 1)) != 0) {
        return fail(fmt::format("Invalid last symbol {}, offset {}.", static_cast<unsigned char>(in[symbols - 1]), symbols - 1));
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = text::ascii_lower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Lenient decoding: bytes outside tab, CR, LF and printable ASCII are dropped; trailing blanks of
// each line are transport padding and go; "=" at a line's end joins it with the next; an "="
// not followed by two hex digits stays as written. Hard line breaks come out as CRLF, the last
// one included (dropping it would change the decoded file).
std::string decode_quoted_printable(std::string_view raw) {
    std::string in;
    in.reserve(raw.size());
    for (char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\t' || b == '\r' || b == '\n' || (b >= 0x20 && b <= 0x7E)) in.push_back(c);
    }
    std::string out;
    out.reserve(in.size());
    std::size_t at = 0;
    while (at < in.size()) {
        std::size_t end = in.find('\n', at);
        const bool has_break = end != std::string::npos;
        if (!has_break) end = in.size();
        std::string_view line(in.data() + at, end - at);
        at = has_break ? end + 1 : in.size();
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        bool soft_break = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '=') {
                out.push_back(line[i]);
                continue;
            }
            if (i + 1 == line.size()) {
                soft_break = true;
                break;
            }
            if (i + 2 < line.size() && hex_value(line[i + 1]) >= 0 && hex_value(line[i + 2]) >= 0) {
                out.push_back(static_cast<char>(hex_value(line[i + 1]) * 16 + hex_value(line[i + 2])));
                i += 2;
                continue;
            }
            out.push_back('=');
        }
        if (has_break && !soft_break) out += "\r\n";
    }
    return out;
}

}  // namespace

std::optional<std::string> part_transfer_encoding(const imap::BodyPart& root, std::string_view part_number) {
    std::vector<std::size_t> indexes;
    std::size_t start = 0;
    for (;;) {
        const auto dot = part_number.find('.', start);
        const auto piece = part_number.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (auto index = index_of(piece)) indexes.push_back(*index);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (indexes.empty()) return std::nullopt;
    const imap::BodyPart* node = &root;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (node->kind != imap::BodyPart::Kind::Multipart) {
            // Part 1 of a message that is not multipart is its body; nothing lies below a leaf.
            if (i + 1 == indexes.size() && indexes[i] == 0) break;
            return std::nullopt;
        }
        if (indexes[i] >= node->children.size()) return std::nullopt;
        node = &node->children[indexes[i]];
    }
    if (node->kind == imap::BodyPart::Kind::Multipart) return std::string("7bit");
    return node->encoding;
}

std::expected<std::string, TransferDecodeError> decode_transfer_encoding(std::string_view raw,
                                                                         std::string_view encoding) {
    const std::string name = text::ascii_lower(text::trim(encoding));
    if (name.empty() || name == "7bit" || name == "8bit" || name == "binary") return std::string(raw);
    if (name == "base64") return decode_base64(raw);
    if (name == "quoted-printable") return decode_quoted_printable(raw);
    return std::unexpected(TransferDecodeError(Kind::UnsupportedEncoding, name));
}

}  // namespace ondrel::mail

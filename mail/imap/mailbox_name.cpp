#include "mail/imap/mailbox_name.hpp"

#include <vector>

#include "core/text/utf8.hpp"

namespace ondrel::mail::imap {

namespace {

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == ',') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> decode_mailbox_name(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        if (c != '&') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto end = encoded.find('-', i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        if (end == i + 1) {
            out.push_back('&');
            i = end;
            continue;
        }
        // Base64 to 16-bit units.
        std::vector<char16_t> units;
        std::uint32_t bits = 0;
        int bit_count = 0;
        for (std::size_t j = i + 1; j < end; ++j) {
            const int v = base64_value(encoded[j]);
            if (v < 0) return std::nullopt;
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
            bit_count += 6;
            if (bit_count >= 16) {
                bit_count -= 16;
                units.push_back(static_cast<char16_t>((bits >> bit_count) & 0xFFFF));
            }
        }
        // Leftover bits are padding and must be zero.
        if (bit_count >= 6 || (bits & ((1u << bit_count) - 1)) != 0 || units.empty()) return std::nullopt;
        for (std::size_t k = 0; k < units.size(); ++k) {
            char32_t cp = units[k];
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (k + 1 >= units.size() || units[k + 1] < 0xDC00 || units[k + 1] > 0xDFFF) return std::nullopt;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++k] - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                return std::nullopt;
            }
            text::append_utf8(out, cp);
        }
        i = end;
    }
    return out;
}

}  // namespace ondrel::mail::imap

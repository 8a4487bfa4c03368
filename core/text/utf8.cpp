#include "core/text/utf8.hpp"

#include <cstdint>

namespace ondrel::text {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;  // bytes consumed; for an ill-formed sequence, the maximal subpart
    bool valid;
};

// Decodes one sequence at the start of bytes (which must not be empty). The accepted second-byte
// ranges are those of the standard's table of well-formed byte sequences, which rule out overlong
// forms, surrogates and values above U+10FFFF at the second byte already.
Decoded decode(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {0xFFFD, i, false};
        const std::uint8_t b = at(i);
        const std::uint8_t min = i == 1 ? lo : 0x80;
        const std::uint8_t max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) return {0xFFFD, i, false};
        value = (value << 6) | (b & 0x3F);
    }
    return {value, length, true};
}

// Decodes the code point that ends at bytes.end(); the text is valid UTF-8.
Decoded decode_last(std::string_view bytes) {
    std::size_t start = bytes.size() - 1;
    while (start > 0 && (static_cast<std::uint8_t>(bytes[start]) & 0xC0) == 0x80) --start;
    return decode(bytes.substr(start));
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII are the common case in the files we read.
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decode(bytes.substr(i));
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Decoded d = decode(bytes.substr(i));
        if (d.valid) {
            out.append(bytes.substr(i, d.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i += d.length;
    }
    return out;
}

std::size_t count_code_points(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t next_code_point(std::string_view utf8, std::size_t& at) {
    const Decoded d = decode(utf8.substr(at));
    at += d.length;
    return d.valid ? d.code_point : U'\uFFFD';
}

bool is_white_space(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_start(std::string_view utf8) {
    while (!utf8.empty()) {
        const Decoded d = decode(utf8);
        if (!d.valid || !is_white_space(d.code_point)) break;
        utf8.remove_prefix(d.length);
    }
    return utf8;
}

std::string_view trim_end(std::string_view utf8) {
    while (!utf8.empty()) {
        const Decoded d = decode_last(utf8);
        if (!d.valid || !is_white_space(d.code_point)) break;
        utf8.remove_suffix(d.length);
    }
    return utf8;
}

std::string_view trim(std::string_view utf8) { return trim_end(trim_start(utf8)); }

}  // namespace ondrel::text

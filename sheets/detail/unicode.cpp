#include "sheets/detail/unicode.hpp"

#include "core/text/case_mapping.hpp"

#include <unicode/uchar.h>

namespace ondrel::sheets::detail {

char32_t next_code_point(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}


std::size_t code_point_offset(std::string_view text, std::uint64_t count) {
    std::size_t pos = 0;
    for (std::uint64_t k = 0; k < count && pos < text.size(); ++k) next_code_point(text, pos);
    return pos;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool is_alphabetic(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC) != 0; }

bool is_numeric(char32_t cp) {
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(cp));
    return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_lowercase(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_LOWERCASE) != 0; }

namespace {

template <bool Lower>
std::string map_case(std::string_view text) {
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (!Lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        return out;
    }
    return Lower ? text::to_lower(text) : text::to_upper(text);
}
}  // namespace

std::string lower_full(std::string_view text) { return map_case<true>(text); }
std::string upper_full(std::string_view text) { return map_case<false>(text); }

}  // namespace ondrel::sheets::detail

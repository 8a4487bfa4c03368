#include "core/text/quoted.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace ondrel::text {
namespace {

void append_escape(std::string& out, UChar32 c) { out += fmt::format("\\u{{{:x}}}", c); }

constexpr std::string_view kEllipsis = "…";

// The byte length of the first `max_code_points` characters (a byte that is not UTF-8 counts as
// one character), or the whole length when the text is shorter.
std::size_t prefix_bytes(std::string_view text, std::size_t max_code_points) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    for (std::size_t n = 0; n < max_code_points && i < text.size(); ++n) {
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - i, 4));
        std::int32_t used = 0;
        UChar32 code_point = 0;
        U8_NEXT(bytes + i, used, window, code_point);
        i += static_cast<std::size_t>(used);
    }
    return i;
}

bool is_bidi_control(UChar32 c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool shows_as_itself(char32_t code_point) {
    const auto c = static_cast<UChar32>(code_point);
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return c == ' ';
    default: return !u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
    }
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        case '\0': out += "\\0"; ++i; continue;
        default: break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::size_t start = i;
        UChar32 code_point = 0;
        // U8_NEXT takes 32-bit lengths, so each character is decoded within at most four bytes.
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - start, 4));
        std::int32_t used = 0;
        U8_NEXT(bytes + start, used, window, code_point);
        i = start + static_cast<std::size_t>(used);
        if (code_point < 0 || shows_as_itself(static_cast<char32_t>(code_point))) {
            out.append(text.substr(start, i - start));
        } else {
            append_escape(out, code_point);
        }
    }
    out.push_back('"');
    return out;
}

std::string quoted_excerpt(std::string_view text, std::size_t max_code_points) {
    const std::size_t kept = prefix_bytes(text, max_code_points);
    if (kept == text.size()) return quoted(text);
    std::string out = quoted(text.substr(0, kept));
    out.insert(out.size() - 1, kEllipsis);
    return out;
}

std::string bounded_message(std::string_view text, std::size_t max_code_points) {
    const std::size_t kept = prefix_bytes(text, max_code_points);
    std::string out;
    out.reserve(kept + kEllipsis.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < kept) {
        const std::size_t start = i;
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(kept - start, 4));
        std::int32_t used = 0;
        UChar32 code_point = 0;
        U8_NEXT(bytes + start, used, window, code_point);
        i = start + static_cast<std::size_t>(used);
        if (is_bidi_control(code_point)) {
            append_escape(out, code_point);
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    if (kept < text.size()) out += kEllipsis;
    return out;
}

}  // namespace ondrel::text

#include "core/text/quoted.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace ondrel::text {
namespace {

void append_escape(std::string& out, UChar32 c) { out += fmt::format("\\u{{{:x}}}", c); }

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

}  // namespace ondrel::text

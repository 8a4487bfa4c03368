#include "sheets/detail/utf8_check.hpp"

#include "core/text/utf8.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::detail {
namespace {

// Length of the well-formed sequence at `pos`, or 0.
std::size_t sequence_length(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (pos + n > s.size()) return 0;
    if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    }
    return n;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
    if (text::is_valid_utf8(bytes)) return std::nullopt;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t n = sequence_length(bytes, pos);
        if (n == 0) break;
        pos += n;
    }
    return fmt::format("sequência UTF-8 inválida a partir do byte {}", pos);
}

}  // namespace ondrel::sheets::detail

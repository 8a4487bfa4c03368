#include "serde/detail/utf8_error.hpp"

#include "serde/number_text.hpp"

#include <cstdint>

namespace ondrel::serde::detail {
namespace {

struct Step {
    std::size_t length;  // of the sequence, or of its valid prefix when bad
    bool valid;
    bool truncated;  // the text ended inside the sequence
};

// The second-byte ranges of the standard's table of well-formed sequences rule out overlong forms,
// surrogates and values above U+10FFFF.
Step step(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return {1, true, false};
    std::size_t length = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {1, false, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {i, false, true};
        const std::uint8_t b = at(i);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {i, false, false};
    }
    return {length, true, false};
}

}  // namespace

Utf8Fault find_utf8_fault(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Step s = step(bytes.substr(i));
        if (!s.valid) return {i, s.truncated ? 0 : s.length};
        i += s.length;
    }
    return {i, 0};
}

std::string describe_utf8_fault(const Utf8Fault& fault) {
    std::string out;
    if (fault.error_length == 0) {
        out = "incomplete utf-8 byte sequence from index ";
    } else {
        out = "invalid utf-8 sequence of ";
        append_u64(out, fault.error_length);
        out += " bytes from index ";
    }
    append_u64(out, fault.valid_up_to);
    return out;
}

std::size_t utf8_sequence_length(std::string_view bytes) {
    const Step s = step(bytes);
    return s.valid ? s.length : 0;
}

}  // namespace ondrel::serde::detail

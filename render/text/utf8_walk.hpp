#pragma once
// Stepping through UTF-8 text one code point at a time. Render input is valid UTF-8; a byte
// that does not start a well-formed sequence is read as U+FFFD of length 1, so walking never
// stalls or overruns.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondrel::render {

struct CodePoint {
    char32_t value = 0;
    std::uint8_t length = 1;  // bytes in the text
};

CodePoint decode_utf8_at(std::string_view text, std::size_t offset);

// UTF-16 code units of a code point: 2 above U+FFFF, else 1.
inline std::uint32_t utf16_length(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace ondrel::render

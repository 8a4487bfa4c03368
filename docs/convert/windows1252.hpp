#pragma once
// The WHATWG windows-1252 encoding: bytes 0x80 to 0x9F carry the euro sign, curly quotes, dashes
// and a few letters; five of them (0x81, 0x8D, 0x8F, 0x90, 0x9D) and every other byte map to the
// code point of the same value.
#include <optional>

namespace ondrel::docs::convert {

char32_t windows1252_to_unicode(unsigned char byte);
// The byte that encodes `c`, or nothing when windows-1252 has no byte for it.
std::optional<unsigned char> unicode_to_windows1252(char32_t c);

}  // namespace ondrel::docs::convert

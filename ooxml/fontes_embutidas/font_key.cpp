// Font keys: two 64-bit FNV-1a hashes of name, style and bytes. The two initial states differ from
// each other (and from the standard basis) so that the halves are independent; they are fixed for
// good, because a changed constant would change the key of every font the product ever saved.
#include "ooxml/fontes_embutidas/font_key.hpp"

#include <algorithm>

namespace ondrel::ooxml {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
constexpr std::uint64_t kFirstState = 0x6F6E6472656C4B31ull;   // "ondrelK1"
constexpr std::uint64_t kSecondState = 0x666F6E74654B6579ull;  // "fonteKey"

struct TwoHashes {
    std::uint64_t first = kFirstState;
    std::uint64_t second = kSecondState;
    void add(std::uint8_t byte) {
        first = (first ^ byte) * kFnvPrime;
        second = (second ^ byte) * kFnvPrime;
    }
    void add(std::span<const std::uint8_t> bytes) {
        for (const auto b : bytes) add(b);
    }
    void add(std::string_view text) {
        for (const char c : text) add(std::uint8_t(c));
    }
};

}  // namespace

FontKey derive_font_key(std::string_view name, std::string_view style, std::span<const std::uint8_t> font) {
    TwoHashes h;
    h.add(name);
    h.add(std::uint8_t{0});
    h.add(style);
    h.add(std::uint8_t{0});
    h.add(font);

    FontKey key;
    for (int i = 0; i < 8; ++i) {
        key.bytes[std::size_t(i)] = std::uint8_t(h.first >> (56 - 8 * i));
        key.bytes[std::size_t(i) + 8] = std::uint8_t(h.second >> (56 - 8 * i));
    }
    constexpr std::string_view digits = "0123456789ABCDEF";
    key.guid = "{";
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) key.guid += '-';
        key.guid += digits[key.bytes[i] >> 4];
        key.guid += digits[key.bytes[i] & 0xF];
    }
    key.guid += '}';
    return key;
}

std::vector<std::uint8_t> obfuscate_embedded_font(std::span<const std::uint8_t> font,
                                                  const std::array<std::uint8_t, 16>& key) {
    std::vector<std::uint8_t> out(font.begin(), font.end());
    const std::size_t n = std::min<std::size_t>(32, out.size());
    for (std::size_t i = 0; i < n; ++i) out[i] ^= key[15 - i % 16];
    return out;
}

}  // namespace ondrel::ooxml

#pragma once
// The key of an embedded font part and the package obfuscation applied with it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::ooxml {

struct FontKey {
    std::array<std::uint8_t, 16> bytes{};
    std::string guid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", uppercase, digits in byte order
};

// Deterministic: the same name, style word ("regular", "bold", "italic", "bolditalic") and bytes
// give the same key in every run, so saving an unchanged document twice writes the same package.
FontKey derive_font_key(std::string_view name, std::string_view style, std::span<const std::uint8_t> font);

// XORs the first 32 bytes with the key taken from its last byte backwards; its own inverse.
std::vector<std::uint8_t> obfuscate_embedded_font(std::span<const std::uint8_t> font,
                                                  const std::array<std::uint8_t, 16>& key);

}  // namespace ondrel::ooxml

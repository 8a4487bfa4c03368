#pragma once
// Embedded OpenType: the wrapper presentations store their fonts in, the font's names it carries,
// and the reading of every form an embedded font part comes in (plain font, EOT, key-obfuscated).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ondrel::ooxml {

// Name ID to text (UTF-8) from the first Unicode record of each ID (platform 0, or 3 with
// encoding 1 or 10); unpaired surrogates become U+FFFD. Empty when nothing usable is found.
std::map<std::uint16_t, std::string> read_name_table(std::span<const std::uint8_t> font);

// An uncompressed, unencrypted EOT (version 0x00020001) around the unchanged font bytes; none for
// data that is not a plain font with a "head" table.
std::optional<std::vector<std::uint8_t>> build_eot(std::span<const std::uint8_t> font);

// Plain font bytes from an embedded font part: a plain font or collection as it is, an
// uncompressed EOT's font data, or a part obfuscated with `key`. None otherwise (compressed EOTs
// included).
std::optional<std::vector<std::uint8_t>> decode_embedded_font(
    std::span<const std::uint8_t> part, const std::optional<std::array<std::uint8_t, 16>>& key);

}  // namespace ondrel::ooxml

#include "render/resources.hpp"

#include <bit>
#include <functional>

#include "core/text/ascii.hpp"

namespace ondrel::render {
namespace {

std::uint32_t next_index(std::size_t size) { return static_cast<std::uint32_t>(size); }

std::uint32_t packed(Rgba c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

}  // namespace

std::uint32_t intern_font(UsedFonts& fonts, std::string_view family, bool bold, bool italic) {
    // The font list folds A to Z in family names, so "Carlito" and "carlito" reach one face: a
    // second entry would make a second font resource and a second set of glyphs for it.
    for (const UsedFont& font : fonts.entries) {
        if (text::equals_ignoring_ascii_case(font.family, family) && font.bold == bold &&
            font.italic == italic) {
            return font.index;
        }
    }
    const std::uint32_t index = next_index(fonts.entries.size());
    fonts.entries.push_back({std::string(family), bold, italic, index});
    return index;
}

std::uint32_t ColorTable::intern(Rgba color) {
    const auto [it, inserted] = index_.try_emplace(packed(color), next_index(colors_.size()));
    if (inserted) colors_.push_back(color);
    return it->second;
}

std::uint32_t TextStyleTable::intern(std::string_view name, double size, bool flag1, bool flag2,
                                     Rgba color, bool flag3) {
    const std::uint64_t size_bits = std::bit_cast<std::uint64_t>(size);
    std::uint64_t hash = std::hash<std::string_view>{}(name);
    for (const std::uint64_t part :
         {size_bits, std::uint64_t{packed(color)},
          std::uint64_t{flag1} | (std::uint64_t{flag2} << 1) | (std::uint64_t{flag3} << 2)}) {
        hash = (hash ^ part) * 0x100000001B3ull;
    }
    const auto [first, last] = index_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const TextStyle& style = styles_[it->second];
        if (style.name == name && std::bit_cast<std::uint64_t>(style.size) == size_bits &&
            style.color == color && style.flag1 == flag1 && style.flag2 == flag2 &&
            style.flag3 == flag3) {
            return style.index;
        }
    }
    const std::uint32_t index = next_index(styles_.size());
    styles_.push_back({std::string(name), size, index, color, flag1, flag2, flag3});
    index_.emplace(hash, index);
    return index;
}

std::uint32_t intern_image(ImageTable& table, std::string_view key,
                           std::span<const std::uint8_t> bytes) {
    for (const ImageEntry& entry : table.entries) {
        if (entry.key == key) return entry.index;
    }
    const std::uint32_t index = next_index(table.entries.size());
    table.entries.push_back({std::string(key), {bytes.begin(), bytes.end()}, index});
    return index;
}

}  // namespace ondrel::render

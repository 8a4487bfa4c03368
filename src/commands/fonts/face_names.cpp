#include "src/commands/fonts/face_names.hpp"

#include <unicode/unistr.h>

#include <iterator>
#include <optional>

#include "src/commands/fonts/sfnt_bytes.hpp"

namespace ondrel::app::fonts {
namespace {

constexpr std::uint32_t name_tag = 0x6E616D65;  // "name"

// Offset of the face's table directory, or nothing.
std::optional<std::size_t> directory_of(std::span<const std::uint8_t> file, std::uint32_t face_index) {
    if (file.size() < 12) return std::nullopt;
    if (sfnt_u32(file, 0) != 0x74746366 /* ttcf */) {
        if (face_index != 0) return std::nullopt;
        return 0;
    }
    if (face_index >= sfnt_u32(file, 8) || 12 + 4 * std::uint64_t{face_index} + 4 > file.size()) return std::nullopt;
    return sfnt_u32(file, 12 + 4 * std::size_t{face_index});
}

std::string utf16be_text(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(static_cast<char16_t>(sfnt_u16(bytes, i)));
    std::string out;
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
    return out;
}

}  // namespace

std::vector<std::string> face_full_names(std::span<const std::uint8_t> file, std::uint32_t face_index) {
    const auto directory = directory_of(file, face_index);
    if (!directory || *directory + 12 > file.size()) return {};
    const std::size_t tables = sfnt_u16(file, *directory + 4);
    if (*directory + 12 + 16 * tables > file.size()) return {};
    std::span<const std::uint8_t> table;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = *directory + 12 + 16 * i;
        if (sfnt_u32(file, record) != name_tag) continue;
        const std::uint64_t offset = sfnt_u32(file, record + 8), length = sfnt_u32(file, record + 12);
        if (offset + length > file.size()) return {};
        table = file.subspan(offset, length);
        break;
    }
    if (table.size() < 6) return {};
    const std::size_t count = sfnt_u16(table, 2);
    const std::size_t strings = sfnt_u16(table, 4);
    if (6 + 12 * count > table.size()) return {};
    std::vector<std::string> english, others;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = 6 + 12 * i;
        const std::uint16_t platform = sfnt_u16(table, r), encoding = sfnt_u16(table, r + 2);
        const std::uint16_t language = sfnt_u16(table, r + 4), name_id = sfnt_u16(table, r + 6);
        const std::size_t length = sfnt_u16(table, r + 8), offset = strings + sfnt_u16(table, r + 10);
        if (name_id != 4 || offset + length > table.size()) continue;
        const bool windows = platform == 3 && (encoding == 0 || encoding == 1);
        if (platform != 0 && !windows) continue;
        std::string text = utf16be_text(table.subspan(offset, length));
        (windows && language == 0x0409 ? english : others).push_back(std::move(text));
    }
    english.insert(english.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return english;
}

}  // namespace ondrel::app::fonts

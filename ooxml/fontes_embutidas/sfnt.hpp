#pragma once
// The table directory of TrueType and OpenType fonts: reading it, assembling a font file from
// tables, and taking one face out of a font or a TrueType collection. Pure functions over bytes:
// malformed data gives none, never a read outside the bytes given.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ondrel::ooxml {

using FontTag = std::array<std::uint8_t, 4>;

// "head", "OS/2"...: the four bytes of a tag as stored.
constexpr FontTag font_tag(std::string_view four) {
    return {std::uint8_t(four[0]), std::uint8_t(four[1]), std::uint8_t(four[2]), std::uint8_t(four[3])};
}

struct FontTableRecord {
    FontTag tag{};
    std::uint64_t offset = 0;  // from the start of the whole data, also inside a collection
    std::uint64_t length = 0;  // unpadded
    bool operator==(const FontTableRecord&) const = default;
};

struct FontTable {
    FontTag tag{};
    std::vector<std::uint8_t> bytes;
};

// The records of the directory at `position`, in file order. A record that lies outside the data,
// or names a table ending past it, makes the whole directory none.
std::optional<std::vector<FontTableRecord>> parse_table_directory(std::span<const std::uint8_t> data,
                                                                  std::uint64_t position);

// The bytes of the first table with that tag (a view into data).
std::optional<std::span<const std::uint8_t>> find_font_table(std::span<const std::uint8_t> data,
                                                             std::span<const FontTableRecord> directory,
                                                             FontTag tag);

// At least 4 bytes starting with 00 01 00 00, "true" or "OTTO" (a collection, "ttcf", is not).
bool is_sfnt_font(std::span<const std::uint8_t> data);

// A complete font file: tables sorted by tag (stable), each on a 4-byte boundary, checksums and the
// head table's checkSumAdjustment computed. None when the tables cannot be described by the format's
// 16-bit table count and 32-bit offsets.
std::optional<std::vector<std::uint8_t>> build_sfnt(std::uint32_t version, std::vector<FontTable> tables);

// A standalone font for one face: face `index` of a collection, rebuilt with offsets of its own,
// or a copy of a plain font for index 0.
std::optional<std::vector<std::uint8_t>> extract_font_face(std::span<const std::uint8_t> data, std::uint32_t index);

}  // namespace ondrel::ooxml

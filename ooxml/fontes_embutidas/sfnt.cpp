// Table directories and font assembly. The directory is validated record by record before any
// table is read; assembly writes the layout the OpenType format fixes (sorted records, 4-byte
// aligned tables, checksums, the head adjustment) so that every reader accepts the result.
#include "ooxml/fontes_embutidas/sfnt.hpp"

#include <algorithm>
#include <bit>

#include "ooxml/fontes_embutidas/font_bytes.hpp"

namespace ondrel::ooxml {

using detail::be16;
using detail::be32;
using detail::be32_at;
using detail::holds;
using detail::put_be16;
using detail::put_be32;

namespace {

constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;

std::uint32_t tag_value(const FontTag& tag) {
    return std::uint32_t(tag[0]) << 24 | std::uint32_t(tag[1]) << 16 | std::uint32_t(tag[2]) << 8 | tag[3];
}

// Sum of big-endian 32-bit words, a final partial word padded with zeros.
std::uint32_t word_sum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) sum += be32_at(bytes, i);
    std::uint32_t last = 0;
    for (std::size_t k = 0; i + k < bytes.size(); ++k) last |= std::uint32_t(bytes[i + k]) << (24 - 8 * k);
    return sum + last;
}

bool starts_with(std::span<const std::uint8_t> data, std::string_view magic) {
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin(),
                                                     [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

}  // namespace

std::optional<std::vector<FontTableRecord>> parse_table_directory(std::span<const std::uint8_t> data,
                                                                  std::uint64_t position) {
    if (position > UINT64_MAX - 12) return std::nullopt;
    const auto count = be16(data, position + 4);
    if (!count) return std::nullopt;
    std::vector<FontTableRecord> records;
    records.reserve(*count);
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t at = position + 12 + 16 * i;
        if (!holds(data, at, 16)) return std::nullopt;
        FontTableRecord r;
        std::copy_n(data.begin() + std::ptrdiff_t(at), 4, r.tag.begin());
        r.offset = be32_at(data, std::size_t(at + 8));
        r.length = be32_at(data, std::size_t(at + 12));
        if (!holds(data, r.offset, r.length)) return std::nullopt;
        records.push_back(r);
    }
    return records;
}

std::optional<std::span<const std::uint8_t>> find_font_table(std::span<const std::uint8_t> data,
                                                             std::span<const FontTableRecord> directory,
                                                             FontTag tag) {
    for (const auto& r : directory) {
        if (r.tag != tag) continue;
        // Records normally come from parse_table_directory over the same data; checked anyway.
        if (!holds(data, r.offset, r.length)) return std::nullopt;
        return data.subspan(std::size_t(r.offset), std::size_t(r.length));
    }
    return std::nullopt;
}

bool is_sfnt_font(std::span<const std::uint8_t> data) {
    return starts_with(data, std::string_view("\0\1\0\0", 4)) || starts_with(data, "true") ||
           starts_with(data, "OTTO");
}

std::optional<std::vector<std::uint8_t>> build_sfnt(std::uint32_t version, std::vector<FontTable> tables) {
    if (tables.size() > 0xFFFF) return std::nullopt;
    std::stable_sort(tables.begin(), tables.end(),
                     [](const FontTable& a, const FontTable& b) { return tag_value(a.tag) < tag_value(b.tag); });

    const std::uint64_t header = 12 + 16 * std::uint64_t(tables.size());
    std::uint64_t total = header;
    for (const auto& t : tables) total += (std::uint64_t(t.bytes.size()) + 3) / 4 * 4;
    // Offsets and lengths are 32-bit fields: a larger file could not say where its tables are.
    if (total > UINT32_MAX) return std::nullopt;

    const FontTag head = font_tag("head");
    for (auto& t : tables) {
        if (t.tag == head && t.bytes.size() >= 12) std::fill_n(t.bytes.begin() + 8, 4, 0);
    }

    const auto count = std::uint16_t(tables.size());
    const std::uint16_t power = count == 0 ? 0 : std::bit_floor(count);
    const auto search_range = std::uint16_t(16 * power);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(total));
    put_be32(out, version);
    put_be16(out, count);
    put_be16(out, search_range);
    put_be16(out, std::uint16_t(power == 0 ? 0 : std::bit_width(power) - 1));
    put_be16(out, std::uint16_t(16 * count - search_range));

    std::uint64_t offset = header;
    for (const auto& t : tables) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        put_be32(out, word_sum(t.bytes));
        put_be32(out, std::uint32_t(offset));
        put_be32(out, std::uint32_t(t.bytes.size()));
        offset += (t.bytes.size() + 3) / 4 * 4;
    }
    std::size_t head_at = 0;
    bool adjust = false;
    for (const auto& t : tables) {
        if (!adjust && t.tag == head && t.bytes.size() >= 12) {
            adjust = true;
            head_at = out.size();
        }
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    if (adjust) {
        const std::uint32_t value = kChecksumMagic - word_sum(out);
        for (int k = 0; k < 4; ++k) out[head_at + 8 + std::size_t(k)] = std::uint8_t(value >> (24 - 8 * k));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> extract_font_face(std::span<const std::uint8_t> data, std::uint32_t index) {
    if (!starts_with(data, "ttcf")) {
        if (index != 0 || !is_sfnt_font(data)) return std::nullopt;
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }
    const auto faces = be32(data, 8);
    if (!faces || index >= *faces) return std::nullopt;
    const auto face_offset = be32(data, 12 + 4 * std::uint64_t(index));
    if (!face_offset) return std::nullopt;
    const auto version = be32(data, *face_offset);
    if (!version) return std::nullopt;
    const auto directory = parse_table_directory(data, *face_offset);
    if (!directory) return std::nullopt;
    std::vector<FontTable> tables;
    tables.reserve(directory->size());
    for (const auto& r : *directory) {
        const auto begin = data.begin() + std::ptrdiff_t(r.offset);
        tables.push_back({r.tag, std::vector<std::uint8_t>(begin, begin + std::ptrdiff_t(r.length))});
    }
    return build_sfnt(*version, std::move(tables));
}

}  // namespace ondrel::ooxml

#pragma once
// Small fonts built in the tests: a "name" table of given records, an "OS/2" with a given fsType,
// a "head", and collections of such fonts. Big-endian readers for the checks.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ooxml/fontes_embutidas/sfnt.hpp"

namespace ondrel::ooxml::test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t be16_of(const Bytes& b, std::size_t at) { return std::uint32_t(b.at(at) << 8 | b.at(at + 1)); }
inline std::uint32_t be32_of(const Bytes& b, std::size_t at) { return be16_of(b, at) << 16 | be16_of(b, at + 2); }
inline std::uint32_t le32_of(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 3)) << 24;
}

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

inline std::uint32_t word_sum(const Bytes& b) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        std::uint32_t w = 0;
        for (std::size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < b.size() ? b[i + k] : 0);
        sum += w;
    }
    return sum;
}

struct NameRecord {
    std::uint16_t platform, encoding, name_id;
    std::u16string text;
};

inline Bytes name_table(const std::vector<NameRecord>& records) {
    Bytes table, storage;
    put16(table, 0);
    put16(table, std::uint32_t(records.size()));
    put16(table, std::uint32_t(6 + 12 * records.size()));
    for (const auto& r : records) {
        put16(table, r.platform);
        put16(table, r.encoding);
        put16(table, 0x409);
        put16(table, r.name_id);
        put16(table, std::uint32_t(2 * r.text.size()));
        put16(table, std::uint32_t(storage.size()));
        for (const char16_t u : r.text) put16(storage, u);
    }
    table.insert(table.end(), storage.begin(), storage.end());
    return table;
}

// An "OS/2" table of version 4 (96 bytes) with the fields the embedding code reads set apart.
inline Bytes os2_table(std::uint16_t fs_type, std::uint16_t weight = 700, bool italic = true) {
    Bytes os2(96, 0);
    os2[4] = std::uint8_t(weight >> 8);
    os2[5] = std::uint8_t(weight);
    os2[8] = std::uint8_t(fs_type >> 8);
    os2[9] = std::uint8_t(fs_type);
    for (std::size_t i = 0; i < 10; ++i) os2[32 + i] = std::uint8_t(i + 1);                  // PANOSE
    for (std::size_t i = 0; i < 16; ++i) os2[42 + i] = std::uint8_t(0x40 + i);              // Unicode ranges
    for (std::size_t i = 0; i < 8; ++i) os2[78 + i] = std::uint8_t(0x80 + i);               // code pages
    os2[63] = italic ? 0x01 : 0x40;                                                          // fsSelection
    return os2;
}

inline Bytes tiny_font(const std::u16string& family, std::uint16_t fs_type) {
    Bytes head(54, 0);
    head[12] = 0x5F;  // magicNumber 0x5F0F3CF5
    head[13] = 0x0F;
    head[14] = 0x3C;
    head[15] = 0xF5;
    return *build_sfnt(0x00010000, {{font_tag("name"), name_table({{3, 1, 1, family}, {3, 1, 2, u"Regular"}})},
                                    {font_tag("OS/2"), os2_table(fs_type)},
                                    {font_tag("head"), head}});
}
inline Bytes tiny_font(const char* family, std::uint16_t fs_type) {
    return tiny_font(std::u16string(family, family + std::char_traits<char>::length(family)), fs_type);
}

// A TrueType collection of the given plain fonts: every face's directory and tables copied, with
// offsets from the start of the collection.
inline Bytes collection_of(const std::vector<Bytes>& fonts) {
    Bytes out{'t', 't', 'c', 'f', 0, 1, 0, 0};
    put32(out, std::uint32_t(fonts.size()));
    const std::size_t offsets_at = out.size();
    out.resize(out.size() + 4 * fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const Bytes& font = fonts[f];
        const std::size_t face = out.size();
        for (int k = 0; k < 4; ++k) out[offsets_at + 4 * f + std::size_t(k)] = std::uint8_t(face >> (24 - 8 * k));
        const std::size_t count = be16_of(font, 4);
        const std::size_t directory = 12 + 16 * count;
        out.insert(out.end(), font.begin(), font.begin() + std::ptrdiff_t(directory));
        // Tables follow the directory; shift each record's offset by where they now start.
        const std::size_t tables_at = out.size();
        out.insert(out.end(), font.begin() + std::ptrdiff_t(directory), font.end());
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = face + 12 + 16 * i + 8;
            const std::uint32_t moved = be32_of(out, record) - std::uint32_t(directory) + std::uint32_t(tables_at);
            for (int k = 0; k < 4; ++k) out[record + std::size_t(k)] = std::uint8_t(moved >> (24 - 8 * k));
        }
    }
    return out;
}

// The code points of a UTF-8 text (the tests' own texts, valid UTF-8).
inline std::set<char32_t> chars_of(const std::string& utf8) {
    std::set<char32_t> chars;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = std::uint8_t(utf8[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) c = c << 6 | (std::uint8_t(utf8[i + k]) & 0x3F);
        chars.insert(c);
        i += len;
    }
    return chars;
}

}  // namespace ondrel::ooxml::test

// Embedded OpenType wrapping and the reading of embedded font parts, over fonts built in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ooxml/fontes_embutidas/eot.hpp"
#include "ooxml/fontes_embutidas/font_key.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"
#include "ooxml/tests/font_fixture.hpp"

namespace ondrel::ooxml {
namespace {

using test::Bytes;
using test::le32_of;

std::uint32_t le16_of(const Bytes& b, std::size_t at) { return std::uint32_t(b.at(at) | b.at(at + 1) << 8); }

// The four names of an EOT header, from Padding1 at offset 80, as UTF-16 code units.
std::vector<std::u16string> eot_names(const Bytes& eot) {
    std::vector<std::u16string> names;
    std::size_t at = 80;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(le16_of(eot, at), 0u) << "padding before name " << i;
        const std::size_t size = le16_of(eot, at + 2);
        std::u16string text;
        for (std::size_t k = 0; k < size; k += 2) text += char16_t(le16_of(eot, at + 4 + k));
        names.push_back(text);
        at += 4 + size;
    }
    EXPECT_EQ(le16_of(eot, at), 0u);      // Padding5
    EXPECT_EQ(le16_of(eot, at + 2), 0u);  // RootStringSize
    return names;
}

TEST(FontNames, UnicodeRecordsFirstWins) {
    const Bytes table = test::name_table({
        {1, 0, 1, u"Mac only"},        // platform 1: never used
        {3, 0, 2, u"Symbol"},          // platform 3 encoding 0: not Unicode
        {0, 3, 1, u"Família"},         // platform 0 first: wins over the platform 3 record below
        {3, 1, 1, u"Familia"},
        {3, 10, 4, u"Cheio \U0001D11E"},
        {3, 1, 5, std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00)},
    });
    const Bytes font = *build_sfnt(0x00010000, {{font_tag("name"), table}});
    const auto names = read_name_table(font);
    EXPECT_EQ(names, (std::map<std::uint16_t, std::string>{
                         {1, "Família"}, {4, "Cheio \U0001D11E"}, {5, "a\uFFFDb\uFFFD"}}));

    // A string running past the table is skipped; so is a record cut off by the table's end.
    Bytes cut = table;
    cut.resize(cut.size() - 1);
    const auto cut_names = read_name_table(*build_sfnt(0x00010000, {{font_tag("name"), cut}}));
    EXPECT_EQ(cut_names.count(5), 0u);
    EXPECT_EQ(cut_names.at(1), "Família");

    for (const Bytes& empty : {Bytes{1, 2, 3}, *build_sfnt(0x00010000, {{font_tag("name"), Bytes(5, 0)}}),
                               *build_sfnt(0x00010000, {{font_tag("head"), Bytes(54, 0)}})}) {
        EXPECT_TRUE(read_name_table(empty).empty());
    }
}

TEST(EmbeddedOpenType, HeaderFromTheFontTables) {
    const Bytes font = test::tiny_font(u"Fam\U00010437", 0x0008);  // a family name outside the BMP
    const Bytes eot = *build_eot(font);
    EXPECT_EQ(le32_of(eot, 0), eot.size());
    EXPECT_EQ(le32_of(eot, 4), font.size());
    EXPECT_EQ(le32_of(eot, 8), 0x00020001u);
    EXPECT_EQ(le32_of(eot, 12), 0u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(eot[16 + i], i + 1) << "PANOSE " << i;
    EXPECT_EQ(eot[26], 1);                         // Charset
    EXPECT_EQ(eot[27], 1);                         // Italic
    EXPECT_EQ(le32_of(eot, 28), 700u);             // Weight
    EXPECT_EQ(le16_of(eot, 32), 0x0008u);          // fsType
    EXPECT_EQ(le16_of(eot, 34), 0x504Cu);          // MagicNumber
    EXPECT_EQ(le32_of(eot, 36), 0x40414243u);      // UnicodeRange1, read big-endian in the font
    EXPECT_EQ(le32_of(eot, 48), 0x4C4D4E4Fu);      // UnicodeRange4
    EXPECT_EQ(le32_of(eot, 52), 0x80818283u);      // CodePageRange1
    EXPECT_EQ(le32_of(eot, 56), 0x84858687u);      // CodePageRange2
    const auto directory = *parse_table_directory(font, 0);
    const auto head = *find_font_table(font, directory, font_tag("head"));
    EXPECT_EQ(le32_of(eot, 60), std::uint32_t(head[8] << 24 | head[9] << 16 | head[10] << 8 | head[11]));
    for (std::size_t i = 64; i < 80; ++i) EXPECT_EQ(eot[i], 0) << i;  // Reserved1 to 4

    const auto names = eot_names(eot);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Fam\U00010437", u"Regular", u"", u""}));
    EXPECT_EQ(le16_of(eot, 82), 2u * 5);  // "Fam" and a surrogate pair
    EXPECT_TRUE(std::equal(font.begin(), font.end(), eot.end() - std::ptrdiff_t(font.size())));
    EXPECT_EQ(decode_embedded_font(eot, std::nullopt), font);
}

TEST(EmbeddedOpenType, FontWithoutOs2) {
    Bytes head(54, 0);
    head[11] = 0x42;
    const Bytes font = *build_sfnt(0x00010000, {{font_tag("head"), head}});
    const Bytes eot = *build_eot(font);
    for (std::size_t i = 16; i < 26; ++i) EXPECT_EQ(eot[i], 0) << i;
    EXPECT_EQ(eot[27], 0);
    EXPECT_EQ(le32_of(eot, 28), 400u);
    EXPECT_EQ(le16_of(eot, 32), 0u);
    for (std::size_t at = 36; at < 60; at += 4) EXPECT_EQ(le32_of(eot, at), 0u) << at;
    EXPECT_EQ(eot_names(eot), std::vector<std::u16string>(4));

    const Bytes no_head = *build_sfnt(0x00010000, {{font_tag("OS/2"), test::os2_table(0)}});
    for (const Bytes& refused : {no_head, test::collection_of({font}), Bytes{0, 1, 0, 0, 0}}) {
        EXPECT_FALSE(build_eot(refused).has_value());
    }
}

TEST(EmbeddedOpenType, PartsOfEveryForm) {
    const Bytes font = test::tiny_font("Parte", 0);
    const Bytes eot = *build_eot(font);
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < 16; ++i) key[i] = std::uint8_t(0xC0 + 3 * i);
    std::array<std::uint8_t, 16> other = key;
    other[15] ^= 1;  // the key byte applied to the font's first byte

    Bytes xored = eot;
    xored[15] = 0x10;
    for (std::size_t i = eot.size() - font.size(); i < eot.size(); ++i) xored[i] ^= 0x50;
    Bytes compressed = eot;
    compressed[12] = 0x04;
    Bytes wrong_magic = eot;
    wrong_magic[34] = 0;
    Bytes data_above_size = eot;
    data_above_size[4] = std::uint8_t(eot[0] + 1);
    data_above_size[5] = eot[1];
    data_above_size[6] = eot[2];
    Bytes size_above_part = eot;
    size_above_part[0] = std::uint8_t(eot[0] + 1);
    Bytes old_version = eot;
    old_version[8] = 0;
    old_version[9] = 0;
    old_version[10] = 1;
    old_version[11] = 0;
    const Bytes collection = test::collection_of({font, font});
    const Bytes obfuscated = obfuscate_embedded_font(font, key);
    const Bytes obfuscated_eot = obfuscate_embedded_font(compressed, key);

    struct Case {
        const char* what;
        Bytes part;
        std::optional<std::array<std::uint8_t, 16>> key;
        std::optional<Bytes> expected;
    };
    const std::vector<Case> cases{
        {"plain font", font, std::nullopt, font},
        {"collection unchanged", collection, std::nullopt, collection},
        {"EOT", eot, std::nullopt, font},
        {"EOT of version 1.0", old_version, std::nullopt, font},
        {"XOR flag", xored, std::nullopt, font},
        {"compressed", compressed, std::nullopt, std::nullopt},
        {"compressed, with a key that does not fit", compressed, key, std::nullopt},
        {"wrong magic", wrong_magic, std::nullopt, std::nullopt},
        {"font data above EOTSize", data_above_size, std::nullopt, std::nullopt},
        {"EOTSize above the part", size_above_part, std::nullopt, std::nullopt},
        {"obfuscated, with its key", obfuscated, key, font},
        {"obfuscated, without a key", obfuscated, std::nullopt, std::nullopt},
        {"obfuscated, another key", obfuscated, other, std::nullopt},
        {"obfuscated part of a compressed EOT", obfuscated_eot, key, std::nullopt},
        {"empty", Bytes{}, key, std::nullopt},
        {"short", Bytes{'O', 'T'}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_embedded_font(c.part, c.key), c.expected);
    }
}

}  // namespace
}  // namespace ondrel::ooxml

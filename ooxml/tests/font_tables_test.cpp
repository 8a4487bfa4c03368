// Table directories, font assembly, faces of collections, embedding permission, font keys and the
// package obfuscation, over small fonts built in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ooxml/fontes_embutidas/font_key.hpp"
#include "ooxml/fontes_embutidas/permission.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"
#include "ooxml/tests/font_fixture.hpp"

namespace ondrel::ooxml {
namespace {

using test::Bytes;
using test::be32_of;

TEST(FontTableDirectory, RecordsAndBounds) {
    const Bytes font = *build_sfnt(0x00010000, {{font_tag("cmap"), Bytes(6, 1)}, {font_tag("glyf"), Bytes(9, 2)}});
    const auto directory = parse_table_directory(font, 0);
    ASSERT_TRUE(directory.has_value());
    ASSERT_EQ(directory->size(), 2u);
    EXPECT_EQ((*directory)[0], (FontTableRecord{font_tag("cmap"), 44, 6}));
    EXPECT_EQ((*directory)[1], (FontTableRecord{font_tag("glyf"), 52, 9}));
    EXPECT_EQ(find_font_table(font, *directory, font_tag("glyf"))->size(), 9u);
    EXPECT_FALSE(find_font_table(font, *directory, font_tag("head")).has_value());

    // The last table ends at 61; the file is padded to 64. A length reaching 65 is one past the data.
    Bytes past = font;
    past[12 + 16 + 12 + 3] = std::uint8_t(64 - 52 + 1);
    EXPECT_FALSE(parse_table_directory(past, 0).has_value());
    past[12 + 16 + 12 + 3] = std::uint8_t(64 - 52);
    EXPECT_TRUE(parse_table_directory(past, 0).has_value());

    struct Case {
        const char* what;
        Bytes data;
        std::uint64_t position;
    };
    const std::vector<Case> broken{
        {"count cut in half", Bytes{0, 1, 0, 0, 0}, 0},
        {"records cut short", Bytes(font.begin(), font.begin() + 40), 0},
        {"position past the end", font, font.size()},
        {"position near 2^64", font, UINT64_MAX - 3},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parse_table_directory(c.data, c.position).has_value());
    }
    EXPECT_EQ(parse_table_directory(Bytes{0, 1, 0, 0, 0, 0}, 0)->size(), 0u);
}

TEST(FontTableDirectory, DuplicateTagsKeepTheFirst) {
    const Bytes font = *build_sfnt(0x00010000, {{font_tag("name"), Bytes(4, 7)}, {font_tag("name"), Bytes(8, 9)}});
    const auto directory = parse_table_directory(font, 0);
    ASSERT_EQ(directory->size(), 2u);
    EXPECT_EQ(find_font_table(font, *directory, font_tag("name"))->size(), 4u);
}

TEST(FontAssembly, OrderAlignmentAndChecksums) {
    Bytes head(54, 0x11);
    const Bytes font = *build_sfnt(
        0x00010000, {{font_tag("name"), Bytes(5, 0xAA)}, {font_tag("OS/2"), Bytes(7, 0xBB)}, {font_tag("head"), head}});
    const auto directory = *parse_table_directory(font, 0);
    ASSERT_EQ(directory.size(), 3u);
    EXPECT_EQ(directory[0].tag, font_tag("OS/2"));
    EXPECT_EQ(directory[1].tag, font_tag("head"));
    EXPECT_EQ(directory[2].tag, font_tag("name"));
    for (const auto& r : directory) {
        EXPECT_EQ(r.offset % 4, 0u);
        // Each record's checksum is the word sum of its table as written (adjustment zeroed).
        Bytes table(font.begin() + std::ptrdiff_t(r.offset), font.begin() + std::ptrdiff_t(r.offset + r.length));
        if (r.tag == font_tag("head")) std::fill_n(table.begin() + 8, 4, 0);
        const std::size_t record = 12 + 16 * std::size_t(&r - directory.data());
        EXPECT_EQ(be32_of(font, record + 4), test::word_sum(table));
    }
    EXPECT_EQ(test::word_sum(font), 0xB1B0AFBAu);
    EXPECT_EQ(font.size() % 4, 0u);

    // A head table too short for the adjustment is copied as it is, and nothing is adjusted.
    const Bytes short_head(8, 0x22);
    const Bytes other = *build_sfnt(0x00010000, {{font_tag("head"), short_head}});
    EXPECT_EQ(Bytes(other.begin() + 28, other.begin() + 36), short_head);
}

TEST(FontAssembly, SearchFields) {
    struct Case {
        std::size_t tables;
        std::uint16_t range, selector, shift;
    };
    for (const Case c : {Case{1, 16, 0, 0}, Case{3, 32, 1, 16}, Case{16, 256, 4, 0}, Case{17, 256, 4, 16}}) {
        SCOPED_TRACE(c.tables);
        std::vector<FontTable> tables;
        for (std::size_t i = 0; i < c.tables; ++i) tables.push_back({{'t', 'b', 'l', std::uint8_t('A' + i)}, {1}});
        const Bytes font = *build_sfnt(0x4F54544F, tables);
        EXPECT_EQ(be32_of(font, 0), 0x4F54544Fu);
        EXPECT_EQ(test::be16_of(font, 4), c.tables);
        EXPECT_EQ(test::be16_of(font, 6), c.range);
        EXPECT_EQ(test::be16_of(font, 8), c.selector);
        EXPECT_EQ(test::be16_of(font, 10), c.shift);
    }
}

TEST(FontFaces, CollectionAndPlainFont) {
    const Bytes first = test::tiny_font("First", 0x0000);
    const Bytes second = test::tiny_font("Second", 0x0004);
    const Bytes collection = test::collection_of({first, second});

    for (std::uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        const auto face = extract_font_face(collection, index);
        ASSERT_TRUE(face.has_value());
        // Rebuilding the standalone face gives the same bytes as assembling its tables directly.
        EXPECT_EQ(*face, index == 0 ? first : second);
    }
    EXPECT_FALSE(extract_font_face(collection, 2).has_value());

    EXPECT_EQ(extract_font_face(first, 0), first);
    EXPECT_FALSE(extract_font_face(first, 1).has_value());

    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes bad_offset = collection;
    bad_offset[16] = 0x7F;  // face 1's offset far past the end
    Bytes cut = collection;
    cut.resize(collection.size() - 3);  // the last table of face 1 ends past the data
    const std::vector<Case> broken{
        {"header cut short", Bytes{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0}},
        {"face offset past the end", bad_offset},
        {"table past the end", cut},
        {"not a font", Bytes{'w', 'O', 'F', 'F', 0, 0, 0, 0}},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(extract_font_face(c.data, 1).has_value());
    }
    EXPECT_FALSE(extract_font_face(Bytes{'O', 'T', 'T'}, 0).has_value());
}

TEST(FontPermission, FsTypeBits) {
    using enum FontEmbeddingPermission;
    struct Case {
        std::uint16_t fs_type;
        FontEmbeddingPermission expected;
    };
    for (const Case c : {Case{0x0208, BitmapOnly}, Case{0x000C, Editable}, Case{0x0004, PreviewAndPrint},
                         Case{0x0002, Restricted}, Case{0x0000, Installable}, Case{0x0100, Installable}}) {
        SCOPED_TRACE(c.fs_type);
        const Bytes font = test::tiny_font("F", c.fs_type);
        EXPECT_EQ(font_fs_type(font), c.fs_type);
        EXPECT_EQ(font_embedding_permission(font), c.expected);
    }
    const Bytes no_os2 = *build_sfnt(0x00010000, {{font_tag("head"), Bytes(54, 0)}});
    Bytes os2_nine(9, 0);
    os2_nine[8] = 0x02;
    const Bytes short_os2 = *build_sfnt(0x00010000, {{font_tag("OS/2"), os2_nine}});
    for (const Bytes& font : {no_os2, short_os2, Bytes{1, 2, 3}}) {
        EXPECT_FALSE(font_fs_type(font).has_value());
        EXPECT_EQ(font_embedding_permission(font), Installable);
    }
}

TEST(FontKeyAndObfuscation, KeyText) {
    const Bytes font = test::tiny_font("Carlito", 0);
    const FontKey key = derive_font_key("Carlito", "regular", font);
    ASSERT_EQ(key.guid.size(), 38u);
    EXPECT_EQ(key.guid.front(), '{');
    EXPECT_EQ(key.guid.back(), '}');
    std::string digits;
    for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            EXPECT_EQ(key.guid[i], '-') << i;
            continue;
        }
        const char c = key.guid[i];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << key.guid;
        digits += c;
    }
    // The digits are the key bytes in order.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(std::stoi(digits.substr(2 * i, 2), nullptr, 16), key.bytes[i]);

    EXPECT_EQ(derive_font_key("Carlito", "regular", font).bytes, key.bytes);
    // The separator bytes keep "ab"+"c" apart from "a"+"bc"; any changed input changes the key.
    for (const FontKey& other :
         {derive_font_key("Carlito", "bold", font), derive_font_key("Carlit", "oregular", font),
          derive_font_key("Carlito", "regular", Bytes(font.begin(), font.end() - 1))}) {
        EXPECT_NE(other.bytes, key.bytes);
    }
    // The two halves come from different initial states.
    EXPECT_FALSE(std::equal(key.bytes.begin(), key.bytes.begin() + 8, key.bytes.begin() + 8));
}

TEST(FontKeyAndObfuscation, FirstThirtyTwoBytes) {
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < 16; ++i) key[i] = std::uint8_t(0x10 + i);

    const Bytes ten(10, 0x00);
    const Bytes ten_out = obfuscate_embedded_font(ten, key);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(ten_out[i], key[15 - i]) << i;

    Bytes forty(40);
    for (std::size_t i = 0; i < 40; ++i) forty[i] = std::uint8_t(0xA0 + i);
    const Bytes forty_out = obfuscate_embedded_font(forty, key);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(forty_out[i], forty[i] ^ key[15 - i % 16]) << i;
    EXPECT_TRUE(std::equal(forty.begin() + 32, forty.end(), forty_out.begin() + 32));
    EXPECT_EQ(obfuscate_embedded_font(forty_out, key), forty);
    EXPECT_TRUE(obfuscate_embedded_font(Bytes{}, key).empty());
}

}  // namespace
}  // namespace ondrel::ooxml

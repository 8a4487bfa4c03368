// Font subsetting: the character map and glyph location readers over tables built in the test,
// the refusals of malformed glyph data, and subsets of installed fonts shaped against the full font.
#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ooxml/fontes_embutidas/sfnt.hpp"
#include "ooxml/fontes_embutidas/subset.hpp"
#include "ooxml/tests/font_fixture.hpp"

namespace ondrel::ooxml {
namespace {

using test::Bytes;
using test::put16;
using test::put32;
using test::chars_of;

struct Segment {
    std::uint16_t start, end, delta, range_offset;
};

// A format-4 subtable; glyph_ids follow the idRangeOffset array.
Bytes format4(const std::vector<Segment>& segments, const std::vector<std::uint16_t>& glyph_ids = {}) {
    Bytes t;
    const auto n = std::uint32_t(segments.size());
    put16(t, 4);
    put16(t, 16 + 8 * n + 2 * std::uint32_t(glyph_ids.size()));
    put16(t, 0);
    put16(t, 2 * n);
    put16(t, 0);
    put16(t, 0);
    put16(t, 0);
    for (const auto& s : segments) put16(t, s.end);
    put16(t, 0);
    for (const auto& s : segments) put16(t, s.start);
    for (const auto& s : segments) put16(t, s.delta);
    for (const auto& s : segments) put16(t, s.range_offset);
    for (const auto g : glyph_ids) put16(t, g);
    return t;
}

Bytes format12(const std::vector<std::array<std::uint32_t, 3>>& groups) {
    Bytes t;
    put16(t, 12);
    put16(t, 0);
    put32(t, 16 + 12 * std::uint32_t(groups.size()));
    put32(t, 0);
    put32(t, std::uint32_t(groups.size()));
    for (const auto& g : groups) {
        for (const auto v : g) put32(t, v);
    }
    return t;
}

struct Encoding {
    std::uint16_t platform, encoding;
    Bytes subtable;
};

Bytes cmap_of(const std::vector<Encoding>& encodings) {
    Bytes t;
    put16(t, 0);
    put16(t, std::uint32_t(encodings.size()));
    std::uint32_t offset = 4 + 8 * std::uint32_t(encodings.size());
    for (const auto& e : encodings) {
        put16(t, e.platform);
        put16(t, e.encoding);
        put32(t, offset);
        offset += std::uint32_t(e.subtable.size());
    }
    for (const auto& e : encodings) t.insert(t.end(), e.subtable.begin(), e.subtable.end());
    return t;
}

TEST(FontSubsetCharacterMap, Lookups) {
    // 'A'..'C' by delta; 'a'..'b' through the glyph array, whose second entry is 0 (unmapped).
    const Bytes bmp = format4({{0x41, 0x43, std::uint16_t(10 - 0x41), 0}, {0x61, 0x62, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}},
                              {20, 0});
    const Bytes astral = format12({{0x41, 0x41, 30}, {0x1F600, 0x1F601, 40}, {0x20000, 0x20000, 0x10000}});
    const std::set<char32_t> text{0x41, 0x43, 0x44, 0x61, 0x62, 0x1F601, 0x20000};
    struct Case {
        const char* what;
        Bytes cmap;
        std::optional<std::set<std::uint16_t>> expected;
    };
    Bytes bad_offset = cmap_of({{3, 1, bmp}});
    bad_offset[11] = 0xF0;
    Bytes cut_group = cmap_of({{3, 10, astral}});
    cut_group.resize(cut_group.size() - 1);
    const std::vector<Case> cases{
        {"format 4", cmap_of({{3, 1, bmp}}), std::set<std::uint16_t>{10, 12, 20}},
        {"format 12 wins over format 4", cmap_of({{3, 1, bmp}, {3, 10, astral}}), std::set<std::uint16_t>{30, 41}},
        {"platform 0, any encoding", cmap_of({{0, 4, bmp}}), std::set<std::uint16_t>{10, 12, 20}},
        {"Macintosh only", cmap_of({{1, 0, bmp}}), std::nullopt},
        {"symbol encoding only", cmap_of({{3, 0, bmp}}), std::nullopt},
        {"no records", Bytes{0, 0, 0, 0}, std::nullopt},
        {"three bytes", Bytes{0, 0, 0}, std::nullopt},
        {"subtable offset past the table", bad_offset, std::nullopt},
        {"group past the table", cut_group, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cmap_glyphs_for_chars(c.cmap, text), c.expected);
    }
}

TEST(FontSubsetCharacterMap, GlyphRanges) {
    Bytes short_loca, long_loca;
    for (std::uint32_t v : {0u, 6u, 6u, 20u}) {
        put16(short_loca, v);
        put32(long_loca, 2 * v);
    }
    EXPECT_EQ(glyph_range(0, short_loca, 0), (GlyphRange{0, 12}));
    EXPECT_EQ(glyph_range(0, short_loca, 2), (GlyphRange{12, 40}));
    EXPECT_EQ(glyph_range(1, long_loca, 2), (GlyphRange{12, 40}));
    EXPECT_FALSE(glyph_range(0, short_loca, 3).has_value());
    EXPECT_FALSE(glyph_range(1, long_loca, 3).has_value());
    EXPECT_FALSE(glyph_range(1, long_loca, 0xFFFFFFFF).has_value());
}

// A TrueType font of the given glyphs, mapping 'A' + i to glyph i + 1, with 32-bit "loca".
Bytes truetype_font(const std::vector<Bytes>& glyphs, std::optional<Bytes> loca = std::nullopt) {
    Bytes glyf, long_loca;
    for (const auto& g : glyphs) {
        put32(long_loca, std::uint32_t(glyf.size()));
        glyf.insert(glyf.end(), g.begin(), g.end());
    }
    put32(long_loca, std::uint32_t(glyf.size()));
    Bytes head(54, 0);
    head[1] = 1;  // version 1.0
    head[12] = 0x5F;
    head[13] = 0x0F;
    head[14] = 0x3C;
    head[15] = 0xF5;
    head[18] = 0x04;  // unitsPerEm 1024
    head[51] = 1;
    Bytes maxp{0, 1, 0, 0};
    put16(maxp, std::uint32_t(glyphs.size()));
    maxp.resize(32, 0);
    Bytes hhea(36, 0);
    hhea[1] = 1;
    hhea[35] = std::uint8_t(glyphs.size());
    Bytes hmtx;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        put16(hmtx, 500);
        put16(hmtx, 0);
    }
    const auto n = std::uint16_t(glyphs.size() - 1);
    const Bytes cmap = cmap_of({{3, 1, format4({{0x41, std::uint16_t(0x40 + n), std::uint16_t(1 - 0x41), 0},
                                                 {0xFFFF, 0xFFFF, 1, 0}})}});
    return *build_sfnt(0x00010000, {{font_tag("head"), head},
                                    {font_tag("maxp"), maxp},
                                    {font_tag("hhea"), hhea},
                                    {font_tag("hmtx"), hmtx},
                                    {font_tag("cmap"), cmap},
                                    {font_tag("loca"), loca.value_or(long_loca)},
                                    {font_tag("glyf"), glyf}});
}

// A simple glyph with one contour of one point.
Bytes simple_glyph() { return Bytes{0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0x31}; }

// A composite glyph of the components, byte arguments, no scale.
Bytes composite_glyph(const std::vector<std::uint16_t>& components) {
    Bytes g{0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10};
    for (std::size_t i = 0; i < components.size(); ++i) {
        put16(g, i + 1 < components.size() ? 0x0020 : 0);
        put16(g, components[i]);
        g.push_back(0);
        g.push_back(0);
    }
    return g;
}

// Which glyphs of a TrueType font hold outline data.
std::vector<bool> non_empty_glyphs(const Bytes& font) {
    const auto directory = *parse_table_directory(font, 0);
    const auto head = *find_font_table(font, directory, font_tag("head"));
    const auto loca = *find_font_table(font, directory, font_tag("loca"));
    std::vector<bool> out;
    for (std::uint32_t g = 0;; ++g) {
        const auto range = glyph_range(std::uint16_t(head[50] << 8 | head[51]), loca, g);
        if (!range) return out;
        out.push_back(range->start < range->end);
    }
}

TEST(FontSubset, CompositesAndMalformedGlyphData) {
    // Glyph 3 ('C') is a composite of glyph 1 ('A'); 'B' is glyph 2.
    const Bytes good = truetype_font({simple_glyph(), simple_glyph(), simple_glyph(), composite_glyph({1})});
    struct Kept {
        std::set<char32_t> chars;
        std::vector<bool> glyphs;
    };
    for (const auto& k : {Kept{{}, {true}}, Kept{{U'C'}, {true, true, false, true}},
                          Kept{{U'B', U'Z'}, {true, false, true}}}) {
        SCOPED_TRACE(k.chars.size());
        const auto subset = subset_font(good, k.chars);
        ASSERT_TRUE(subset.has_value());
        // Indexes are kept: the glyph count may end at the last kept glyph, never renumbers.
        auto kept = non_empty_glyphs(*subset);
        kept.resize(k.glyphs.size());
        EXPECT_EQ(kept, k.glyphs);
    }

    Bytes past_end = composite_glyph({1, 1});
    past_end.resize(past_end.size() - 5);  // the second component record runs past the glyph
    Bytes beyond_loca;  // the component names glyph 9, beyond the "loca" entries
    Bytes one_byte{0};
    struct Case {
        const char* what;
        Bytes font;
    };
    Bytes cut_loca;
    for (std::uint32_t v : {0u, 17u}) put32(cut_loca, v);
    const std::vector<Case> cases{
        {"component list past the glyph", truetype_font({simple_glyph(), simple_glyph(), past_end})},
        {"component beyond loca", truetype_font({simple_glyph(), simple_glyph(), composite_glyph({9})})},
        {"glyph of one byte", truetype_font({simple_glyph(), simple_glyph(), one_byte})},
        {"loca entries beyond the table", truetype_font({simple_glyph(), simple_glyph(), simple_glyph()}, cut_loca)},
        {"collection", test::collection_of({good})},
        {"not a font", Bytes{'w', 'O', 'F', '2', 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(subset_font(c.font, {U'B'}).has_value());
    }
}

Bytes installed(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path << " is missing: run scripts/install-deps";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Shaped {
    std::vector<hb_codepoint_t> glyphs;
    std::vector<hb_position_t> advances;
    bool operator==(const Shaped&) const = default;
};

Shaped shape(const Bytes& font, const std::string& utf8) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hb_font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hb_font, buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    Shaped out;
    for (unsigned i = 0; i < n; ++i) {
        out.glyphs.push_back(info[i].codepoint);
        out.advances.push_back(pos[i].x_advance);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hb_font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

TEST(FontSubset, ShapesLikeTheFullFont) {
    struct Case {
        const char* font;
        std::string text;
    };
    const std::vector<Case> cases{
        {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", "office fifty, ação"},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", "Καλημέρα κόσμε"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "مرحبا بالعالم"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "שלום עולם"},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", "Straße fine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + (": " + c.text));
        const Bytes full = installed(c.font);
        const auto subset = subset_font(full, chars_of(c.text));
        ASSERT_TRUE(subset.has_value());
        EXPECT_LT(subset->size(), full.size() / 2);
        EXPECT_EQ(shape(*subset, c.text), shape(full, c.text));
        // The font still parses with our own reader, and a character outside the set is gone.
        EXPECT_TRUE(parse_table_directory(*subset, 0).has_value());
        EXPECT_NE(shape(*subset, "Z").glyphs, shape(full, "Z").glyphs);
    }
}

}  // namespace
}  // namespace ondrel::ooxml

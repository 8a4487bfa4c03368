// The font list's lookups, the face cache and line metrics against the values the font files
// declare (read once with an independent table reader and written here).
#include <gtest/gtest.h>

#include "render/tests/test_fonts.hpp"
#include "render/textlayout/fonts.hpp"

namespace ondrel::render {
namespace {

std::vector<std::uint8_t> tag_bytes(std::uint8_t tag) { return {tag}; }

// The distinguishing byte of the data an entry holds.
std::uint8_t tag_of(const FontBytes& data) { return data->front(); }

FontList list_of(std::initializer_list<std::tuple<const char*, bool, bool, std::uint8_t>> fonts) {
    FontList list;
    for (const auto& [family, bold, italic, tag] : fonts) {
        register_font(list, family, bold, italic, tag_bytes(tag), 0);
    }
    return list;
}

TEST(FontList, RegisteringTheSameFamilyAndStyleReplacesTheData) {
    FontList list;
    register_font(list, "Arial", true, false, tag_bytes(1), 0);
    register_font(list, "ARIAL", true, false, tag_bytes(2), 3);
    register_font(list, "Arial", false, false, tag_bytes(3), 0);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].family, "arial");
    EXPECT_EQ(tag_of(list.entries[0].data), 2);
    EXPECT_EQ(list.entries[0].face_index, 3u);
    EXPECT_EQ(tag_of(list.entries[1].data), 3);
}

TEST(FontList, FindFont) {
    struct Case {
        const char* what;
        FontList list;
        const char* family;
        bool bold;
        bool italic;
        std::optional<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"exact style", list_of({{"Arial", false, false, 1}, {"Arial", false, true, 2}}), "arial",
         false, true, 2},
        {"family in another style", list_of({{"Times", false, false, 1}, {"Arial", false, false, 2}}),
         "Arial", false, true, 2},
        {"first font otherwise", list_of({{"Calibri", false, false, 1}}), "Arial", false, true, 1},
        {"only A to Z fold: no match", list_of({{"x", false, false, 1}, {"über", false, false, 2}}),
         "ÜBER", false, false, 1},
        {"only A to Z fold: match", list_of({{"x", false, false, 1}, {"über", false, false, 2}}),
         "üBER", false, false, 2},
        {"empty list", {}, "Arial", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto font = find_font(c.list, c.family, c.bold, c.italic);
        ASSERT_EQ(font.has_value(), c.expected.has_value()) << c.what;
        if (font) {
            EXPECT_EQ(tag_of(font->data), *c.expected) << c.what;
        }
    }
}

TEST(FontList, FallbackOrder) {
    const FontList list = list_of({{"Arial", false, false, 1},
                                   {"Times", true, false, 2},
                                   {"Arial", true, false, 3},
                                   {"Arial", true, true, 4}});
    std::vector<std::uint8_t> order;
    for (const auto& candidate : fallback_fonts(list, "ARIAL", true, false)) {
        order.push_back(tag_of(candidate.font.data));
    }
    EXPECT_EQ(order, (std::vector<std::uint8_t>{3, 1, 4, 2}));
    EXPECT_TRUE(fallback_fonts({}, "Arial", false, false).empty());
    EXPECT_EQ(fallback_fonts(list, "Arial", true, false).front().family, "arial");
}

TEST(FaceCache, FacesAreKeyedByTheBytesTheyWereParsedFrom) {
    const auto carlito = test::font_bytes(test::carlito);
    FontList list;
    register_font(list, "A", false, false, carlito, 0);
    register_font(list, "B", false, false, carlito, 0);  // equal bytes, another buffer
    FaceCache cache;
    const Font a = *find_font(list, "A", false, false);
    const Font b = *find_font(list, "B", false, false);
    CachedFace& face_a = face_for(cache, a);
    EXPECT_EQ(&face_for(cache, a), &face_a);
    EXPECT_NE(&face_for(cache, b), &face_a);
    EXPECT_EQ(cache.faces.size(), 2u);
    ASSERT_TRUE(face_a.face.has_value());
    EXPECT_EQ(face_a.face->units_per_em(), 2048);

    // Replacing the family's data releases the list's reference; the cached face keeps its own,
    // so no later allocation can take the old address and be answered with the Carlito face.
    register_font(list, "A", false, false, test::font_bytes(test::dejavu_sans), 0);
    const Font replaced = *find_font(list, "A", false, false);
    CachedFace& face_replaced = face_for(cache, replaced);
    EXPECT_NE(&face_replaced, &face_a);
    ASSERT_TRUE(face_replaced.face.has_value());
    EXPECT_EQ(face_replaced.face->vertical_metrics().ascender, 1901);
    EXPECT_EQ(face_a.face->vertical_metrics().ascender, 1536);  // still usable
}

TEST(FaceCache, DataThatIsNotAFontParsesAsFailed) {
    FaceCache cache;
    const Font garbage{std::make_shared<const std::vector<std::uint8_t>>(100, 0x41), 0};
    EXPECT_FALSE(face_for(cache, garbage).face.has_value());
    EXPECT_EQ(cache.faces.size(), 1u);
    face_for(cache, garbage);
    EXPECT_EQ(cache.faces.size(), 1u);  // cached as failed, not parsed again
    const auto carlito = std::make_shared<const std::vector<std::uint8_t>>(test::font_bytes(test::carlito));
    EXPECT_FALSE(face_for(cache, Font{carlito, 1}).face.has_value());  // no second face
}

TEST(LineMetrics, MatchTheValuesTheFontFilesDeclare) {
    auto typo_liberation = test::font_bytes(test::liberation_sans);
    const std::size_t os2 = test::table_offset(typo_liberation, "OS/2");
    ASSERT_NE(os2, 0u);
    test::put_u16(typo_liberation, os2 + 62,
                  static_cast<std::uint16_t>(typo_liberation[os2 + 62] << 8 |
                                             typo_liberation[os2 + 63] | 0x80));
    auto no_upem = test::font_bytes(test::carlito);
    test::put_u16(no_upem, test::table_offset(no_upem, "head") + 18, 0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        double units_per_em;
        double ascender, descender, line_gap;  // font units as declared
    };
    const Case cases[] = {
        {"Carlito, horizontal header", test::font_bytes(test::carlito), 2048, 1536, -512, 452},
        {"Liberation Sans, horizontal header", test::font_bytes(test::liberation_sans), 2048, 1854,
         -434, 67},
        {"DejaVu Sans, horizontal header with no gap", test::font_bytes(test::dejavu_sans), 2048,
         1901, -483, 0},
        {"Liberation Sans asking for typographic metrics", typo_liberation, 2048, 1491, -431, 307},
    };
    constexpr double size = 24;
    for (const auto& c : cases) {
        FaceCache cache;
        const CachedFace& cached =
            face_for(cache, Font{std::make_shared<const std::vector<std::uint8_t>>(c.bytes), 0});
        ASSERT_TRUE(cached.face.has_value()) << c.what;
        EXPECT_EQ(cached.face->units_per_em(), c.units_per_em) << c.what;
        const LineMetrics metrics = font_line_metrics(&*cached.face, size);
        const double scale = size / c.units_per_em;
        EXPECT_DOUBLE_EQ(metrics.ascent, c.ascender * scale) << c.what;
        EXPECT_DOUBLE_EQ(metrics.descent, -c.descender * scale) << c.what;
        EXPECT_DOUBLE_EQ(metrics.gap, c.line_gap * scale) << c.what;
    }

    FaceCache cache;
    const CachedFace& zero =
        face_for(cache, Font{std::make_shared<const std::vector<std::uint8_t>>(no_upem), 0});
    ASSERT_TRUE(zero.face.has_value());
    EXPECT_EQ(zero.face->units_per_em(), 0);
    EXPECT_EQ(font_line_metrics(&*zero.face, 10), (LineMetrics{8, 2, 0}));
    EXPECT_EQ(font_line_metrics(nullptr, 10), (LineMetrics{8, 2, 0}));
}

}  // namespace
}  // namespace ondrel::render

// Metafile pictures to RGBA: QuickDraw PICT pictures built here are parsed and drawn, the alpha of
// each pixel follows from a render on white and one on black, and EMF or WMF bytes that their
// converter cannot read give no result without harming this process.
#include <gtest/gtest.h>

#include <initializer_list>

#include "src/metafile/metafile_raster.hpp"
#include "src/metafile/pict_picture.hpp"

namespace ondrel::app::metafile {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A version 2 picture: optional 512-byte file header, size word, frame, version opcodes, the
// given opcode bytes and the end opcode.
class PictBuilder {
public:
    PictBuilder(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
        body_ = {};
        words({static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(bottom),
               static_cast<std::uint16_t>(right), 0x0011, 0x02FF});
    }
    PictBuilder& words(std::initializer_list<std::uint16_t> ws) {
        for (std::uint16_t w : ws) body_.insert(body_.end(), {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
        return *this;
    }
    PictBuilder& raw(std::initializer_list<std::uint8_t> bs) {
        body_.insert(body_.end(), bs);
        return *this;
    }
    PictBuilder& pad() {
        if (body_.size() % 2 != 0) body_.push_back(0);
        return *this;
    }
    Bytes build(bool file_header = false, bool end = true) const {
        Bytes out(file_header ? 512 : 0, 0);
        out.insert(out.end(), {0, 0});  // picture size, not used
        out.insert(out.end(), body_.begin(), body_.end());
        if (end) out.insert(out.end(), {0x00, 0xFF});
        return out;
    }

private:
    Bytes body_;
};

TEST(PictParse, OpcodesGiveLinesRectanglesAndTexts) {
    const Bytes bytes = PictBuilder(0, 0, 100, 200)
                            .words({0x001A, 0xFF00, 0x8000, 0x0000})   // foreground (255, 128, 0)
                            .words({0x0020, 10, 20, 30, 40})           // line (20,10)-(40,30)
                            .words({0x0021, 50, 60})                   // on to (60, 50)
                            .words({0x0022, 5, 5}).raw({0xFE, 3})      // short line (5,5) by (-2, 3)
                            .words({0x0023}).raw({1, 1})               // on by (1, 1)
                            .words({0x0070, 10, 1, 2, 3, 4})           // polygon skipped by its size
                            .words({0x0007, 0, 0})                     // pen size 0
                            .words({0x0020, 0, 0, 1, 1})               // suppressed
                            .words({0x0030, 1, 2, 3, 4})               // frameRect still drawn, width 1
                            .words({0x0031, 5, 6, 7, 8})               // paintRect
                            .words({0x002C, 9, 3}).raw({6, 'M', 'y', 'F', 'o', 'n', 't'}).pad()  // font 3 named
                            .words({0x0003, 3, 0x000D, 24}).raw({0x00, 0x04, 0x03}).pad()        // font 3, 24 pt, bold+italic
                            .words({0x0028, 70, 80}).raw({2, 'H', 'i'}).pad()                    // text at (80, 70)
                            .words({0x0003, 23, 0x0029}).raw({5, 1, 0xC0})                       // Symbol, 5 right
                            .pad()
                            .words({0x00A1, 100, 2, 0xAAAA})           // long comment skipped
                            .words({0x0C00, 0xFFFE, 0, 0, 0, 0, 0, 10, 20, 110, 220, 0, 0})  // header: new frame
                            .build();
    const auto pict = parse_pict(bytes);
    ASSERT_TRUE(pict.has_value());
    EXPECT_EQ(pict->left, 20);
    EXPECT_EQ(pict->top, 10);
    EXPECT_EQ(pict->width, 200);
    EXPECT_EQ(pict->height, 100);
    const PictColor orange{255, 128, 0};
    const std::vector<PictItem> expected = {
        pict::Line{20, 10, 40, 30, 1, orange},
        pict::Line{40, 30, 60, 50, 1, orange},
        pict::Line{5, 5, 3, 8, 1, orange},
        pict::Line{3, 8, 4, 9, 1, orange},
        pict::Line{2, 1, 4, 1, 1, orange},
        pict::Line{4, 1, 4, 3, 1, orange},
        pict::Line{4, 3, 2, 3, 1, orange},
        pict::Line{2, 3, 2, 1, 1, orange},
        pict::FilledRect{6, 5, 8, 7, orange},
        pict::Text{"MyFont", "Hi", 80, 70, 24, 3, orange},
        pict::Text{"Symbol", std::string("\xC0", 1), 85, 70, 24, 3, orange},
    };
    EXPECT_EQ(pict->items, expected);
}

TEST(PictParse, PlacementAndRefusals) {
    const PictBuilder one_rect = PictBuilder(0, 0, 10, 10).words({0x0031, 0, 0, 5, 5});
    const auto plain = parse_pict(one_rect.build());
    const auto with_header = parse_pict(one_rect.build(true));
    ASSERT_TRUE(plain && with_header);
    EXPECT_EQ(plain->items, with_header->items);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes version1 = PictBuilder(0, 0, 10, 10).build();
    version1[10] = 0x11;
    version1[11] = 0x01;
    const Bytes whole = one_rect.build();
    const Case refused[] = {
        {"version 1", version1},
        {"no end opcode", one_rect.build(false, false)},
        {"truncated inside an opcode", Bytes(whole.begin(), whole.end() - 5)},
        {"empty frame", PictBuilder(0, 0, 0, 10).build()},
        {"pixel map opcode", PictBuilder(0, 0, 10, 10).words({0x0098, 0, 0}).build()},
        {"pixel pattern opcode", PictBuilder(0, 0, 10, 10).words({0x0012}).build()},
        {"too short", Bytes{0, 1, 2}},
    };
    for (const Case& c : refused) EXPECT_FALSE(parse_pict(c.bytes).has_value()) << c.name;
}

TEST(PictText, FontNamesAndMacRoman) {
    EXPECT_EQ(pict_font_name(3, {}), "Geneva");
    EXPECT_EQ(pict_font_name(3, {{3, "Optima"}}), "Optima");
    EXPECT_EQ(pict_font_name(23, {}), "Symbol");
    EXPECT_EQ(pict_font_name(999, {}), "Times");
    EXPECT_EQ(mac_family_substitute("Monaco"), "Courier New");
    EXPECT_EQ(mac_family_substitute("New York"), "Times New Roman");
    EXPECT_EQ(mac_family_substitute("Helvetica"), "Arial");
    EXPECT_EQ(mac_family_substitute("helvetica"), "helvetica");
    const Bytes roman{'A', 0x80, 0x8E, 0xDB, 0xF0, 0xD0};
    EXPECT_EQ(decode_mac_roman(roman), "A\u00C4\u00E9\u20AC\uF8FF\u2013");
}

TEST(MetafileAlpha, RecoveredFromTheTwoRenders) {
    struct Case {
        const char* name;
        Bytes white, black, rgba;  // renders in blue, green, red, unused
    };
    const Case cases[] = {
        {"untouched background", {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"opaque grey", {128, 128, 128, 255}, {128, 128, 128, 0}, {128, 128, 128, 255}},
        {"opaque colour swaps to red first", {10, 20, 30, 255}, {10, 20, 30, 0}, {30, 20, 10, 255}},
        {"half covered red", {127, 127, 255, 255}, {0, 0, 128, 0}, {255, 0, 0, 128}},
        {"a negative difference counts as 0", {0, 0, 0, 255}, {5, 5, 5, 0}, {5, 5, 5, 255}},
    };
    for (const Case& c : cases) {
        Bytes white = c.white, black = c.black;
        white.insert(white.end(), {0, 0, 0, 0});  // a second, opaque black pixel keeps the result
        black.insert(black.end(), {0, 0, 0, 0});
        const auto rgba = recover_alpha(white, black);
        ASSERT_TRUE(rgba.has_value()) << c.name;
        EXPECT_EQ(Bytes(rgba->begin(), rgba->begin() + 4), c.rgba) << c.name;
    }
    EXPECT_FALSE(recover_alpha(Bytes{255, 255, 255, 255}, Bytes{0, 0, 0, 0}).has_value());
}

std::span<const std::uint8_t> at(const RgbaRaster& r, std::uint32_t x, std::uint32_t y) {
    return std::span<const std::uint8_t>(r.pixels).subspan((std::size_t{y} * r.width + x) * 4, 4);
}

TEST(MetafileRaster, PictDrawnWithRealTransparency) {
    // A black line across row 2 and a grey square, in a 10 x 10 frame scaled to 20 x 20.
    const Bytes pict = PictBuilder(0, 0, 10, 10)
                           .words({0x0020, 1, 0, 1, 9})
                           .words({0x001A, 0x8080, 0x8080, 0x8080, 0x0031, 5, 5, 10, 10})
                           .build();
    const auto raster = rasterize_picture(pict, MetafileKind::Pict, 20, 20);
    ASSERT_TRUE(raster.has_value());
    EXPECT_EQ(raster->pixels.size(), 20u * 20 * 4);
    EXPECT_EQ(Bytes(at(*raster, 4, 2).begin(), at(*raster, 4, 2).end()), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(Bytes(at(*raster, 15, 15).begin(), at(*raster, 15, 15).end()), (Bytes{128, 128, 128, 255}));
    EXPECT_EQ(Bytes(at(*raster, 4, 8).begin(), at(*raster, 4, 8).end()), (Bytes{0, 0, 0, 0}));

    // Any kind number other than EMF and WMF reads PICT.
    EXPECT_TRUE(rasterize_picture(pict, static_cast<MetafileKind>(7), 20, 20).has_value());
    // A picture that draws nothing gives no result rather than an empty image.
    EXPECT_FALSE(rasterize_picture(PictBuilder(0, 0, 10, 10).build(), MetafileKind::Pict, 20, 20).has_value());
}

TEST(MetafileRaster, SizeLimits) {
    const Bytes pict = PictBuilder(0, 0, 10, 10).words({0x0031, 0, 0, 10, 10}).build();
    struct Case {
        std::uint32_t width, height;
        bool result;
    };
    const Case cases[] = {{0, 5, false}, {4097, 1, false}, {1, 4097, false}, {4096, 1, true}, {1, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(rasterize_picture(pict, MetafileKind::Pict, c.width, c.height).has_value(), c.result)
            << c.width << " x " << c.height;
    }
}

TEST(MetafileRaster, UnreadableEmfAndWmfGiveNoResult) {
    // An EMF header record cut short, and bytes that are no metafile at all.
    const Bytes truncated_emf{0x01, 0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes junk(64, 0xAB);
    for (const MetafileKind kind : {MetafileKind::Emf, MetafileKind::Wmf}) {
        EXPECT_FALSE(rasterize_picture(truncated_emf, kind, 32, 32).has_value());
        EXPECT_FALSE(rasterize_picture(junk, kind, 32, 32).has_value());
    }
    // This process is still here and still draws.
    const Bytes pict = PictBuilder(0, 0, 10, 10).words({0x0031, 0, 0, 10, 10}).build();
    EXPECT_TRUE(rasterize_picture(pict, MetafileKind::Pict, 8, 8).has_value());
}

}  // namespace
}  // namespace ondrel::app::metafile

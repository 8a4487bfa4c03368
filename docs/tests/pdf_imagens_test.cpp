// Images of the PDF reader: colour spaces, sample and palette conversion to PNG, JPEG data passed
// through only when its frame matches, the size limits, placement boxes and the per-file cache.
#include <gtest/gtest.h>

#include <png.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::OpenedPdf;
using testing::one_page_pdf;
using testing::parsed;
using testing::stream_body;

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    std::string rgb;
};

std::optional<DecodedPng> read_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    DecodedPng out{image.width, image.height, std::string(PNG_IMAGE_SIZE(image), '\0')};
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
    return out;
}

TEST(PdfImages, ColourSpacesReduceToComponentsAndPalettes) {
    struct Case {
        std::string name;
        std::string space;
        std::vector<std::pair<std::uint32_t, std::string>> objects;
        std::optional<ImageColorSpace> expected;
    };
    const std::string rgb_palette(768, '\x7F');
    const Case cases[] = {
        {"DeviceRGB", "/DeviceRGB", {}, ImageColorSpace{3, 0, {}}},
        {"RGB", "/RGB", {}, ImageColorSpace{3, 0, {}}},
        {"G", "/G", {}, ImageColorSpace{1, 0, {}}},
        {"CMYK", "/DeviceCMYK", {}, ImageColorSpace{4, 0, {}}},
        {"DeviceRGB in an array", "[/DeviceRGB]", {}, std::nullopt},
        {"Lab", "/Lab", {}, std::nullopt},
        {"a resource name", "/CS0", {}, std::nullopt},
        {"CalRGB array", "[/CalRGB << /WhitePoint [1 1 1] >>]", {}, ImageColorSpace{3, 0, {}}},
        {"ICCBased N 4", "[/ICCBased 5 0 R]", {{5, stream_body("/N 4", "icc")}}, ImageColorSpace{4, 0, {}}},
        {"ICCBased without N", "[/ICCBased 5 0 R]", {{5, stream_body("", "icc")}}, ImageColorSpace{3, 0, {}}},
        {"ICCBased N 2", "[/ICCBased 5 0 R]", {{5, stream_body("/N 2", "icc")}}, std::nullopt},
        {"Indexed RGB, string palette", "[/Indexed /DeviceRGB 255 (" + rgb_palette + ")]", {}, ImageColorSpace{1, 3, rgb_palette}},
        {"I with a hex palette", "[/I /G 1 <00FF>]", {}, ImageColorSpace{1, 1, std::string("\x00\xFF", 2)}},
        {"Indexed, palette stream", "[/Indexed /DeviceCMYK 0 5 0 R]", {{5, stream_body("", "abcd")}}, ImageColorSpace{1, 4, "abcd"}},
        {"Indexed without lookup", "[/Indexed /DeviceRGB 255]", {}, std::nullopt},
        {"Indexed over Separation", "[/Indexed [/Separation /Spot /DeviceCMYK 5 0 R] 1 <00FF>]", {}, std::nullopt},
        {"Indexed, palette with unknown filter", "[/Indexed /DeviceRGB 0 5 0 R]", {{5, stream_body("/Filter /Nope", "abc")}}, std::nullopt},
        {"Indexed over Indexed", "[/Indexed [/Indexed /DeviceRGB 1 <000000FFFFFF>] 1 <0001>]", {}, ImageColorSpace{1, 1, std::string("\x00\x01", 2)}},
        // Two spaces naming each other as base: without a depth limit this recursed without end.
        {"Indexed bases in a cycle", "5 0 R", {{5, "[/Indexed 6 0 R 1 <0001>]"}, {6, "[/Indexed 5 0 R 1 <0001>]"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedPdf pdf(one_page_pdf("", "<< >>", c.objects));
        ASSERT_TRUE(pdf.ok());
        const SharedObject space = resolve_object(pdf.file(), parsed(c.space));
        const auto got = resolve_image_color_space(pdf.file(), *space);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->components, c.expected->components);
        EXPECT_EQ(got->base_components, c.expected->base_components);
        EXPECT_EQ(got->palette, c.expected->palette);
    }
}

TEST(PdfImages, PixelsConvertToRgb) {
    struct Case {
        std::string samples;
        std::size_t n;
        std::string rgb;
    };
    const Case cases[] = {
        {std::string("\x00\xFF", 2), 1, std::string("\x00\x00\x00\xFF\xFF\xFF", 6)},
        {std::string(4, '\0'), 4, "\xFF\xFF\xFF"},
        {std::string("\xFF\x00\x00\x00", 4), 4, std::string("\x00\xFF\xFF", 3)},
        {std::string("\x00\x00\x00\xFF", 4), 4, std::string(3, '\0')},
        {std::string("\x00\x80\x00\x80", 4), 4, std::string("\x7F\x3F\x7F", 3)},  // (255-128)*127/255 = 63
        {"\x10\x20\x30", 3, "\x10\x20\x30"},
    };
    for (const Case& c : cases) EXPECT_EQ(collect_rgb_samples(c.samples, c.n), c.rgb);
    EXPECT_EQ(pixel_to_rgb("\x05", 2), (std::array<std::uint8_t, 3>{5, 0, 0}));  // missing bytes are 0
}

// A JPEG start: SOI, an APP0 segment, then a baseline frame header of `width` x `height`.
std::string jpeg_header(std::uint16_t width, std::uint16_t height, bool soi = true) {
    std::string out = soi ? "\xFF\xD8" : "\x00\x00";
    out += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    out += std::string("\xFF\xC0\x00\x11\x08", 5);
    out += static_cast<char>(height >> 8);
    out += static_cast<char>(height & 0xFF);
    out += static_cast<char>(width >> 8);
    out += static_cast<char>(width & 0xFF);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return out;
}

TEST(PdfImages, ImageXObjectsConvertOrGiveNothing) {
    struct Case {
        std::string name;
        std::string entries;
        std::string data;
        std::optional<std::string> mime;  // nothing: not converted
        std::string rgb;                  // PNG pixels, when a PNG
    };
    const std::string jpeg = jpeg_header(3, 2);
    const Case cases[] = {
        {"8-bit RGB 2x2", "/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", "ABCDEFGHIJKL", "image/png", "ABCDEFGHIJKL"},
        {"RGB with too few bytes", "/Width 2 /Height 2 /ColorSpace /DeviceRGB", "ABCDEFGHIJK", std::nullopt, ""},
        {"1-bit gray, not indexed", "/Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1", "\xF0", std::nullopt, ""},
        {"8-bit CMYK white and black", "/Width 2 /Height 1 /ColorSpace /DeviceCMYK", std::string("\0\0\0\0\0\0\0\xFF", 8), "image/png",
         std::string("\xFF\xFF\xFF\x00\x00\x00", 6)},
        {"indexed 1-bit with padded rows", "/Width 3 /Height 2 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1",
         std::string("\xA0\x40", 2), "image/png", std::string("\x00\xFF\x00\xFF\x00\x00\x00\xFF\x00\xFF\x00\x00\x00\xFF\x00\xFF\x00\x00", 18)},
        {"indexed past the palette is black", "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceGray 1 <80>] /BitsPerComponent 8",
         std::string("\x00\x05", 2), "image/png", std::string("\x80\x80\x80\x00\x00\x00", 6)},
        {"indexed with data ending early", "/Width 2 /Height 2 /ColorSpace [/I /G 1 <00FF>] /BitsPerComponent 8", "\x01\x01\x01",
         std::nullopt, ""},
        {"indexed 3-bit", "/Width 2 /Height 1 /ColorSpace [/I /G 1 <00FF>] /BitsPerComponent 3", "\x00", std::nullopt, ""},
        {"image mask", "/Width 1 /Height 1 /ImageMask true /ColorSpace /DeviceGray", "\x00", std::nullopt, ""},
        {"unsupported space", "/Width 1 /Height 1 /ColorSpace /Lab", "abc", std::nullopt, ""},
        {"100,000 x 1000 pixels", "/Width 100000 /Height 1000 /ColorSpace /DeviceGray", "x", std::nullopt, ""},
        {"zero width", "/Width 0 /Height 1 /ColorSpace /DeviceGray", "x", std::nullopt, ""},
        {"real width", "/Width 1.9 /Height 1 /ColorSpace /DeviceGray", "x", "image/png", "xxx"},
        {"DCT with DeviceRGB passes", "/Width 3 /Height 2 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg, "image/jpeg", ""},
        {"DCT with DeviceCMYK", "/Width 3 /Height 2 /ColorSpace /DeviceCMYK /Filter /DCTDecode", jpeg, std::nullopt, ""},
        // Data that is not a JPEG of the declared size would show as another picture, or as none.
        {"DCT without SOI", "/Width 3 /Height 2 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg_header(3, 2, false), std::nullopt, ""},
        {"DCT of another size", "/Width 4 /Height 2 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg, std::nullopt, ""},
        {"JPX is not converted", "/Width 3 /Height 2 /Filter /JPXDecode", "x", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedPdf pdf(one_page_pdf("", "<< >>", {{5, stream_body("/Type /XObject /Subtype /Image " + c.entries, c.data)}}));
        ASSERT_TRUE(pdf.ok());
        const auto image = read_image_xobject(pdf.file(), *get_object(pdf.file(), 5).value());
        ASSERT_EQ(image.has_value(), c.mime.has_value());
        if (!image) continue;
        EXPECT_EQ(image->mime, *c.mime);
        if (image->mime == "image/jpeg") {
            EXPECT_EQ(image->bytes, c.data);
            continue;
        }
        const auto png = read_png(image->bytes);
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, image->width_px);
        EXPECT_EQ(png->height, image->height_px);
        EXPECT_EQ(png->rgb, c.rgb);
    }
}

TEST(PdfImages, PlacementBoxesAndThePerFileCache) {
    const std::string image = stream_body("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray", "\x80");
    const std::string broken = stream_body("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /Lab", "\x80");
    const std::string resources = "<< /XObject << /Im1 5 0 R /Im2 6 0 R >> >>";
    OpenedPdf pdf(one_page_pdf("", resources, {{5, image}, {6, broken}}));
    ASSERT_TRUE(pdf.ok());
    const auto dict = std::make_shared<const PdfDict>(*parsed(resources).as_dict());
    struct Case {
        std::string content;
        std::size_t images;
        std::uint64_t skipped;
    };
    const Case cases[] = {
        {"q 0.5 0 0 0.5 0 0 cm /Im1 Do Q", 0, 0},  // under 4 units: neither decoded nor counted
        {"q 100 0 0 3.9 0 0 cm /Im1 Do Q", 0, 0},
        {"q 100 0 0 50 10 20 cm /Im1 Do Q", 1, 0},
        {"q 100 0 0 50 10 20 cm /Im2 Do /Im2 Do Q", 0, 2},
        {"q -100 0 0 -50 110 70 cm /Im1 Do /Im1 Do Q", 2, 0},
    };
    for (const Case& c : cases) {
        PageCollector page(pdf.file());
        ASSERT_TRUE(run_content_stream(page, c.content, dict, GraphicsState{}, 0).has_value()) << c.content;
        EXPECT_EQ(page.images.size(), c.images) << c.content;
        EXPECT_EQ(page.counters.skipped_image_count, c.skipped) << c.content;
        for (const PageImage& placed : page.images) {
            EXPECT_EQ(placed.left, 10);
            EXPECT_EQ(placed.right, 110);
            EXPECT_EQ(placed.bottom, 20);
            EXPECT_EQ(placed.top, 70);
            EXPECT_EQ(placed.image->mime, "image/png");
        }
    }
    // Both images converted once for the whole file, on the first page that drew them.
    EXPECT_EQ(pdf.file().image_cache.size(), 2u);
    EXPECT_EQ(pdf.file().image_cache.at(6), nullptr);
}

// Converted images stay for the whole import: their bytes count in its decoded-bytes budget, so
// many distinct pictures end in a clear error rather than exhausting memory.
TEST(PdfImages, ConvertedImagesCountInTheImportBudget) {
    const std::string resources = "<< /XObject << /Im1 5 0 R >> >>";
    const auto dict = std::make_shared<const PdfDict>(*parsed(resources).as_dict());
    for (const std::uint64_t room : {std::uint64_t{10}, std::uint64_t{1000}}) {
        OpenedPdf pdf(one_page_pdf("", resources,
                                   {{5, stream_body("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray", "\x80")}}));
        ASSERT_TRUE(pdf.ok());
        pdf.file().budget.decoded_bytes = MAX_IMPORT_DECODED_BYTES - room;
        PageCollector page(pdf.file());
        const auto ran = run_content_stream(page, "q 10 0 0 10 0 0 cm /Im1 Do Q", dict, GraphicsState{}, 0);
        EXPECT_EQ(ran.has_value(), room == 1000) << room;  // a 1-pixel PNG takes some 70 bytes
        if (!ran) { EXPECT_EQ(ran.error().kind(), PdfError::Kind::GrandeDemais); }
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf

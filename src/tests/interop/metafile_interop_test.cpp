// EMF and WMF pictures written by LibreOffice from a small drawing rasterise like LibreOffice's own
// PNG of the same file: the pixels we draw cover at least 90 % of the drawing LibreOffice shows,
// draw little outside it, and leave the empty corner of the picture transparent.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>

#include "slides/tests/interop/office_fixture.hpp"
#include "src/metafile/metafile_raster.hpp"

namespace ondrel::app::metafile {
namespace {

using slides::test::file_bytes;
using slides::test::soffice_convert;
using slides::test::write_text;

// A red rectangle and a blue circle overlapping its lower right corner; the top right of their
// common frame stays empty.
constexpr const char* drawing = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.graphics">
 <office:automatic-styles>
  <style:style style:name="r" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" draw:stroke="none"/></style:style>
  <style:style style:name="b" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#0000ff" draw:stroke="none"/></style:style>
 </office:automatic-styles>
 <office:body><office:drawing><draw:page draw:name="p">
  <draw:rect draw:style-name="r" svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="3cm"/>
  <draw:ellipse draw:style-name="b" svg:x="5cm" svg:y="4cm" svg:width="3cm" svg:height="3cm"/>
 </draw:page></office:drawing></office:body></office:document>
)";

struct Png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<Png> read_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Png out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
    return out;
}

// The box of the pixels that show something: for LibreOffice's page, those not white; for ours,
// those not transparent.
struct Box {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
};

template <class Ink>
Box ink_box(std::uint32_t width, std::uint32_t height, Ink ink) {
    std::uint32_t left = width, top = height, right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (!ink(x, y)) continue;
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The picture's frame at 96 pixels per inch: an EMF's device bounds, a WMF's placeable box.
std::pair<std::uint32_t, std::uint32_t> natural_size(const std::string& b, MetafileKind kind) {
    const auto u = [&](std::size_t at, int n) {
        std::int64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
        return n == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
    };
    if (kind == MetafileKind::Emf) {
        return {static_cast<std::uint32_t>(u(16, 4) - u(8, 4) + 1), static_cast<std::uint32_t>(u(20, 4) - u(12, 4) + 1)};
    }
    const double inch = u(14, 2);
    return {static_cast<std::uint32_t>(std::lround((u(10, 2) - u(6, 2)) * 96 / inch)),
            static_cast<std::uint32_t>(std::lround((u(12, 2) - u(8, 2)) * 96 / inch))};
}

class MetafileInterop : public ::testing::TestWithParam<MetafileKind> {};

TEST_P(MetafileInterop, RasterMatchesLibreOfficesPng) {
    const MetafileKind kind = GetParam();
    const std::string ext = kind == MetafileKind::Emf ? "emf" : "wmf";
    ondrel::testing::TempDir dir;
    write_text(dir / "desenho.fodg", drawing);
    const auto made = soffice_convert(dir.path(), "desenho.fodg", ext);
    const std::string picture = file_bytes(dir / "out" / ("desenho." + ext));
    ASSERT_FALSE(picture.empty()) << made.output;
    write_text(dir / ("figura." + ext), picture);
    const auto shown = soffice_convert(dir.path(), "figura." + ext, "png");
    const auto page = read_png(file_bytes(dir / "out" / "figura.png"));
    ASSERT_TRUE(page.has_value()) << shown.output;
    const auto their_ink = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &page->rgba[(std::size_t{y} * page->width + x) * 4];
        return p[3] > 0 && (p[0] < 200 || p[1] < 200 || p[2] < 200);
    };
    const Box theirs = ink_box(page->width, page->height, their_ink);
    ASSERT_GT(theirs.width, 20u);

    const auto [width, height] = natural_size(picture, kind);
    const auto ours = rasterize_picture({reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size()}, kind,
                                        width, height);
    ASSERT_TRUE(ours.has_value()) << width << " x " << height;
    const auto our_ink = [&](std::uint32_t x, std::uint32_t y) {
        return ours->pixels[(std::size_t{y} * ours->width + x) * 4 + 3] > 0;
    };
    const Box mine = ink_box(ours->width, ours->height, our_ink);
    // Both drawings at one scale, within a few pixels; then compared pixel by pixel, our box
    // resampled onto theirs.
    EXPECT_NEAR(static_cast<double>(mine.width), theirs.width, theirs.width * 0.05) << ext;
    EXPECT_NEAR(static_cast<double>(mine.height), theirs.height, theirs.height * 0.05) << ext;
    std::size_t both = 0, only_theirs = 0, only_ours = 0;
    for (std::uint32_t y = 0; y < theirs.height; ++y) {
        for (std::uint32_t x = 0; x < theirs.width; ++x) {
            const auto ox = mine.left + static_cast<std::uint32_t>((x + 0.5) * mine.width / theirs.width);
            const auto oy = mine.top + static_cast<std::uint32_t>((y + 0.5) * mine.height / theirs.height);
            const bool a = our_ink(ox, oy), b = their_ink(theirs.left + x, theirs.top + y);
            both += a && b;
            only_theirs += b && !a;
            only_ours += a && !b;
        }
    }
    const double covered = static_cast<double>(both) / static_cast<double>(both + only_theirs);
    const double stray = static_cast<double>(only_ours) / static_cast<double>(both + only_theirs);
    RecordProperty("covered", std::to_string(covered));
    RecordProperty("stray", std::to_string(stray));
    EXPECT_GE(covered, 0.9) << ext << ": " << both << " shared, " << only_theirs << " missed, " << only_ours << " extra";
    EXPECT_LE(stray, 0.1) << ext;
    // Around the drawing the picture is transparent, not white: its first pixel and the empty top
    // right corner of the drawing's box.
    EXPECT_EQ(ours->pixels[3], 0) << ext;
    EXPECT_FALSE(our_ink(mine.left + mine.width - 2, mine.top + 1)) << ext;
    // Red stays red where the rectangle alone is.
    const std::size_t red = ((std::size_t{mine.top} + mine.height / 4) * ours->width + mine.left + mine.width / 8) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(ours->pixels.begin() + red, ours->pixels.begin() + red + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}))
        << ext;
}

INSTANTIATE_TEST_SUITE_P(Kinds, MetafileInterop, ::testing::Values(MetafileKind::Emf, MetafileKind::Wmf),
                         [](const auto& info) { return info.param == MetafileKind::Emf ? "emf" : "wmf"; });

}  // namespace
}  // namespace ondrel::app::metafile

#pragma once
// Vector pictures of presentations (EMF, WMF and QuickDraw PICT) rasterised to RGBA of a requested
// size with real transparency: the picture is drawn once on white and once on black, and each
// pixel's alpha follows from the difference. EMF and WMF go through their packaged converters to
// SVG (libemf2svg, libwmf) and librsvg with cairo, in a child process with a memory and time limit,
// because those converters are old C code fed bytes from files; PICT is parsed here and drawn with
// cairo. Every failure is "no result".
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::app::metafile {

// 0 EMF, 1 WMF; any other value is PICT.
enum class MetafileKind : std::uint32_t { Emf = 0, Wmf = 1, Pict = 2 };

inline constexpr std::uint32_t max_raster_side = 4096;

struct RgbaRaster {
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha; rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Sides must lie in 1..4096; a picture that leaves every pixel transparent gives no result.
std::optional<RgbaRaster> rasterize_picture(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                            std::uint32_t width, std::uint32_t height);

// One render on a background whose every byte is `fill`: width x height pixels of blue, green,
// red and an unused byte.
std::optional<std::vector<std::uint8_t>> rasterize_metafile(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::uint8_t fill);

// The two renders (blue, green, red, unused) to RGBA: alpha is 255 less the largest channel
// difference, colours come from the black render divided by alpha. Nothing when every pixel
// comes out transparent.
std::optional<std::vector<std::uint8_t>> recover_alpha(std::span<const std::uint8_t> on_white,
                                                       std::span<const std::uint8_t> on_black);

}  // namespace ondrel::app::metafile

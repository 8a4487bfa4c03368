#pragma once
// Pictures for the package: decoding the bytes a user or a file gave (PNG, JPEG, GIF, WebP, TIFF,
// BMP) to learn their size and store them as PNG, and recognising a picture's type by its
// signature. Decoding never fails the caller: bytes that do not decode, or that announce more
// than 65,535 pixels a side or 100 megapixels, are kept unchanged as a one-pixel picture, and
// the announced size is checked before anything is allocated for the pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs {

inline constexpr std::uint64_t kEmuPerPixel = 9525;
inline constexpr std::uint64_t kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 100'000'000;

struct PictureData {
    std::string bytes;  // what the package stores
    std::uint64_t width_emu = kEmuPerPixel;
    std::uint64_t height_emu = kEmuPerPixel;
    bool decoded = false;
};

// Decoded: the size in pixels times 9525 EMU and the picture re-encoded as PNG (the input when
// encoding fails). Not decodable: the input bytes, one pixel.
PictureData picture_from_image_bytes(std::string_view bytes);

// "png", "jpeg", "gif", "bmp", "emf", "wmf", "tiff" or "webp" from the signature of the first
// bytes (JPEG is always "jpeg").
std::optional<std::string_view> sniff_image_extension(std::string_view bytes);

// The text after the last "." in ASCII lower case, when it is not empty and holds only ASCII
// letters and digits ("a.b/c" gives nothing).
std::optional<std::string> lowercase_extension(std::string_view name);

}  // namespace ondrel::docs

#pragma once
// Small valid pictures for tests: a 24-bit BMP of the given size, and the same picture as PNG
// through the word processor's own picture path.
#include <cstdint>
#include <string>

#include "docs/image/picture.hpp"

namespace ondrel::docs::testing {

inline std::string bmp_picture(std::uint32_t width, std::uint32_t height) {
    std::string bmp(54, '\0');
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + stride * height);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.append(stride * height, '\x7f');
    return bmp;
}

inline std::string png_picture(std::uint32_t width, std::uint32_t height) {
    return picture_from_image_bytes(bmp_picture(width, height)).bytes;
}

}  // namespace ondrel::docs::testing

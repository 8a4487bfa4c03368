#pragma once
// Picture bytes to what a PDF image object holds: JPEG files pass through (with their colour
// space), PNG, GIF, WebP, TIFF and BMP are decoded to 8-bit RGB with alpha kept as a soft mask. A picture
// that declares more than 64 million pixels is refused before decoding.
#include <cstdint>
#include <span>

#include "render/pdf_export/pdf_file_writer.hpp"

namespace ondrel::render::pdf {

inline constexpr std::uint64_t max_image_pixels = 64'000'000;

PdfImage pdf_image_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace ondrel::render::pdf

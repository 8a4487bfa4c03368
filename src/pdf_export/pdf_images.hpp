// Image files made ready for PDF pages. JPEG files and grey or RGB PNGs go in without decoding
// (their own stream is a valid PDF image stream); palette and alpha PNGs are decoded, composited
// on white and compressed again. Anything else cannot be placed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/pdf_export/pdf_writer.hpp"

namespace ondrel::app::pdf_export {

struct JpegFrameInfo {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t components = 0;
    std::uint8_t marker = 0;
};

struct PngParts {
    std::string idat;
    std::string palette;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colour_type = 0;
};

std::optional<JpegFrameInfo> jpeg_frame_info(std::string_view bytes);
std::optional<PngParts> read_png_chunks(std::string_view bytes);
std::optional<std::string> inflate_png_pixels(std::uint32_t width, std::uint32_t height, unsigned bytes_per_pixel,
                                              std::string_view idat);
std::optional<PdfImage> prepare_docs_pdf_image(std::string_view bytes);

}  // namespace ondrel::app::pdf_export

#pragma once
// Small media files built in memory for the insertion tests: PNG pictures of a given size,
// pixels read back from a PNG, the box skeleton of an MP4 file, a WAV header.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

namespace ondrel::slides::test {

inline std::string png_of_size(std::uint32_t width, std::uint32_t height) {
    std::vector<unsigned char> pixels(std::size_t{width} * height * 4, 0x80);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> rgba;

    std::vector<unsigned char> pixel(std::uint32_t x, std::uint32_t y) const {
        const auto* at = rgba.data() + (std::size_t{y} * width + x) * 4;
        return {at, at + 4};
    }
};

inline std::optional<DecodedPng> decode_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out{image.width, image.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
    return out;
}

inline std::string be32_bytes(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

inline std::string mp4_box(std::string_view type, const std::string& content) {
    return be32_bytes(static_cast<std::uint32_t>(content.size() + 8)) + std::string(type) + content;
}

// A track header of the given version whose width and height are 16.16 numbers.
inline std::string tkhd_box(std::uint8_t version, std::uint32_t width, std::uint32_t height) {
    std::string content(version == 1 ? 96 : 84, '\0');
    content[0] = static_cast<char>(version);
    const std::size_t at = version == 1 ? 88 : 76;
    content.replace(at, 4, be32_bytes(width << 16));
    content.replace(at + 4, 4, be32_bytes(height << 16));
    return mp4_box("tkhd", content);
}

// An ISO media file of the brand with one track per header given.
inline std::string mp4_file(std::string_view brand, const std::vector<std::string>& track_headers) {
    std::string traks;
    for (const std::string& header : track_headers) traks += mp4_box("trak", header);
    return mp4_box("ftyp", std::string(brand) + std::string(4, '\0') + std::string(brand)) + mp4_box("moov", traks) +
           mp4_box("mdat", std::string(16, '\x01'));
}

// A RIFF WAVE file of a tenth of a second of 8 kHz 8-bit mono silence.
inline std::string wav_file() {
    const auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const std::string data(800, '\x80');
    const std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + std::string("\x01\x00\x08\x00", 4);
    const std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace ondrel::slides::test

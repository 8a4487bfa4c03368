// Image XObjects for the document: the colour space reduced to a component count (and a palette
// for indexed spaces), 8-bit samples and 1- to 8-bit palette indices converted to RGB and encoded
// as PNG, and DCT data passed through as JPEG when its frame header matches the image's size.
// Every unsupported or malformed image gives nothing; the interpreter counts it.
#include "docs/pdf/tipos.hpp"

#include <png.h>

#include <cmath>

#include "core/float.hpp"

namespace ondrel::docs::pdf {

namespace {

std::optional<ImageColorSpace> direct_space(std::string_view name) {
    if (name == "G" || name == "DeviceGray" || name == "CalGray") return ImageColorSpace{1, 0, std::nullopt};
    if (name == "RGB" || name == "DeviceRGB" || name == "CalRGB") return ImageColorSpace{3, 0, std::nullopt};
    if (name == "CMYK" || name == "DeviceCMYK") return ImageColorSpace{4, 0, std::nullopt};
    return std::nullopt;
}

std::optional<ImageColorSpace> color_space_at(PdfFile& file, const PdfObject& object, int depth) {
    if (const std::string* name = object.as_name()) return direct_space(*name);
    const auto* array = object.as_array();
    if (!array || array->empty() || !array->front().as_name()) return std::nullopt;
    const std::string& family = *array->front().as_name();
    if (family == "CalRGB") return ImageColorSpace{3, 0, std::nullopt};
    if (family == "CalGray") return ImageColorSpace{1, 0, std::nullopt};
    if (family == "ICCBased" && array->size() >= 2) {
        const SharedObject profile = resolve_object(file, (*array)[1]);
        const PdfDict* dict = profile->dict_or_stream_dict();
        if (!dict) return std::nullopt;
        const std::int64_t n = as_integer(*dict_get_resolved(file, *dict, "N")).value_or(3);
        if (n == 1 || n == 3 || n == 4) return ImageColorSpace{static_cast<unsigned>(n), 0, std::nullopt};
        return std::nullopt;
    }
    if ((family == "Indexed" || family == "I") && array->size() >= 2) {
        if (depth >= MAX_COLOR_SPACE_DEPTH) return std::nullopt;
        const auto base = color_space_at(file, *resolve_object(file, (*array)[1]), depth + 1);
        if (!base || array->size() < 4) return std::nullopt;
        const SharedObject lookup = resolve_object(file, (*array)[3]);
        std::string palette;
        if (lookup->as_stream()) {
            auto decoded = stream_data(file, *lookup);
            if (!decoded) return std::nullopt;
            palette = std::move(decoded->data);
        } else if (const std::string* bytes = lookup->as_string()) {
            palette = *bytes;
        } else {
            return std::nullopt;
        }
        return ImageColorSpace{1, base->components, std::move(palette)};
    }
    return std::nullopt;
}

// Width or height: an integer, or a finite real truncated; nothing for anything else.
std::optional<std::int64_t> image_side(PdfFile& file, const PdfDict& dict, std::string_view key) {
    return as_integer(*dict_get_resolved(file, dict, key));
}

// The width and height of a JPEG's frame header, when the data start with SOI and hold one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_frame_size(std::string_view data) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (byte(at) != 0xFF) return std::nullopt;
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = (std::size_t{byte(at + 2)} << 8) | byte(at + 3);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > data.size()) return std::nullopt;
            const std::uint32_t height = (std::uint32_t{byte(at + 5)} << 8) | byte(at + 6);
            const std::uint32_t width = (std::uint32_t{byte(at + 7)} << 8) | byte(at + 8);
            return std::pair{width, height};
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// Palette indices of `depth` bits, rows padded to whole bytes, to RGB.
std::optional<std::string> indexed_to_rgb(std::string_view data, const ImageColorSpace& space, std::int64_t depth,
                                          std::uint32_t width, std::uint32_t height) {
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(depth) * width + 7) / 8;
    if (data.size() < row_bytes * height) return std::nullopt;
    const std::string& palette = *space.palette;
    const std::size_t entry = space.base_components;
    std::string rgb;
    rgb.reserve(std::size_t{width} * height * 3);
    const unsigned mask = (1u << depth) - 1;
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::string_view line = data.substr(row * row_bytes, row_bytes);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint64_t bit = std::uint64_t{x} * depth;
            const unsigned byte = static_cast<unsigned char>(line[bit / 8]);
            const std::size_t index = (byte >> (8 - depth - bit % 8)) & mask;
            std::array<std::uint8_t, 3> pixel{0, 0, 0};
            if (entry > 0 && (index + 1) * entry <= palette.size()) {
                pixel = pixel_to_rgb(std::string_view(palette).substr(index * entry, entry), entry);
            }
            rgb.append(reinterpret_cast<const char*>(pixel.data()), 3);
        }
    }
    return rgb;
}

}  // namespace

std::optional<ImageColorSpace> resolve_image_color_space(PdfFile& file, const PdfObject& color_space) {
    return color_space_at(file, color_space, 0);
}

std::array<std::uint8_t, 3> pixel_to_rgb(std::string_view p, std::size_t n) {
    auto at = [&](std::size_t i) -> unsigned { return i < p.size() ? static_cast<unsigned char>(p[i]) : 0u; };
    if (n == 1) return {static_cast<std::uint8_t>(at(0)), static_cast<std::uint8_t>(at(0)), static_cast<std::uint8_t>(at(0))};
    if (n == 4) {
        const unsigned k = 255 - at(3);
        return {static_cast<std::uint8_t>((255 - at(0)) * k / 255), static_cast<std::uint8_t>((255 - at(1)) * k / 255),
                static_cast<std::uint8_t>((255 - at(2)) * k / 255)};
    }
    return {static_cast<std::uint8_t>(at(0)), static_cast<std::uint8_t>(at(1)), static_cast<std::uint8_t>(at(2))};
}

std::string collect_rgb_samples(std::string_view samples, std::size_t n) {
    std::string rgb;
    if (n == 0) return rgb;
    rgb.reserve(samples.size() / n * 3);
    for (std::size_t i = 0; i + n <= samples.size(); i += n) {
        const auto pixel = pixel_to_rgb(samples.substr(i, n), n);
        rgb.append(reinterpret_cast<const char*>(pixel.data()), 3);
    }
    return rgb;
}

std::optional<std::string> encode_rgb_png(std::string_view rgb, std::uint32_t width, std::uint32_t height) {
    if (rgb.size() < std::uint64_t{width} * height * 3) return std::nullopt;
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = width;
    info.height = height;
    info.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, rgb.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&info, out.data(), &size, 0, rgb.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<ConvertedImage> read_image_xobject(PdfFile& file, const PdfObject& image) {
    const PdfDict* dict = image.dict_or_stream_dict();
    if (!dict) return std::nullopt;
    const auto width_read = image_side(file, *dict, "Width");
    const auto height_read = image_side(file, *dict, "Height");
    if (!width_read || !height_read || *width_read <= 0 || *height_read <= 0) return std::nullopt;
    const auto width = static_cast<std::uint32_t>(std::min<std::int64_t>(*width_read, MAX_IMAGE_SIDE));
    const auto height = static_cast<std::uint32_t>(std::min<std::int64_t>(*height_read, MAX_IMAGE_SIDE));
    if (std::uint64_t{width} * height > MAX_IMAGE_PIXELS) return std::nullopt;

    auto decoded = stream_data(file, image);
    if (!decoded) return std::nullopt;
    if (decoded->pending_filter) {
        if (*decoded->pending_filter != "DCTDecode" && *decoded->pending_filter != "DCT") return std::nullopt;
        if (dict_get_resolved(file, *dict, "ColorSpace")->is_name("DeviceCMYK")) return std::nullopt;
        // Data whose frame does not match the declared size would show as another picture, or not at all.
        const auto frame = jpeg_frame_size(decoded->data);
        if (!frame || frame->first != width || frame->second != height) return std::nullopt;
        return ConvertedImage{std::move(decoded->data), "image/jpeg", width, height};
    }

    const std::int64_t depth = as_integer(*dict_get_resolved(file, *dict, "BitsPerComponent")).value_or(8);
    const SharedObject mask = dict_get_resolved(file, *dict, "ImageMask");
    if (mask->as_bool() && *mask->as_bool()) return std::nullopt;
    const auto space = resolve_image_color_space(file, *dict_get_resolved(file, *dict, "ColorSpace"));
    if (!space) return std::nullopt;

    std::string rgb;
    if (space->palette) {
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return std::nullopt;
        auto converted = indexed_to_rgb(decoded->data, *space, depth, width, height);
        if (!converted) return std::nullopt;
        rgb = std::move(*converted);
    } else {
        if (depth != 8) return std::nullopt;
        const std::uint64_t needed = std::uint64_t{space->components} * width * height;
        if (decoded->data.size() < needed) return std::nullopt;
        rgb = collect_rgb_samples(std::string_view(decoded->data).substr(0, needed), space->components);
    }
    auto png = encode_rgb_png(rgb, width, height);
    if (!png) return std::nullopt;
    return ConvertedImage{std::move(*png), "image/png", width, height};
}

}  // namespace ondrel::docs::pdf

#include "slides/media_probe.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <png.h>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"

namespace ondrel::slides {
namespace {

using namespace std::string_view_literals;

bool bytes_at(std::string_view bytes, std::string_view expected, std::size_t at = 0) {
    return bytes.size() >= at + expected.size() && bytes.substr(at, expected.size()) == expected;
}

bool has_svg_tag_near_start(std::string_view bytes) {
    return text::ascii_lower(bytes.substr(0, 512)).find("<svg") != std::string::npos;
}

// Signatures of the formats a picture insertion may meet, the first match deciding. Only the
// first four are accepted; the others are named in the refusal.
struct Signature {
    std::string_view mime;
    bool (*matches)(std::string_view);
};

constexpr std::array<Signature, 15> image_signatures = {{
    {"image/png", [](std::string_view b) { return bytes_at(b, "\x89PNG\r\n\x1a\n"sv); }},
    {"image/jpeg", [](std::string_view b) { return bytes_at(b, "\xFF\xD8\xFF"sv); }},
    {"image/gif", [](std::string_view b) { return bytes_at(b, "GIF87a"sv) || bytes_at(b, "GIF89a"sv); }},
    {"image/webp", [](std::string_view b) { return bytes_at(b, "RIFF"sv) && bytes_at(b, "WEBP"sv, 8); }},
    {"image/bmp", [](std::string_view b) { return bytes_at(b, "BM"sv) && b.size() >= 14; }},
    {"image/tiff", [](std::string_view b) { return bytes_at(b, "II*\0"sv) || bytes_at(b, "MM\0*"sv); }},
    {"image/vnd.microsoft.icon", [](std::string_view b) { return bytes_at(b, "\0\0\1\0"sv); }},
    {"image/heif", [](std::string_view b) { return bytes_at(b, "ftypheic"sv, 4) || bytes_at(b, "ftypmif1"sv, 4); }},
    {"image/avif", [](std::string_view b) { return bytes_at(b, "ftypavif"sv, 4); }},
    {"image/emf", [](std::string_view b) { return bytes_at(b, "\1\0\0\0"sv) && bytes_at(b, " EMF"sv, 40); }},
    {"image/wmf", [](std::string_view b) { return bytes_at(b, "\xD7\xCD\xC6\x9A"sv); }},
    {"application/pdf", [](std::string_view b) { return bytes_at(b, "%PDF"sv); }},
    {"application/zip", [](std::string_view b) { return bytes_at(b, "PK\x03\x04"sv); }},
    {"application/x-executable", [](std::string_view b) { return bytes_at(b, "\x7F" "ELF"sv) || bytes_at(b, "MZ"sv); }},
    {"video/mp4", [](std::string_view b) { return bytes_at(b, "ftyp"sv, 4); }},
}};

bool is_accepted_raster(std::string_view mime) {
    return mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" || mime == "image/webp";
}

// ---- SVG references ----

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Neither empty nor pointing inside the drawing (#id) or at inline data.
bool is_external_target(std::string_view target) {
    return !target.empty() && !target.starts_with('#') && !target.starts_with("data:");
}

// The value of an attribute whose name ends at `name_end`: after optional blanks, "=", blanks and
// a quote, up to the same quote (or the end). Nothing when the name is not followed by a quoted value.
std::optional<std::string_view> attribute_value_after(std::string_view text, std::size_t name_end) {
    std::size_t at = name_end;
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return std::nullopt;
    ++at;
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
    const char quote = text[at];
    const std::size_t close = text.find(quote, at + 1);
    if (close == std::string_view::npos) return text.substr(at + 1);
    return text.substr(at + 1, close - at - 1);
}

std::string_view strip_quotes(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// Scripts, event handler attributes (on...= after a blank) and foreign objects run or embed
// content the front end would show along with the drawing.
bool has_active_svg_content(std::string_view lower) {
    if (lower.find("<script") != std::string_view::npos || lower.find("foreignobject") != std::string_view::npos) return true;
    for (std::size_t at = lower.find("on"); at != std::string_view::npos; at = lower.find("on", at + 1)) {
        if (at == 0 || !is_blank(lower[at - 1])) continue;
        std::size_t end = at + 2;
        while (end < lower.size() && lower[end] >= 'a' && lower[end] <= 'z') ++end;
        if (end == at + 2) continue;
        if (attribute_value_after(lower, end)) return true;
    }
    return false;
}

// ---- MP4 boxes ----

std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) | (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

struct Box {
    std::string_view type;
    std::string_view content;
};

// The boxes of a range in order; stops at a header that does not fit.
std::vector<Box> child_boxes(std::string_view range) {
    std::vector<Box> boxes;
    std::size_t at = 0;
    while (range.size() - at >= 8) {
        std::uint64_t size = be32(range, at);
        std::size_t header = 8;
        if (size == 1) {
            if (range.size() - at < 16) break;
            size = (std::uint64_t{be32(range, at + 8)} << 32) | be32(range, at + 12);
            header = 16;
        } else if (size == 0) {
            size = range.size() - at;
        }
        if (size < header || size > range.size() - at) break;
        boxes.push_back({range.substr(at + 4, 4), range.substr(at + header, size - header)});
        at += size;
    }
    return boxes;
}

// ---- PNG ----

struct Canvas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> rgba;

    Canvas(std::uint32_t w, std::uint32_t h, std::array<unsigned char, 4> fill)
        : width(w), height(h), rgba(std::size_t{w} * h * 4) {
        for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy(fill.begin(), fill.end(), rgba.begin() + i);
    }
    void set(int x, int y, std::array<unsigned char, 4> colour) {
        if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) return;
        std::copy(colour.begin(), colour.end(), rgba.begin() + (std::size_t(y) * width + x) * 4);
    }
};

std::string encode_png(const Canvas& canvas) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = canvas.width;
    image.height = canvas.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, canvas.rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, canvas.rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace

Result<std::string, ImageValidationError> sniff_image_mime(std::string_view bytes) {
    if (has_svg_tag_near_start(bytes)) return std::unexpected(ImageValidationError{ImageValidationError::SvgNeedsFallback{}});
    for (const Signature& signature : image_signatures) {
        if (!signature.matches(bytes)) continue;
        if (is_accepted_raster(signature.mime)) return std::string(signature.mime);
        return std::unexpected(ImageValidationError{ImageValidationError::UnsupportedFormat{std::string(signature.mime)}});
    }
    return std::unexpected(ImageValidationError{ImageValidationError::NotRasterImage{}});
}

std::optional<std::string> find_external_svg_reference(std::string_view svg) {
    const std::string lower = text::ascii_lower(svg);
    if (lower.find("@import") != std::string::npos) return std::string("@import");
    for (const std::string_view name : {"href"sv, "src"sv}) {
        for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
            if (at != 0 && !is_blank(lower[at - 1]) && lower[at - 1] != ':') continue;
            const auto value = attribute_value_after(lower, at + name.size());
            if (value && is_external_target(*value)) return fmt::format("{}=\"{}\"", name, *value);
        }
    }
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 1)) {
        const std::size_t close = lower.find(')', at);
        const std::string_view inside =
            std::string_view(lower).substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4);
        const std::string_view target = strip_quotes(text::trim(inside));
        if (is_external_target(target)) return fmt::format("url({})", target);
    }
    return std::nullopt;
}

Result<void, ImageValidationError> validate_svg_bytes(std::string_view bytes) {
    if (!has_svg_tag_near_start(bytes) || !text::is_valid_utf8(bytes)) {
        return std::unexpected(ImageValidationError{ImageValidationError::InvalidSvg{}});
    }
    if (auto reference = find_external_svg_reference(bytes)) {
        return std::unexpected(ImageValidationError{ImageValidationError::ExternalResource{std::move(*reference)}});
    }
    if (has_active_svg_content(text::ascii_lower(bytes))) return std::unexpected(ImageValidationError{ImageValidationError::InvalidSvg{}});
    return {};
}

namespace {

// The whole file, refused from its metadata (before reading) when larger than max_image_bytes.
Result<std::string, ImageValidationError> read_bounded_image_file(const std::filesystem::path& path) {
    const auto metadata_error = [&path](std::string reason) {
        return std::unexpected(ImageValidationError{ImageValidationError::Metadata{path.string(), std::move(reason)}});
    };
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return metadata_error(error.message());
    if (size > max_image_bytes) return std::unexpected(ImageValidationError{ImageValidationError::TooLarge{size}});
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return metadata_error("não foi possível ler o arquivo");
    }
    return bytes;
}

}  // namespace

Result<ValidatedImage, ImageValidationError> read_validated_image_file(const std::filesystem::path& path) {
    auto bytes = read_bounded_image_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto mime = sniff_image_mime(*bytes);
    if (!mime) return std::unexpected(std::move(mime.error()));
    return ValidatedImage{std::move(*bytes), std::move(*mime)};
}

Result<std::string, ImageValidationError> read_svg_file(const std::filesystem::path& path) {
    auto bytes = read_bounded_image_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (auto valid = validate_svg_bytes(*bytes); !valid) return std::unexpected(std::move(valid.error()));
    return std::move(*bytes);
}

Result<std::string, ImageValidationError> validate_image_file(const std::filesystem::path& path) {
    auto image = read_validated_image_file(path);
    if (!image) return std::unexpected(std::move(image.error()));
    return std::move(image->mime_type);
}

std::string_view image_extension_for_mime(std::string_view mime_type) {
    if (mime_type == "image/jpeg") return "jpg";
    if (mime_type == "image/gif") return "gif";
    if (mime_type == "image/webp") return "webp";
    return "png";
}

std::string_view mime_from_file_name(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> endings = {{
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},
        {".webp", "image/webp"},
    }};
    for (const auto& [ending, mime] : endings) {
        if (lower.ends_with(ending)) return mime;
    }
    return "application/octet-stream";
}

Result<MediaFormat, MediaValidationError> sniff_media_format(std::string_view bytes, bool audio) {
    if (bytes.size() >= 12 && bytes_at(bytes, "ftyp"sv, 4)) {
        if (audio) return MediaFormat{"audio/mp4", "m4a"};
        const std::string_view brand = bytes.substr(8, 3);
        if (brand == "M4A" || brand == "M4B" || brand == "M4P") {
            return std::unexpected(MediaValidationError{MediaValidationError::NotVideoMp4{}});
        }
        return MediaFormat{"video/mp4", "mp4"};
    }
    if (!audio) return std::unexpected(MediaValidationError{MediaValidationError::NotVideoMp4{}});
    if (bytes.size() >= 12 && bytes_at(bytes, "RIFF"sv)) {
        if (bytes_at(bytes, "WAVE"sv, 8)) return MediaFormat{"audio/wav", "wav"};
        return std::unexpected(MediaValidationError{MediaValidationError::NotAudio{}});
    }
    if (bytes_at(bytes, "ID3"sv) ||
        (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) >= 0xE0)) {
        return MediaFormat{"audio/mpeg", "mp3"};
    }
    return std::unexpected(MediaValidationError{MediaValidationError::NotAudio{}});
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> mp4_display_size(std::string_view bytes) {
    for (const Box& top : child_boxes(bytes)) {
        if (top.type != "moov") continue;
        for (const Box& trak : child_boxes(top.content)) {
            if (trak.type != "trak") continue;
            for (const Box& header : child_boxes(trak.content)) {
                if (header.type != "tkhd") continue;
                if (header.content.empty()) break;
                const std::size_t at = header.content[0] == 1 ? 88 : 76;
                if (header.content.size() < at + 8) break;
                const std::uint32_t width = be32(header.content, at) >> 16;
                const std::uint32_t height = be32(header.content, at + 4) >> 16;
                if (width != 0 && height != 0) return std::pair{width, height};
                break;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string audio_poster_png() {
    constexpr std::array<unsigned char, 4> ink = {0x40, 0x40, 0x40, 0xFF};
    Canvas canvas(128, 128, {0, 0, 0, 0});
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The body, then the cone widening from the body's height to most of the icon's.
            const bool body = x >= 18 && x < 42 && y >= 48 && y < 80;
            const double spread = 16.0 + (x - 42) * (44.0 - 16.0) / (70.0 - 42.0);
            const bool cone = x >= 42 && x < 70 && std::abs(y - 63.5) <= spread;
            // Two arcs of sound on the right, within 40 degrees of the horizontal.
            const double dx = x - 70.0, dy = y - 63.5;
            const double r = std::hypot(dx, dy);
            const bool facing = dx > 0 && std::abs(dy) <= dx * 0.84;
            const bool wave = facing && ((r >= 18 && r < 25) || (r >= 34 && r < 41));
            if (body || cone || wave) canvas.set(x, y, ink);
        }
    }
    return encode_png(canvas);
}

std::string video_poster_png(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t w = std::max<std::uint32_t>(width, 1);
    const std::uint64_t h = height;
    const std::uint64_t longer = std::max(w, h);
    const auto scaled = [longer](std::uint64_t side) {
        return static_cast<std::uint32_t>(std::max<std::uint64_t>(side == longer ? 160 : 160 * side / longer, 1));
    };
    Canvas canvas(scaled(w), scaled(h), {0, 0, 0, 0xFF});
    return encode_png(canvas);
}

std::optional<InkBlock> build_ink_block(const std::vector<InkStroke>& strokes, std::string_view color,
                                        double width_emu, std::uint32_t shape_id) {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    for (const InkStroke& stroke : strokes) {
        for (const auto& [x, y] : stroke) {
            min_x = std::min(min_x, x);
            min_y = std::min(min_y, y);
            max_x = std::max(max_x, x);
            max_y = std::max(max_y, y);
        }
    }
    if (!std::isfinite(min_x)) return std::nullopt;
    const double pen = std::max(width_emu, 0.0);
    // The box's corner may lie beyond the slide's edge; the traces are measured from it all the
    // same, and only the box is moved onto the slide.
    const std::int64_t x0 = std::llround(min_x - pen), y0 = std::llround(min_y - pen);
    Position position;
    position.x_emu = std::max<std::int64_t>(0, x0);
    position.y_emu = std::max<std::int64_t>(0, y0);
    position.width_emu = std::max<std::int64_t>(1, std::llround((max_x + pen) - (min_x - pen)));
    position.height_emu = std::max<std::int64_t>(1, std::llround((max_y + pen) - (min_y - pen)));

    const std::string box = fmt::format(R"(<a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/>)", position.x_emu,
                                        position.y_emu, position.width_emu, position.height_emu);
    InkBlock block;
    block.position = position;
    block.block_xml = fmt::format(
        R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
        R"(<mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="p14">)"
        R"(<p:contentPart p14:bwMode="auto" r:id="rIdInk">)"
        R"(<p14:nvContentPartPr><p14:cNvPr id="{0}" name="Ink {0}"/><p14:cNvContentPartPr/><p14:nvPr/></p14:nvContentPartPr>)"
        R"(<p14:xfrm>{1}</p14:xfrm></p:contentPart></mc:Choice><mc:Fallback><p:pic>)"
        R"(<p:nvPicPr><p:cNvPr id="{0}" name="Ink {0}"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
        R"(<p:blipFill><a:blip r:embed="rIdInkImg"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
        R"(<p:spPr><a:xfrm>{1}</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic></mc:Fallback></mc:AlternateContent>)",
        shape_id, box);

    // Traces in thousandths of a centimetre from the box's corner, as ink readers expect.
    const std::string width_cm = fmt::format("{:.3f}", pen / 360000.0);
    block.inkml = fmt::format(
        R"(<inkml:ink xmlns:inkml="http://www.w3.org/2003/InkML"><inkml:definitions>)"
        R"(<inkml:context xml:id="ctx0"><inkml:inkSource xml:id="inkSrc0"><inkml:traceFormat>)"
        R"(<inkml:channel name="X" type="integer" max="32767" units="cm"/><inkml:channel name="Y" type="integer" max="32767" units="cm"/>)"
        R"(</inkml:traceFormat><inkml:channelProperties>)"
        R"(<inkml:channelProperty channel="X" name="resolution" value="1000" units="1/cm"/>)"
        R"(<inkml:channelProperty channel="Y" name="resolution" value="1000" units="1/cm"/>)"
        R"(</inkml:channelProperties></inkml:inkSource></inkml:context>)"
        R"(<inkml:brush xml:id="br0"><inkml:brushProperty name="width" value="{0}" units="cm"/>)"
        R"(<inkml:brushProperty name="height" value="{0}" units="cm"/><inkml:brushProperty name="color" value="{1}"/>)"
        R"(</inkml:brush></inkml:definitions>)",
        width_cm, xml::escape_attribute(color));
    for (const InkStroke& stroke : strokes) {
        if (stroke.empty()) continue;
        block.inkml += R"(<inkml:trace contextRef="#ctx0" brushRef="#br0">)";
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            if (i > 0) block.inkml += ", ";
            fmt::format_to(std::back_inserter(block.inkml), "{} {}",
                           std::llround((stroke[i].first - static_cast<double>(x0)) / 360.0),
                           std::llround((stroke[i].second - static_cast<double>(y0)) / 360.0));
        }
        block.inkml += "</inkml:trace>";
    }
    block.inkml += "</inkml:ink>";
    return block;
}

}  // namespace ondrel::slides

#pragma once
// What the insertion of pictures, SVG drawings, audio, video and ink needs to know of the bytes
// it is handed: the format by content (never by name), the display size of an MP4 video, the
// poster pictures of audio and video, and the slide block and InkML document of drawn ink.
//
//   auto mime = sniff_image_mime(bytes);              // "image/png", or the refusal to show
//   auto media = sniff_media_format(bytes, false);    // {"video/mp4", "mp4"} or NotVideoMp4
//   auto ink = build_ink_block(strokes, "#FF0000", 25400.0, 7);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/model/position.hpp"

namespace ondrel::slides {

// The most bytes of a picture inserted, pasted, registered or drawn as SVG.
inline constexpr std::uint64_t max_image_bytes = std::uint64_t{10} * 1024 * 1024;
// The most bytes of an inserted audio or video file, and that limit in MiB for the messages.
inline constexpr std::uint64_t max_media_mb = 500;
inline constexpr std::uint64_t max_media_bytes = max_media_mb * 1024 * 1024;

// PNG, JPEG, GIF or WebP content gives its MIME type. "<svg" in the first 512 bytes (any case)
// is refused as an SVG that needs its PNG fallback; any other recognised type is refused naming
// its MIME type; unrecognised content is refused as not a picture.
Result<std::string, ImageValidationError> sniff_image_mime(std::string_view bytes);

// The first reference of an SVG text to something outside it, as the refusal names it: "@import"
// anywhere; an href or src attribute (at the start or after a blank or ":") as name="value"; or
// url(target). Targets that are empty, #id or data: stay inside. The search is case-blind and
// names what it found in lower case.
std::optional<std::string> find_external_svg_reference(std::string_view svg);

// An SVG that can be shown safely: "<svg" near the start, UTF-8 text, references only to its own
// elements (#id) or data: URLs, and no active content (scripts, event attributes, foreign objects).
Result<void, ImageValidationError> validate_svg_bytes(std::string_view bytes);

// An SVG file the user chose, as text: at most max_image_bytes (checked before reading) and
// accepted by validate_svg_bytes.
Result<std::string, ImageValidationError> read_svg_file(const std::filesystem::path& path);

struct ValidatedImage {
    std::string bytes;
    std::string mime_type;
};
// The file read once, refused when larger than max_image_bytes (from its metadata, before
// reading) or not a raster picture by content.
Result<ValidatedImage, ImageValidationError> read_validated_image_file(const std::filesystem::path& path);
Result<std::string, ImageValidationError> validate_image_file(const std::filesystem::path& path);

// The file extension of a new media part for an accepted picture type ("jpg" for JPEG).
std::string_view image_extension_for_mime(std::string_view mime_type);
// The MIME type by the lower-cased ending of a name alone; application/octet-stream otherwise.
std::string_view mime_from_file_name(std::string_view name);

struct MediaFormat {
    std::string mime_type;
    std::string extension;

    bool operator==(const MediaFormat&) const = default;
};
// Video: an ISO media file ("ftyp" at 4) that is not an M4A/M4B/M4P audio brand. Audio: any ISO
// media file (m4a), a RIFF WAVE file, or MP3 (ID3 tag or frame sync).
Result<MediaFormat, MediaValidationError> sniff_media_format(std::string_view bytes, bool audio);

// The width and height of the first track of the first "moov" box whose header gives both.
std::optional<std::pair<std::uint32_t, std::uint32_t>> mp4_display_size(std::string_view bytes);

// A 128 x 128 speaker with two sound waves in #404040 on transparency; empty if encoding fails.
std::string audio_poster_png();
// An opaque black picture of the video's proportions, its longer side 160 pixels.
std::string video_poster_png(std::uint32_t width, std::uint32_t height);

using InkPoint = std::pair<double, double>;  // EMU on the slide
using InkStroke = std::vector<InkPoint>;

struct InkBlock {
    std::string block_xml;
    std::string inkml;
    Position position;
};
// The slide block (a content part with its picture fallback, both on the drawing's box) and the
// InkML document of the strokes; nothing when no stroke has a point.
std::optional<InkBlock> build_ink_block(const std::vector<InkStroke>& strokes, std::string_view color,
                                        double width_emu, std::uint32_t shape_id);

}  // namespace ondrel::slides

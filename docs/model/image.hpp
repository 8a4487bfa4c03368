#pragma once
// Pictures of the word-processor model: a picture block or a run's inline picture (Image), and
// the picture that a drawing kept as raw XML shows (RawXmlImageRef). Picture bytes never live in
// the model: image_id is the key of the bytes in the document's image cache.
#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::docs {

enum class ImageWrap : std::uint8_t { Inline, Square, Tight, Behind, Front, TopAndBottom };

// Wrapping of an anchored drawing kept as raw XML.
enum class AnchorWrap : std::uint8_t { Square, Tight, TopAndBottom, Behind, InFront };

// Source-rectangle values of a:srcRect (thousandths of a percent); 0 = no crop on that side.
struct ImageCrop {
    std::int32_t l = 0;
    std::int32_t t = 0;
    std::int32_t r = 0;
    std::int32_t b = 0;

    bool operator==(const ImageCrop&) const = default;
};

// Position offset of a floating picture, EMU.
struct ImageOffset {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const ImageOffset&) const = default;
};

struct Image {
    std::string source_path_in_zip;
    std::string image_id;
    std::string mime_type;
    std::optional<std::string> alt;
    bool decorative = false;
    std::uint32_t width_emu = 0;
    std::uint32_t height_emu = 0;
    std::optional<ImageWrap> wrap;
    std::optional<ImageCrop> crop;
    std::optional<ImageOffset> offset_emu;
    std::optional<std::string> ppr_extras_xml;

    bool operator==(const Image&) const = default;
};

struct RawXmlImageRef {
    std::string image_id;
    std::string mime_type;
    std::optional<std::uint32_t> width_emu;
    std::optional<std::uint32_t> height_emu;
    std::optional<std::int64_t> pos_h_offset_emu;
    std::optional<std::int64_t> pos_v_offset_emu;
    std::optional<std::string> rel_from_h;
    std::optional<std::string> rel_from_v;
    std::optional<std::string> align_h;
    std::optional<std::string> align_v;
    std::optional<bool> behind_doc;
    std::optional<std::int64_t> dist_l_emu;
    std::optional<std::int64_t> dist_r_emu;
    std::optional<std::int64_t> dist_t_emu;
    std::optional<std::int64_t> dist_b_emu;
    std::optional<std::string> alt;
    bool decorative = false;

    bool operator==(const RawXmlImageRef&) const = default;
};

}  // namespace ondrel::docs

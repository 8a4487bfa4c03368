#pragma once
// The pictures a slide, layout or master part relates to, loaded before its shape tree is read:
// each picture's bytes get their content id, are measured from their header and are kept once per
// content id for the whole read of the presentation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/zip/archive.hpp"
#include "slides/image_cache.hpp"
#include "slides/reader/relationships.hpp"

namespace ondrel::slides {

// EMU per pixel at 96 dpi.
inline constexpr std::int64_t emu_per_pixel = 9525;

struct ResolvedImage {
    std::optional<std::pair<std::int64_t, std::int64_t>> size_emu;  // absent when not measurable
    std::string path;      // the picture's part name
    std::string image_id;  // content id of the bytes
    std::string mime_type;

    bool operator==(const ResolvedImage&) const = default;
};

// Relationship id to picture.
using ResolvedImages = std::unordered_map<std::string, ResolvedImage>;

// A picture that cannot be read is logged and left out; the read never fails.
ResolvedImages read_slide_image(const zip::Archive& archive, const RelationshipMap& rels, ImageMap& image_bytes);
// A slide relationship target as a package entry name, with ppt/slides/ as its base.
std::string normalize_target_path(std::string_view target);
// The content type of a video or audio part by its name.
std::string media_content_type_for_name(std::string_view name);

}  // namespace ondrel::slides

#pragma once
// The pictures, sounds, videos and charts of the slides as package parts and slide
// relationships. The model names bytes only by content id; the save's byte lookup fetches them,
// and what it cannot find is left out with a warning (the shape tree then writes no reference to
// it). Relationship ids are left empty here: the package writer numbers them per slide.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "slides/model/shape.hpp"
#include "slides/writer/package_texts.hpp"

namespace ondrel::slides {

// Bytes by content id (image, media, tags or ink part id), or nothing when no source knows it.
using SaveBytesLookup = std::function<std::optional<std::string>(std::string_view id)>;

// The media parts of one package. Equal bytes share one part: entries are found by a hash and
// the length of their bytes and compared in full only on a hit, so many pictures of one size
// cost no more than their hashing. Generated names never take a name already used or reserved.
class MediaRegistry {
public:
    // Names the package holds besides the registry's (a template's own media).
    explicit MediaRegistry(std::set<std::string, std::less<>> reserved = {}) : taken_(std::move(reserved)) {}

    // The part name of a picture: an existing part with these bytes, else a new
    // ppt/media/image{n}.{extension}.
    std::string register_picture(std::string bytes, std::string_view extension);
    // The part name of a sound or video: ppt/media/{file_name} when that name is safe and free
    // (or already holds these bytes), else ppt/media/media_{id}.{extension}.
    std::string register_media(std::string bytes, std::string_view file_name, std::string_view media_id);

    const std::vector<MediaPart>& parts() const { return parts_; }

private:
    std::optional<std::string> find_equal(std::string_view bytes, std::size_t hash) const;
    std::string add(std::string name, std::string bytes, std::size_t hash);

    std::vector<MediaPart> parts_;
    std::unordered_multimap<std::size_t, std::size_t> by_content_;  // hash of bytes to entry
    std::set<std::string, std::less<>> taken_;
};

// True for a file name the package can use as a part name as it is: letters, digits, ".", "_"
// and "-", no leading dot, at most 128 bytes.
bool is_safe_part_file_name(std::string_view name);
// True for a relative path whose every segment is a safe file name.
bool is_safe_part_path(std::string_view path);

// The extension of a picture part by its MIME type, else by its leading bytes.
std::string media_extension_for_mime(std::string_view mime, std::string_view bytes);

struct SlideMediaLists {
    std::vector<ImageRel> images;
    std::vector<ChartRel> charts;
    std::vector<MediaRel> media;
};

// Walks the shapes (groups entered in place) and fills the slide's lists, the package's media
// registry and its charts; chart n's side parts are renamed with n so charts never share them.
void collect_shape_media(const std::vector<Shape>& shapes, const SaveBytesLookup& lookup, SlideMediaLists& lists,
                         MediaRegistry& media, std::vector<ChartPackagePart>& charts);

}  // namespace ondrel::slides

#pragma once
// One model shape as its p:sp or p:pic element: text boxes and placeholders, preset shapes, and
// pictures with their sounds and videos. The caller has allocated the id and appends the result
// through append_shape_xml, which may put back the source name of the shape.
//
// Raw *_xml fragments kept from the opened file are written as stored. Model values are checked
// here because they cross the IPC boundary as JSON: colours that are not six hex digits write no
// colour, tokens that are not letters and digits are left out, column counts are kept to 1..16,
// negative spacing becomes 0 and extents that a reader would refuse are raised.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "slides/model/shape.hpp"
#include "slides/writer/hyperlinks.hpp"

namespace ondrel::slides {

// The relationships of one sound or video: rid of the video or audio relationship, media_rid of
// the embedded media file (none for a linked file).
struct MediaRel {
    std::string rid;
    std::string media_rid;
    std::string target;
    MediaKind kind = MediaKind::Video;
    bool external = false;
    // The picture's media_link_target or media_id; empty where the walk need not check which
    // picture the entry is for.
    std::string media_key;
};

// What a picture's media entry is keyed by: its link target, else its media id.
std::string media_key_of(const Shape::Image& image);

// <a:noAutofit/>, <a:spAutoFit/> or <a:normAutofit .../>.
void write_autofit(std::string& out, const AutofitKind& autofit);
// <a:blip r:embed="rid"/>, with the SVG alternative as an extension when there is one.
void blip_element_xml(std::string& out, std::string_view rid, const std::optional<std::string>& svg_rid);
// Kept blip children with the svgBlip's embed pointing at the new SVG relationship, or without
// the attribute when the picture has no SVG relationship any more.
std::string rewrite_svg_blip_embed(std::string_view children, const std::optional<std::string>& svg_rid);

void write_text_shape(std::string& out, std::uint32_t id, const Shape::Text& shape, HyperlinkCollector& collector);
void write_geometric_shape(std::string& out, std::uint32_t id, const Shape::Geometric& shape,
                           HyperlinkCollector& collector);
void write_picture(std::string& out, std::uint32_t id, const Shape::Image& shape, std::string_view image_rid,
                   const std::optional<std::string>& svg_rid, const std::optional<MediaRel>& media,
                   HyperlinkCollector& collector);

}  // namespace ondrel::slides

#pragma once
// The p:spTree of a written slide part: the tree's own group properties, every shape of the
// model in z order (groups with their children), the OLE objects and SmartArt frames that the
// model keeps only as raw XML back at the places they had in the opened file, and the connector
// anchors pointed at the ids the shapes were written with.
//
// Ids: markup written verbatim (OLE and SmartArt blocks, raw connectors and custom geometry, ink
// content parts) keeps its ids, so those are reserved before the first id is handed out; every
// other shape keeps its source id when that is safe and gets a fresh one otherwise. The returned
// bookkeeping lets the timing follow the shapes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/slide.hpp"
#include "slides/writer/hyperlinks.hpp"
#include "slides/writer/preserved_blocks.hpp"
#include "slides/writer/relationship_remap.hpp"
#include "slides/writer/shape_elements.hpp"
#include "slides/writer/sp_tree_origin.hpp"

namespace ondrel::slides {

// One image relationship of a slide. lookup_key is present only on the entries made for the
// picture fill of a custom geometry shape (its blip_image_id); pictures take the entries without.
struct ImageRel {
    std::string rid;
    std::string target;
    std::optional<std::string> svg_rid;
    std::optional<std::string> svg_target;
    std::optional<std::string> lookup_key;
    // The picture's image id; empty where the walk need not check which picture the entry is for.
    std::string image_id;
};

struct ChartRel {
    std::string rid;
    std::string target;
};

// The relationship lists the package writer prepared for one slide, in shape order with groups
// entered; the walk takes them in the same order.
struct SlideRelLists {
    const std::vector<ImageRel>& images;
    const std::vector<ChartRel>& charts;
    const std::vector<MediaRel>& media;
};

struct WrittenTextShape {
    std::optional<std::uint32_t> source_id;
    const ShapeAnimation* animation = nullptr;  // the model shape's, borrowed
    std::uint32_t id = 0;
};

struct WrittenMediaShape {
    std::uint32_t id = 0;
    std::optional<MediaOptions> options;
    MediaKind kind = MediaKind::Video;
    bool is_new = false;  // the picture had no source id
};

struct ShapeTreeIds {
    std::vector<WrittenTextShape> text_shapes;
    std::vector<WrittenMediaShape> media_shapes;
    ShapeIdMap id_remap;
    std::set<std::uint32_t> reserved_ids;
};

// The element name a shape is written as: sp, pic, graphicFrame, grpSp or cxnSp.
std::string_view shape_element_kind(const Shape& shape);
// The z the shape had in the opened tree, when its source id is recorded there with the same
// element kind and the same parent (none at the top level, `group` inside a group).
std::optional<std::uint32_t> origin_z_of(const std::map<std::uint32_t, OriginShape>& origin_shapes,
                                         const Shape& shape, std::optional<std::uint32_t> group);

// Appends <p:spTree> and the whole content of the slide's shape tree (not its closing tag).
ShapeTreeIds write_shape_tree(std::string& out, const Slide& slide, const SlideRelLists& lists,
                              HyperlinkCollector& collector, const RelationshipRemap& remap);

}  // namespace ondrel::slides

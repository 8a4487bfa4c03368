#include "slides/writer/shape_tree.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/text/utf8.hpp"
#include "slides/preservation/alternate_content.hpp"
#include "slides/preservation/raw_position.hpp"
#include "slides/writer/graphic_frames.hpp"
#include "slides/writer/raw_shapes.hpp"
#include "slides/writer/sp_tree_scans.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view tree_group_properties =
    R"(<p:nvGrpSpPr><p:cNvPr id="{}" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>)"
    R"(<a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>)";

// State of one tree walk, shared by the top level and every group of the tree.
struct TreeWalk {
    const Slide& slide;
    const SlideRelLists& lists;
    HyperlinkCollector& collector;
    const RelationshipRemap& remap;
    ShapeIdAllocator allocator;
    std::vector<PreservedBlock> blocks;
    ShapeTreeIds& ids;
    std::size_t image_cursor = 0;
    std::size_t chart_cursor = 0;
    std::size_t media_cursor = 0;
};

void write_tree_shape(TreeWalk& walk, std::string& out, const Shape& shape);

// Ids that markup written verbatim carries: OLE and SmartArt blocks, raw connectors and custom
// geometry, and ink blocks that point at their content part.
std::set<std::uint32_t> reserved_ids_of(const Slide& slide) {
    std::set<std::uint32_t> reserved;
    for (const std::string& block : slide.ole_objects_xml) collect_cnvpr_ids(block, reserved);
    for (const std::string& block : slide.diagram_frames_xml) collect_cnvpr_ids(block, reserved);
    collect_raw_shape_ids(slide.shapes, reserved);
    for (const InkAnnotation& ink : slide.ink) {
        const std::string_view block = ink.block_xml;
        if (!is_single_element(block, "AlternateContent") && !is_single_element(block, "contentPart")) continue;
        const auto part = find_tag_range(block, "p:contentPart", 0);
        if (!part || !decoded_attr_value(block.substr(part->first, part->second - part->first), "r:id")) continue;
        for (const std::uint32_t id : collect_block_cnvpr_ids(block)) reserved.insert(id);
    }
    return reserved;
}

void append(TreeWalk& walk, std::string& out, std::string_view xml, std::uint32_t id,
            std::optional<std::uint32_t> source_id, std::string_view kind) {
    append_shape_xml(walk.slide.origin_shapes, out, xml, id, source_id, kind, walk.ids.id_remap);
}

void write_picture_shape(TreeWalk& walk, std::string& out, const Shape::Image& image) {
    // An entry made for another picture means this one's bytes were missing: it takes none, so
    // the pictures after it keep their own.
    const ImageRel* entry = nullptr;
    if (walk.image_cursor < walk.lists.images.size()) {
        const ImageRel& next = walk.lists.images[walk.image_cursor];
        if (!next.lookup_key && (next.image_id.empty() || next.image_id == image.image_id)) entry = &next;
    }
    const MediaRel* media = nullptr;
    if (image.media_kind && walk.media_cursor < walk.lists.media.size()) {
        const MediaRel& next = walk.lists.media[walk.media_cursor];
        if (next.media_key.empty() || next.media_key == media_key_of(image)) media = &next;
    }
    if (entry == nullptr && media == nullptr) return;
    const std::uint32_t id = assign_shape_id(walk.allocator, image.source_id, "pic");
    // A sound or video without a poster relationship points its picture at the media itself.
    const std::string_view image_rid = entry != nullptr ? std::string_view(entry->rid) : std::string_view(media->rid);
    const std::optional<std::string> svg_rid = entry != nullptr ? entry->svg_rid : std::nullopt;
    std::string xml;
    write_picture(xml, id, image, image_rid, svg_rid, media != nullptr ? std::optional(*media) : std::nullopt,
                  walk.collector);
    append(walk, out, xml, id, image.source_id, "pic");
    if (entry != nullptr) ++walk.image_cursor;
    if (media != nullptr) {
        ++walk.media_cursor;
        walk.ids.media_shapes.push_back({id, image.media_options, *image.media_kind, !image.source_id});
    }
}

bool is_alternate_content(std::string_view xml) {
    const std::string_view rest = text::trim_start(xml);
    return rest.starts_with("<mc:AlternateContent") || is_single_element(xml, "AlternateContent");
}

// The raw XML of a connector or custom geometry, renumbered when an earlier raw shape took its
// id, moved to the model's box and with its links carried over.
std::string prepare_raw_shape(TreeWalk& walk, std::string_view raw_xml, const Position& position,
                              std::string_view kind, bool write_click_link, const std::optional<Hyperlink>& click) {
    std::string xml = renumber_raw_shape(walk.allocator, raw_xml, kind).value_or(std::string(raw_xml));
    // The group writer gives every group a child space equal to its box, so a raw shape inside
    // a group is placed in slide coordinates, which is what the model holds; the same step keeps
    // a raw shape that was moved in the editor where it was moved to.
    if (text::trim_start(xml).starts_with("<") && !is_alternate_content(xml)) {
        xml = apply_raw_shape_position(xml, position);
    }
    return rewrite_shape_hyperlinks(walk.remap, xml, write_click_link, click, walk.collector);
}

void write_connector_shape(TreeWalk& walk, std::string& out, const Shape::Connector& connector) {
    const bool built = connector.raw_xml.empty();
    const std::uint32_t id = built ? assign_shape_id(walk.allocator, connector.source_id, "cxnSp") : 0;
    const std::string xml = prepare_raw_shape(walk, connector.raw_xml, connector.position, "cxnSp", false, std::nullopt);
    const std::string element = write_connector(id, xml, connector.position, connector.prst,
                                                connector.start_connection, connector.end_connection);
    append(walk, out, element, id, built ? connector.source_id : std::nullopt, "cxnSp");
}

void write_custom_geometry_shape(TreeWalk& walk, std::string& out, const Shape::CustomGeometry& shape) {
    const bool built = shape.raw_xml.empty();
    const std::uint32_t id = built ? assign_shape_id(walk.allocator, shape.source_id, "sp") : 0;
    const ImageRel* entry = nullptr;
    if (shape.blip_image_id && !shape.blip_image_id->empty() && walk.image_cursor < walk.lists.images.size() &&
        walk.lists.images[walk.image_cursor].lookup_key == shape.blip_image_id) {
        entry = &walk.lists.images[walk.image_cursor++];
    }
    const std::string xml = prepare_raw_shape(walk, shape.raw_xml, shape.position, "sp", true, shape.hyperlink);
    const std::string element =
        finish_custom_geometry(id, xml, shape.position, entry != nullptr ? std::optional(entry->rid) : std::nullopt,
                               entry != nullptr ? entry->svg_rid : std::nullopt);
    append(walk, out, element, id, built ? shape.source_id : std::nullopt, "sp");
}

// <a:xfrm> of a group: the child space repeats the box, since children are held in slide space.
void write_group_xfrm(std::string& out, const Position& position) {
    out += "<a:xfrm";
    if (position.rot_60k != 0) fmt::format_to(std::back_inserter(out), R"( rot="{}")", position.rot_60k);
    if (position.flip_h) out += R"( flipH="1")";
    if (position.flip_v) out += R"( flipV="1")";
    const std::int64_t cx = std::max<std::int64_t>(position.width_emu, 1);
    const std::int64_t cy = std::max<std::int64_t>(position.height_emu, 1);
    fmt::format_to(std::back_inserter(out),
                   R"(><a:off x="{0}" y="{1}"/><a:ext cx="{2}" cy="{3}"/><a:chOff x="{0}" y="{1}"/>)"
                   R"(<a:chExt cx="{2}" cy="{3}"/></a:xfrm>)",
                   position.x_emu, position.y_emu, cx, cy);
}

// The group properties with the transform first: the kept fragment (fill, effects) after it.
void write_group_properties(std::string& out, const Shape::Group& group) {
    std::string transform;
    write_group_xfrm(transform, group.position);
    const std::string_view kept = group.grp_sp_pr_xml ? std::string_view(*group.grp_sp_pr_xml) : std::string_view();
    const std::size_t gt = kept.find('>');
    if (gt == std::string_view::npos) {
        out += "<p:grpSpPr>" + transform + "</p:grpSpPr>";
        return;
    }
    if (gt == 0 || kept[gt - 1] != '/') {
        out.append(kept.substr(0, gt + 1));
        out += transform;
        out.append(kept.substr(gt + 1));
        return;
    }
    std::size_t cut = gt;
    while (cut > 0 && kept[cut - 1] == '/') --cut;
    out.append(kept.substr(0, cut));
    out += '>' + transform + "</p:grpSpPr>";
}

void write_group(TreeWalk& walk, std::string& out, const Shape::Group& group) {
    const std::uint32_t id = assign_shape_id(walk.allocator, group.source_id, "grpSp");
    out += "<p:grpSp>";
    std::string non_visual = "<p:nvGrpSpPr>";
    write_cnvpr(non_visual, fmt::format(R"(id="{0}" name="Group {0}")", id), group.hyperlink, walk.collector);
    non_visual += "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>";
    append(walk, out, non_visual, id, group.source_id, "grpSp");
    write_group_properties(out, group);
    for (const Shape& child : group.children) {
        if (group.source_id) {
            if (const auto z = origin_z_of(walk.slide.origin_shapes, child, group.source_id)) {
                flush_preserved_blocks(walk.blocks, out, group.source_id, *z, walk.remap);
            }
        }
        write_tree_shape(walk, out, child);
    }
    // Blocks recorded after the group's last child close the group.
    if (group.source_id) {
        for (PreservedBlock& block : walk.blocks) {
            if (block.anchor != PreservedBlock::Anchor::InGroup || block.group_id != *group.source_id) continue;
            block.anchor = PreservedBlock::Anchor::Written;
            write_block_of_kind(out, block, walk.remap);
        }
    }
    out += "</p:grpSp>";
}

void write_tree_shape(TreeWalk& walk, std::string& out, const Shape& shape) {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            std::string xml;
            if constexpr (std::is_same_v<T, Shape::Text>) {
                const std::uint32_t id = assign_shape_id(walk.allocator, value.source_id, "sp");
                walk.ids.text_shapes.push_back({value.source_id, value.animation ? &*value.animation : nullptr, id});
                write_text_shape(xml, id, value, walk.collector);
                append(walk, out, xml, id, value.source_id, "sp");
            } else if constexpr (std::is_same_v<T, Shape::Geometric>) {
                const std::uint32_t id = assign_shape_id(walk.allocator, value.source_id, "sp");
                write_geometric_shape(xml, id, value, walk.collector);
                append(walk, out, xml, id, value.source_id, "sp");
            } else if constexpr (std::is_same_v<T, Shape::Table>) {
                const std::uint32_t id = assign_shape_id(walk.allocator, value.source_id, "graphicFrame");
                append(walk, out, write_table_frame(id, value, walk.collector), id, value.source_id, "graphicFrame");
            } else if constexpr (std::is_same_v<T, Shape::Chart>) {
                if (walk.chart_cursor >= walk.lists.charts.size()) return;
                const std::uint32_t id = assign_shape_id(walk.allocator, value.source_id, "graphicFrame");
                const std::string frame =
                    write_chart_frame(id, value.position, value.placeholder, walk.lists.charts[walk.chart_cursor++].rid);
                append(walk, out, frame, id, value.source_id, "graphicFrame");
            } else if constexpr (std::is_same_v<T, Shape::Image>) {
                write_picture_shape(walk, out, value);
            } else if constexpr (std::is_same_v<T, Shape::Group>) {
                write_group(walk, out, value);
            } else if constexpr (std::is_same_v<T, Shape::Connector>) {
                write_connector_shape(walk, out, value);
            } else {
                write_custom_geometry_shape(walk, out, value);
            }
        },
        shape.value);
}

}  // namespace

std::string_view shape_element_kind(const Shape& shape) {
    return std::visit(
        [](const auto& value) -> std::string_view {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Shape::Image>) return "pic";
            else if constexpr (std::is_same_v<T, Shape::Table> || std::is_same_v<T, Shape::Chart>) return "graphicFrame";
            else if constexpr (std::is_same_v<T, Shape::Group>) return "grpSp";
            else if constexpr (std::is_same_v<T, Shape::Connector>) return "cxnSp";
            else return "sp";
        },
        shape.value);
}

std::optional<std::uint32_t> origin_z_of(const std::map<std::uint32_t, OriginShape>& origin_shapes,
                                         const Shape& shape, std::optional<std::uint32_t> group) {
    const std::optional<std::uint32_t> source_id = std::visit([](const auto& value) { return value.source_id; }, shape.value);
    if (!source_id) return std::nullopt;
    const auto origin = origin_shapes.find(*source_id);
    if (origin == origin_shapes.end() || origin->second.kind != shape_element_kind(shape) || origin->second.pai != group) {
        return std::nullopt;
    }
    return origin->second.z;
}

ShapeTreeIds write_shape_tree(std::string& out, const Slide& slide, const SlideRelLists& lists,
                              HyperlinkCollector& collector, const RelationshipRemap& remap) {
    const std::size_t tree_start = out.size();
    out += "<p:spTree>";
    ShapeTreeIds ids;
    TreeWalk walk{.slide = slide,
                  .lists = lists,
                  .collector = collector,
                  .remap = remap,
                  .allocator = ShapeIdAllocator(slide.origin_shapes, reserved_ids_of(slide)),
                  .blocks = sorted_preserved_blocks(slide),
                  .ids = ids};
    fmt::format_to(std::back_inserter(out), fmt::runtime(tree_group_properties), walk.allocator.root_id);
    for (const Shape& shape : slide.shapes) {
        if (const auto z = origin_z_of(slide.origin_shapes, shape, std::nullopt)) {
            flush_preserved_blocks(walk.blocks, out, std::nullopt, *z, remap);
        }
        write_tree_shape(walk, out, shape);
    }
    // What no flush took, blocks of groups that were not written among them, closes the tree.
    for (PreservedBlock& block : walk.blocks) {
        if (block.anchor == PreservedBlock::Anchor::Written) continue;
        block.anchor = PreservedBlock::Anchor::Written;
        write_block_of_kind(out, block, remap);
    }
    repair_connector_anchors(out, tree_start, ids.id_remap);
    ids.reserved_ids = walk.allocator.reserved_ids;
    return ids;
}

}  // namespace ondrel::slides

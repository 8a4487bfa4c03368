#pragma once
// One model slide as the text of its slide part, with the relationships the text refers to
// beyond those the package writer numbered before it: the carried-over relationships of
// preserved OLE and SmartArt blocks and the hyperlink relationships, in one ascending "rId{n}"
// sequence from the first free number.
//
// What the opened file kept as raw XML (background, custom data, extension lists, colour-map
// override, transition, timing) is written back exactly as stored or left out; a piece that
// refers to a relationship of the opened part is left out with a fidelity warning, because its
// reference would name whatever the written part numbers the same.
#include <cstdint>
#include <string>
#include <vector>

#include "slides/model/slide.hpp"
#include "slides/writer/hyperlinks.hpp"
#include "slides/writer/relationship_remap.hpp"
#include "slides/writer/shape_tree.hpp"

namespace ondrel::slides {

struct SlidePartOutput {
    std::string xml;
    std::vector<HyperlinkRel> hyperlink_rels;     // in creation order
    std::vector<RelationshipEntry> block_rels;  // renumbered
};

// `first_free` is the smallest n the package writer has not given as "rId{n}" to a relationship
// of this slide; `slide_count` bounds the targets of slide links.
SlidePartOutput write_slide_part(const Slide& slide, const SlideRelLists& lists, std::uint64_t first_free,
                                 std::uint64_t slide_count);

}  // namespace ondrel::slides

#pragma once
// Hyperlink elements of a written slide part. Links of the model get a relationship each as they
// are written ("rId{n}", numbered after the relationships the slide writer made before them); the
// links inside raw shape XML kept from the opened file are carried over: their relationship is
// copied under a new id when it is a web or slide link, and emptied otherwise, so the part never
// points at a relationship it does not have. On raw custom geometry the shape's own click link
// is made to match the model.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/hyperlink.hpp"
#include "slides/writer/relationship_remap.hpp"

namespace ondrel::slides {

struct HyperlinkRel {
    std::string id;
    std::string target;
    bool external = false;

    bool operator==(const HyperlinkRel&) const = default;
};

struct HyperlinkCollector {
    std::vector<HyperlinkRel> rels;
    std::uint64_t next_number = 1;
    std::uint64_t slide_count = 0;  // slide links point at most at the last slide

    std::string take_id();
};

// <TAG r:id="rIdN" tooltip="..."/>, or with action="..." for a show action.
void write_hyperlink_element(std::string& out, std::string_view tag, const Hyperlink& link,
                             HyperlinkCollector& collector);
// <p:cNvPr ATTRIBUTES/>, or with the click link as its child.
void write_cnvpr(std::string& out, std::string_view attributes, const std::optional<Hyperlink>& link,
                 HyperlinkCollector& collector);
// One raw hyperlink element with its r:id renumbered or emptied.
void relink_hyperlink_element(std::string& out, const RelationshipRemap& remap, std::string_view element,
                              HyperlinkCollector& collector);
// Every hyperlink element of raw shape XML relinked; with `write_click_link` the shape's own
// click link (in its p:cNvPr) follows `click`: kept, replaced, removed or added.
std::string rewrite_shape_hyperlinks(const RelationshipRemap& remap, std::string_view shape_xml,
                                     bool write_click_link, const std::optional<Hyperlink>& click,
                                     HyperlinkCollector& collector);

}  // namespace ondrel::slides

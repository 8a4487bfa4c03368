#pragma once
// Relationship placeholders ("__rid:<id>") left by the shape-tree walk, resolved once the part's
// pictures and relationships are known: pictures and picture fills become content ids, links
// become web or slide links. An unresolved picture is logged and emptied; an unresolved link
// disappears. No placeholder of these fields survives into the model.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "slides/model/shape.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/slide_images.hpp"

namespace ondrel::slides {

// Slide part name to its 0-based place in the presentation's slide order.
using SlidePartPositions = std::unordered_map<std::string, std::uint32_t>;

// Where links of one part lead: its relationships, its own name and the slide order.
struct LinkTargets {
    const RelationshipMap& rels;
    std::string_view part_name;
    const SlidePartPositions& slide_positions;
};

void resolve_shape_blips(std::vector<Shape>& shapes, const ResolvedImages& pictures);

struct RidHyperlinkOutcome {
    enum class Kind : std::uint8_t { Leave, Remove, Replace };
    Kind kind = Kind::Leave;
    std::optional<Hyperlink> replacement;
};
// A link to a slide part becomes a slide link to its 1-based place in the slide order; a slide
// part missing from the order falls back to the number in its name (slideN.xml); any other target
// is a url link to the target as stored.
RidHyperlinkOutcome resolve_rid_hyperlink(const std::optional<Hyperlink>& link, const LinkTargets& targets);
// The click and mouse-over links of every run of the paragraphs.
void resolve_run_hyperlinks(std::vector<Paragraph>& paragraphs, const LinkTargets& targets);
// Applies resolve_rid_hyperlink to the click link of every shape (groups included) and to the
// click and mouse-over links of every run.
void resolve_shape_hyperlinks(std::vector<Shape>& shapes, const LinkTargets& targets);

// The r:embed of the first SVG blip in raw XML.
std::optional<std::string> svg_blip_rid(std::string_view xml);

}  // namespace ondrel::slides

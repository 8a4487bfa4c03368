#include "slides/reader/hyperlink_reader.hpp"

#include "slides/api/hyperlink_action.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {

std::string rid_placeholder(std::string_view relationship_id) {
    std::string out("__rid:");
    out.append(relationship_id);
    return out;
}

std::optional<Hyperlink> read_hyperlink(const xml::Event& tag) {
    std::optional<std::string> tooltip = find_attr(tag, "tooltip");
    if (tooltip && tooltip->empty()) tooltip.reset();
    if (auto action = find_attr(tag, "action"); action && !action->empty()) {
        return Hyperlink{Hyperlink::Action{parse_hyperlink_action(*action), std::move(tooltip)}};
    }
    std::optional<std::string> rid = find_attr(tag, "id");
    if (!rid) rid = find_attr(tag, "embed");
    if (!rid || rid->empty()) return std::nullopt;
    return Hyperlink{Hyperlink::Url{rid_placeholder(*rid), std::move(tooltip)}};
}

}  // namespace ondrel::slides

#pragma once
// The hyperlink of an a:hlinkClick or a:hlinkMouseOver, on a run or in a shape's cNvPr. A link
// through a relationship is left as the placeholder "__rid:<id>" until the part's relationships
// are known; an action link keeps its action and drops any relationship id.
#include <optional>
#include <string>
#include <string_view>

#include "core/xml/reader.hpp"
#include "slides/model/hyperlink.hpp"

namespace ondrel::slides {

// "__rid:" followed by the relationship id.
std::string rid_placeholder(std::string_view relationship_id);

std::optional<Hyperlink> read_hyperlink(const xml::Event& tag);

}  // namespace ondrel::slides

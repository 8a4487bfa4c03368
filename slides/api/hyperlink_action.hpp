#pragma once
// Show actions of hyperlinks in their DrawingML action-text form and back. The five slide-show
// jumps are modelled; any other action text travels unchanged, so reading and writing are
// inverse to each other for every text.
#include <string>
#include <string_view>

#include "slides/model/hyperlink.hpp"

namespace ondrel::slides {

HyperlinkAction parse_hyperlink_action(std::string_view text);
std::string hyperlink_action_target(const HyperlinkAction& action);

}  // namespace ondrel::slides

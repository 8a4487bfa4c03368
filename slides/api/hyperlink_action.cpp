#include "slides/api/hyperlink_action.hpp"

#include <type_traits>
#include <variant>

namespace ondrel::slides {
namespace {

constexpr std::string_view next_slide = "ppaction://hlinkshowjump?jump=nextslide";
constexpr std::string_view previous_slide = "ppaction://hlinkshowjump?jump=previousslide";
constexpr std::string_view first_slide = "ppaction://hlinkshowjump?jump=firstslide";
constexpr std::string_view last_slide = "ppaction://hlinkshowjump?jump=lastslide";
constexpr std::string_view end_show = "ppaction://hlinkshowjump?jump=endshow";

}  // namespace

HyperlinkAction parse_hyperlink_action(std::string_view text) {
    if (text == next_slide) return {HyperlinkAction::NextSlide{}};
    if (text == previous_slide) return {HyperlinkAction::PreviousSlide{}};
    if (text == first_slide) return {HyperlinkAction::FirstSlide{}};
    if (text == last_slide) return {HyperlinkAction::LastSlide{}};
    if (text == end_show) return {HyperlinkAction::EndShow{}};
    return {HyperlinkAction::Unsupported{std::string(text)}};
}

std::string hyperlink_action_target(const HyperlinkAction& action) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, HyperlinkAction::NextSlide>) return std::string(next_slide);
            if constexpr (std::is_same_v<T, HyperlinkAction::PreviousSlide>) return std::string(previous_slide);
            if constexpr (std::is_same_v<T, HyperlinkAction::FirstSlide>) return std::string(first_slide);
            if constexpr (std::is_same_v<T, HyperlinkAction::LastSlide>) return std::string(last_slide);
            if constexpr (std::is_same_v<T, HyperlinkAction::EndShow>) return std::string(end_show);
            if constexpr (std::is_same_v<T, HyperlinkAction::Unsupported>) return value.raw;
        },
        action.value);
}

}  // namespace ondrel::slides

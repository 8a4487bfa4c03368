#pragma once
// Colour scales, data bars and icon sets as library rules, with thresholds taken from the model's
// threshold values. A colour scale with more or fewer thresholds than colours uses those it can,
// in position order, and says how many in a warning; an icon set the library cannot write, or
// whose thresholds do not fit its icon count, is refused with the reason.
#include "sheets/model/conditional_format.hpp"
#include "sheets/writer/library.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

CfThreshold cfvo_to_threshold(const CfvoType& cfvo);

// `range` is the rule's range text, for the warning.
LibConditionalFormat color_scale_rule(const CfColorScale& scale, std::string_view range);
LibConditionalFormat data_bar_rule(const CfDataBar& bar);
std::expected<LibConditionalFormat, std::string> icon_set_rule(const CfIconSetRule& icons);

}  // namespace ondrel::sheets::writer

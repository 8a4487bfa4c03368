#pragma once
// Conditional-format rules as the model keeps them: each rule as read, with the differential
// format its dxfId names put inline for the kinds that carry one (cell value, duplicate, average
// and formula rules), so that writers and the front end need no lookup in the styles part.
#include "sheets/model/conditional_format.hpp"
#include "sheets/styles/styles_part.hpp"
#include "sheets/styles/worksheet_extras.hpp"

#include <vector>

namespace ondrel::sheets::styles {

// Same length and order as the input; nothing sorted, merged or dropped.
std::vector<ConditionalFormatRule> resolve_conditional_formats(const std::vector<RawCfRule>& raw,
                                                               const std::vector<RawDxf>& dxf_records);

}  // namespace ondrel::sheets::styles

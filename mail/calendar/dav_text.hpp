#pragma once
// Text helpers of the calendar and contact server code: entity references of calendar data cut
// out of a multistatus answer, UIDs as URL segments, byte budgets of error texts, and the address
// of a calendar subscription.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::mail::calendar {

// One pass over amp, lt, gt, quot, apos and numeric references; anything else stays as written.
std::string decode_entities(std::string_view text);

// Space, "#", "/" and "?" percent-encoded; everything else (a "%" included) unchanged.
std::string encode_dav_resource_name(std::string_view uid);

// At most max_bytes bytes, cut before a character that would not fit whole.
std::string truncate_at_char_boundary(std::string_view text, std::size_t max_bytes);

// http(s) with the scheme lower-cased, webcal(s) as https; the refusal carries the text as typed.
Result<std::string, std::string> normalize_calendar_url(std::string_view text);

}  // namespace ondrel::mail::calendar

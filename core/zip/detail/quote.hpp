#pragma once
// Names inside error texts are written between double quotes, a quote or backslash inside them
// escaped with a backslash and control characters as backslash escapes, so that a name with odd
// bytes still reads as one unambiguous token (a Windows path shows each backslash doubled).
#include <string>
#include <string_view>

namespace ondrel::zip::detail {

std::string in_quotes(std::string_view text);

}  // namespace ondrel::zip::detail

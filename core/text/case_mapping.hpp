#pragma once
// Full Unicode case mapping, independent of any locale (root locale rules through ICU): "ß"
// upper-cases to "SS", "İ" lower-cases to "i̇", a final capital sigma lower-cases to "ς".
#include <string>
#include <string_view>

namespace ondrel::text {

std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

}  // namespace ondrel::text
